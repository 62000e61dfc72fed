# `cmake --install <build>` puts both bundles into the user's own VST 3 folder,
# the factory presets into the user's preset folder for this vendor and
# plug-in, on Linux the LV2 bundle into ~/.lv2, the CLAP plug-in into the
# user's CLAP folder (~/.clap on Linux), and (where the build made them, on
# Linux and macOS) sweepcomb-render and sweepcomb-moduleinfo into
# ~/.local/bin with the renderer's man page and bash completion under
# ~/.local/share; the target `uninstall` takes them away again. The folders
# are found when the step runs, from HOME (LOCALAPPDATA and USERPROFILE on
# Windows) and SWEEPCOMB_TOOLS_PREFIX (instead of ~/.local), so
# HOME=/some/where cmake --install ... installs there.
if(WIN32)
  set(SWEEPCOMB_PLATFORM windows)
elseif(APPLE)
  set(SWEEPCOMB_PLATFORM macos)
else()
  set(SWEEPCOMB_PLATFORM linux)
endif()
if(NOT DEFINED SWEEPCOMB_LV2_BUNDLE)
  set(SWEEPCOMB_LV2_BUNDLE "")
endif()
if(NOT DEFINED SWEEPCOMB_CLAP)
  set(SWEEPCOMB_CLAP "")
endif()
foreach(v SWEEPCOMB_PRESET_NAMES SWEEPCOMB_STEREO_PRESET_NAMES SWEEPCOMB_STEREO_PRESET_DIR)
  if(NOT DEFINED ${v})
    set(${v} "")
  endif()
endforeach()
# The programs run where they were built: a cross-build installs none.
set(SWEEPCOMB_USER_PROGRAMS "")
if(NOT WIN32 AND NOT CMAKE_CROSSCOMPILING)
  if(TARGET sweepcomb-render)
    list(APPEND SWEEPCOMB_USER_PROGRAMS ${SWEEPCOMB_RENDER_PATH})
  endif()
  if(TARGET sweepcomb-moduleinfo)
    list(APPEND SWEEPCOMB_USER_PROGRAMS ${CMAKE_BINARY_DIR}/tools/sweepcomb-moduleinfo)
  endif()
endif()
if(NOT TARGET sweepcomb-render OR WIN32 OR CMAKE_CROSSCOMPILING)
  set(SWEEPCOMB_RENDER_MAN "")
  set(SWEEPCOMB_RENDER_COMPLETION "")
endif()

set(SWEEPCOMB_INSTALL_CONFIG ${CMAKE_BINARY_DIR}/sweepcomb_user_install.cmake)
file(CONFIGURE OUTPUT ${SWEEPCOMB_INSTALL_CONFIG} CONTENT [[
set(SWEEPCOMB_PLATFORM "@SWEEPCOMB_PLATFORM@")
set(SWEEPCOMB_BUNDLE "@SWEEPCOMB_BUNDLE@")
set(SWEEPCOMB_STEREO_BUNDLE "@SWEEPCOMB_STEREO_BUNDLE@")
set(SWEEPCOMB_LV2_BUNDLE "@SWEEPCOMB_LV2_BUNDLE@")
set(SWEEPCOMB_CLAP "@SWEEPCOMB_CLAP@")
set(SWEEPCOMB_PRESET_DIR "@SWEEPCOMB_PRESET_DIR@")
set(SWEEPCOMB_PRESET_NAMES "@SWEEPCOMB_PRESET_NAMES@")
set(SWEEPCOMB_STEREO_PRESET_DIR "@SWEEPCOMB_STEREO_PRESET_DIR@")
set(SWEEPCOMB_STEREO_PRESET_NAMES "@SWEEPCOMB_STEREO_PRESET_NAMES@")
set(SWEEPCOMB_USER_PROGRAMS "@SWEEPCOMB_USER_PROGRAMS@")
set(SWEEPCOMB_RENDER_MAN "@SWEEPCOMB_RENDER_MAN@")
set(SWEEPCOMB_RENDER_COMPLETION "@SWEEPCOMB_RENDER_COMPLETION@")
include("@PROJECT_SOURCE_DIR@/cmake/user_folders.cmake")
]] @ONLY)

install(CODE "include(\"${SWEEPCOMB_INSTALL_CONFIG}\")")
install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/install_user.cmake)

add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DSWEEPCOMB_INSTALL_CONFIG=${SWEEPCOMB_INSTALL_CONFIG}
          -P ${PROJECT_SOURCE_DIR}/cmake/uninstall_user.cmake
  COMMENT "Removing sweepcomb from the user's plug-in, preset and program folders"
  VERBATIM)
