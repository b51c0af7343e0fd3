# The example scene rendered by window.script into the render window (three times: the
# frame's window list must number the children 1, 2 and 3) and into a PPM file, in WORK;
# window_check.py then compares the children's saved .bmp files (read by bmptopnm) with the PPM.
# The profile folder holds the render window's lucenta.ini with "iColors" 307.
# cmake -DQUILLHOST=<exe> -DEXTENSION=<librender.so> -DSUPPORT=<dirs> -DWORK=<dir>
#       -P run_window.cmake

set(examples ${CMAKE_CURRENT_LIST_DIR})
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/profile)
file(WRITE ${WORK}/profile/lucenta.ini "[lucenta]\niColors=307\n")
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env QUILL_PROFILE_DIR=${WORK}/profile
            ${QUILLHOST} --extension ${EXTENSION} --support ${SUPPORT}
            --config RENDERCFG=${WORK}/ --transcript ${WORK}/window.transcript
            ${examples}/scene.json ${examples}/window.script
    WORKING_DIRECTORY ${WORK}
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    file(READ ${WORK}/window.transcript transcript)
    message(FATAL_ERROR "quillhost ended with ${status}\n${transcript}")
endif()
execute_process(COMMAND /usr/bin/python3 ${examples}/window_check.py ${WORK}
                OUTPUT_VARIABLE verdict ERROR_VARIABLE verdict RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    file(READ ${WORK}/window.transcript transcript)
    message(FATAL_ERROR "${verdict}\n${transcript}")
endif()
