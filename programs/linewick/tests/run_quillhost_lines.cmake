# Runs quillhost with the linewick script on the fixture drawing, writes the drawing it ends
# with, and has check_lines.py (python3 with numpy) check its construction lines.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${QUILLHOST} --programs ${PROGRAMS} --support ${SUPPORT}
                        --transcript ${WORK}/transcript --out ${WORK}/out.json
                        ${DRAWING} ${SCRIPT}
                RESULT_VARIABLE ran TIMEOUT 120)
if(NOT ran EQUAL 0)
    file(READ ${WORK}/transcript transcript)
    message(FATAL_ERROR "quillhost exit ${ran}:\n${transcript}")
endif()
execute_process(COMMAND ${PYTHON} ${CHECK} ${WORK}/out.json
                RESULT_VARIABLE checked ERROR_VARIABLE complaint TIMEOUT 60)
if(NOT checked EQUAL 0)
    message(FATAL_ERROR "check_lines.py: ${complaint}")
endif()
file(REMOVE_RECURSE ${WORK})
