# `cmake --install <build>` puts the bundle into the user's own VST 3 folder,
# the factory presets into the user's preset folder for this vendor and
# plug-in, on Linux the LV2 bundle into ~/.lv2, and the CLAP plug-in into the
# user's CLAP folder (~/.clap on Linux); the target `uninstall`
# takes them away again. The folders are
# found when the step runs, from HOME (LOCALAPPDATA and USERPROFILE on
# Windows), so HOME=/some/where cmake --install ... installs there.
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
if(NOT DEFINED SWEEPCOMB_PRESET_NAMES)
  set(SWEEPCOMB_PRESET_NAMES "")
endif()

set(SWEEPCOMB_INSTALL_CONFIG ${CMAKE_BINARY_DIR}/sweepcomb_user_install.cmake)
file(CONFIGURE OUTPUT ${SWEEPCOMB_INSTALL_CONFIG} CONTENT [[
set(SWEEPCOMB_PLATFORM "@SWEEPCOMB_PLATFORM@")
set(SWEEPCOMB_BUNDLE "@SWEEPCOMB_BUNDLE@")
set(SWEEPCOMB_LV2_BUNDLE "@SWEEPCOMB_LV2_BUNDLE@")
set(SWEEPCOMB_CLAP "@SWEEPCOMB_CLAP@")
set(SWEEPCOMB_PRESET_DIR "@SWEEPCOMB_PRESET_DIR@")
set(SWEEPCOMB_PRESET_NAMES "@SWEEPCOMB_PRESET_NAMES@")
include("@PROJECT_SOURCE_DIR@/cmake/user_folders.cmake")
]] @ONLY)

install(CODE "include(\"${SWEEPCOMB_INSTALL_CONFIG}\")")
install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/install_user.cmake)

add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DSWEEPCOMB_INSTALL_CONFIG=${SWEEPCOMB_INSTALL_CONFIG}
          -P ${PROJECT_SOURCE_DIR}/cmake/uninstall_user.cmake
  COMMENT "Removing sweepcomb from the user's plug-in and preset folders"
  VERBATIM)
