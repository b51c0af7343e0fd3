# Makes grey-ramp images with netpbm in WORK, then runs quillhost with the pixtrel script on an
# empty drawing; fails unless every expectation of the script is met.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/empty.json "{ \"format\": \"quill-drawing\", \"version\": 1 }\n")
foreach(make
        "pgmramp -lr 12 9 | ppmtoppm | ppmtogif > ramp.gif"
        "pgmramp -lr 12 9 | ppmtoppm | ppmtopcx -8bit > ramp.pcx"
        "pgmramp -lr 12 9 -maxval 15 | pnmtotiff > ramp.tif")
    execute_process(COMMAND sh -c "${make}" WORKING_DIRECTORY ${WORK} RESULT_VARIABLE made
                    ERROR_QUIET)
    if(NOT made EQUAL 0)
        message(FATAL_ERROR "netpbm failed: ${make}")
    endif()
endforeach()
execute_process(COMMAND ${QUILLHOST} --programs ${PROGRAMS} --transcript ${WORK}/transcript
                        ${WORK}/empty.json ${SCRIPT}
                RESULT_VARIABLE ran TIMEOUT 120)
if(NOT ran EQUAL 0)
    file(READ ${WORK}/transcript transcript)
    message(FATAL_ERROR "quillhost exit ${ran}:\n${transcript}")
endif()
file(REMOVE_RECURSE ${WORK})
