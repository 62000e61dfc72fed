# Runs inside `cmake --install`, after sweepcomb_user_install.cmake.
if(NOT IS_DIRECTORY "${SWEEPCOMB_BUNDLE}")
  message(FATAL_ERROR "No bundle at ${SWEEPCOMB_BUNDLE}: build first")
endif()

# A fresh copy, so that nothing of an older build stays in the bundle.
file(REMOVE_RECURSE "${SWEEPCOMB_USER_BUNDLE}")
file(MAKE_DIRECTORY "${SWEEPCOMB_USER_VST3_DIR}")
file(COPY "${SWEEPCOMB_BUNDLE}" DESTINATION "${SWEEPCOMB_USER_VST3_DIR}" USE_SOURCE_PERMISSIONS)
message(STATUS "Installed the plug-in: ${SWEEPCOMB_USER_BUNDLE}")

if(SWEEPCOMB_PRESET_NAMES)
  file(MAKE_DIRECTORY "${SWEEPCOMB_USER_PRESET_DIR}")
  foreach(name IN LISTS SWEEPCOMB_PRESET_NAMES)
    set(file "${SWEEPCOMB_PRESET_DIR}/${name}.vstpreset")
    if(NOT EXISTS "${file}")
      message(FATAL_ERROR "No preset ${file}: build first")
    endif()
    file(COPY "${file}" DESTINATION "${SWEEPCOMB_USER_PRESET_DIR}")
  endforeach()
  list(LENGTH SWEEPCOMB_PRESET_NAMES count)
  message(STATUS "Installed ${count} factory presets: ${SWEEPCOMB_USER_PRESET_DIR}")
endif()
