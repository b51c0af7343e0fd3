# Runs quillhost on the example scene with <name>.script of this folder in WORK, the environment
# given after the name added, then <name>_check.py on WORK; either failing stops the test with
# the transcript. Included by the run_*.cmake drivers, which set QUILLHOST, EXTENSION, SUPPORT
# and WORK and prepare WORK first.
function(quillhost_check name)
    set(examples ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env ${ARGN}
                ${QUILLHOST} --extension ${EXTENSION} --support ${SUPPORT}
                --config RENDERCFG=${WORK}/ --transcript ${WORK}/${name}.transcript
                ${examples}/scene.json ${examples}/${name}.script
        WORKING_DIRECTORY ${WORK}
        RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        file(READ ${WORK}/${name}.transcript transcript)
        message(FATAL_ERROR "quillhost ended with ${status}\n${transcript}")
    endif()
    execute_process(COMMAND /usr/bin/python3 ${examples}/${name}_check.py ${WORK}
                    OUTPUT_VARIABLE verdict ERROR_VARIABLE verdict RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        file(READ ${WORK}/${name}.transcript transcript)
        message(FATAL_ERROR "${verdict}\n${transcript}")
    endif()
endfunction()
