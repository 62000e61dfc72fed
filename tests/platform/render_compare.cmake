# Renders the fixed program twice and compares the results:
#   -DRENDER_A="<command>" -DBUNDLE_A=<bundle> -DRENDER_B="<command>" -DBUNDLE_B=<bundle>
#   -DCOMPARE="<command>" -DOUT=<folder>
# Commands are ;-lists (an emulator may come first).
cmake_minimum_required(VERSION 3.25)
file(MAKE_DIRECTORY ${OUT})
foreach(side A B)
  if(NOT EXISTS "${BUNDLE_${side}}")
    message(FATAL_ERROR "no bundle at ${BUNDLE_${side}} (build it first)")
  endif()
  execute_process(COMMAND ${RENDER_${side}} ${BUNDLE_${side}} ${OUT}/render-${side}.bin RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "render ${side} (${RENDER_${side}}) failed: ${rc}")
  endif()
endforeach()
execute_process(COMMAND ${COMPARE} --compare ${OUT}/render-A.bin ${OUT}/render-B.bin RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the renders differ")
endif()
