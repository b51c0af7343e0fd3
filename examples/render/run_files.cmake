# The example scene rendered by files.script into image files of the fourteen formats, in WORK;
# files_check.py then reads each with an independent decoder.
# cmake -DQUILLHOST=<exe> -DEXTENSION=<librender.so> -DSUPPORT=<dirs> -DWORK=<dir>
#       -P run_files.cmake

set(examples ${CMAKE_CURRENT_LIST_DIR})
file(REMOVE_RECURSE ${WORK})
# The device leaves beside each file the picture it held (its test hook), in WORK/device.
file(MAKE_DIRECTORY ${WORK}/device)
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env QUILL_FILE_OUTPUT_DUMP=${WORK}/device ${QUILLHOST} --extension ${EXTENSION} --support ${SUPPORT}
            --config RENDERCFG=${WORK}/ --transcript ${WORK}/files.transcript
            ${examples}/scene.json ${examples}/files.script
    WORKING_DIRECTORY ${WORK}
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "quillhost ended with ${status}")
endif()
execute_process(COMMAND /usr/bin/python3 ${examples}/files_check.py ${WORK}
                OUTPUT_VARIABLE verdict ERROR_VARIABLE verdict RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    file(READ ${WORK}/files.transcript transcript)
    message(FATAL_ERROR "${verdict}\n${transcript}")
endif()
