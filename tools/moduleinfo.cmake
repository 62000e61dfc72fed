# sweepcomb-moduleinfo writes the bundle's Contents/Resources/moduleinfo.json
# from the built module's factory. It runs as the last step of every build of
# the module target, so that whatever builds the module (the demo's targets
# included) gets the whole bundle. Built with the module and only then
# (whatever SWEEPCOMB_TOOLS says; not in a build that leaves the module out,
# such as the fuzz preset's): it needs the host side only.
#
# The tool loads the module, so it must run where the module runs: on a
# cross-build, under CMAKE_CROSSCOMPILING_EMULATOR (the Windows toolchain's
# Wine runner, for instance), which add_custom_command puts in front of an
# executable target by itself; without an emulator the file is left out.
add_executable(sweepcomb-moduleinfo EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/moduleinfo.cpp)
target_link_libraries(sweepcomb-moduleinfo PRIVATE sweepcomb_host)
target_compile_options(sweepcomb-moduleinfo PRIVATE ${SWEEPCOMB_WARNINGS})
sweepcomb_emulated_program(sweepcomb-moduleinfo)
set_target_properties(sweepcomb-moduleinfo PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

set(SWEEPCOMB_MODULEINFO ${SWEEPCOMB_BUNDLE}/Contents/Resources/moduleinfo.json)
if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  message(STATUS "No CMAKE_CROSSCOMPILING_EMULATOR: the bundle is built without moduleinfo.json")
  return()
endif()
add_dependencies(sweepcomb sweepcomb-moduleinfo)
add_custom_command(TARGET sweepcomb POST_BUILD
  COMMAND sweepcomb-moduleinfo ${SWEEPCOMB_BUNDLE} ${SWEEPCOMB_MODULEINFO}
  COMMENT "Writing moduleinfo.json from the module's factory"
  VERBATIM)
