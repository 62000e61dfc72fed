# sweepcomb-moduleinfo writes the bundle's Contents/Resources/moduleinfo.json
# from the built module's factory after every build of the module.
if(NOT SWEEPCOMB_TOOLS)
  return()
endif()

add_executable(sweepcomb-moduleinfo ${CMAKE_CURRENT_LIST_DIR}/moduleinfo.cpp)
target_link_libraries(sweepcomb-moduleinfo PRIVATE sweepcomb_host)
target_compile_options(sweepcomb-moduleinfo PRIVATE ${SWEEPCOMB_WARNINGS})

set(SWEEPCOMB_MODULEINFO ${SWEEPCOMB_BUNDLE}/Contents/Resources/moduleinfo.json)
add_custom_command(OUTPUT ${SWEEPCOMB_MODULEINFO}
  COMMAND sweepcomb-moduleinfo ${SWEEPCOMB_BUNDLE} ${SWEEPCOMB_MODULEINFO}
  DEPENDS sweepcomb sweepcomb-moduleinfo
  COMMENT "Writing moduleinfo.json from the module's factory"
  VERBATIM)
add_custom_target(sweepcomb_moduleinfo ALL DEPENDS ${SWEEPCOMB_MODULEINFO})
