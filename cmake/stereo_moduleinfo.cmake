# The stereo bundle's moduleinfo.json, written by the same tool as the mono
# one's (tools/moduleinfo.cmake) as the last step of every build of the
# stereo module; left out where that tool cannot run the module.
if(NOT TARGET sweepcomb-moduleinfo OR (CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR))
  return()
endif()
set(SWEEPCOMB_STEREO_MODULEINFO ${SWEEPCOMB_STEREO_BUNDLE}/Contents/Resources/moduleinfo.json)
add_dependencies(sweepcomb_stereo sweepcomb-moduleinfo)
add_custom_command(TARGET sweepcomb_stereo POST_BUILD
  COMMAND sweepcomb-moduleinfo ${SWEEPCOMB_STEREO_BUNDLE} ${SWEEPCOMB_STEREO_MODULEINFO}
  COMMENT "Writing the stereo moduleinfo.json from the module's factory"
  VERBATIM)
