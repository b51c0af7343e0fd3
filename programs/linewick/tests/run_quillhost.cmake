# Runs quillhost with a linewick script on a fixture drawing, writes the drawing it ends with,
# and has the CHECK script (python3 with numpy) check it. Each text of EXPECT ("|" between them)
# must stand in the transcript.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${QUILLHOST} --programs ${PROGRAMS} --support ${SUPPORT}
                        --transcript ${WORK}/transcript --out ${WORK}/out.json
                        ${DRAWING} ${SCRIPT}
                RESULT_VARIABLE ran TIMEOUT 120)
file(READ ${WORK}/transcript transcript)
if(NOT ran EQUAL 0)
    message(FATAL_ERROR "quillhost exit ${ran}:\n${transcript}")
endif()
if(EXPECT)
    string(REPLACE "|" ";" expected "${EXPECT}")
    foreach(text IN LISTS expected)
        string(FIND "${transcript}" "${text}" at)
        if(at EQUAL -1)
            message(FATAL_ERROR "the transcript lacks \"${text}\":\n${transcript}")
        endif()
    endforeach()
endif()
# -B: no bytecode of the shared module left in the source tree.
execute_process(COMMAND ${PYTHON} -B ${CHECK} ${WORK}/out.json
                RESULT_VARIABLE checked ERROR_VARIABLE complaint TIMEOUT 60)
if(NOT checked EQUAL 0)
    message(FATAL_ERROR "${CHECK}: ${complaint}")
endif()
file(REMOVE_RECURSE ${WORK})
