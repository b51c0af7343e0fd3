# The example scene rendered through quillhost into viewport 1 on a 24-bit or an 8-bit surface
# (DEPTH), the window's PNG read by netpbm's pngtopnm and compared with the golden picture
# GOLDEN: each channel within 2 levels, at most 0.5 % of the pixels beyond. With REGENERATE the
# PNG becomes the golden instead.
# cmake -DQUILLHOST=<exe> -DEXTENSION=<librender.so> -DDISPLAY=<driver> -DSUPPORT=<dirs>
#       -DDEPTH=24|8 -DGOLDEN=<png> -DWORK=<dir> [-DREGENERATE=1] -P run_scene_picture.cmake

set(examples ${CMAKE_CURRENT_LIST_DIR})
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env QUILL_SCREEN_DEPTH=${DEPTH} ${QUILLHOST}
            --extension ${EXTENSION} --display ${DISPLAY} --display-png ${WORK}/scene.png
            --support ${SUPPORT} --config RENDERCFG=${WORK}/ --transcript ${WORK}/scene.transcript
            ${examples}/scene.json ${examples}/scene.script
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "quillhost ended with ${status}")
endif()
if(REGENERATE)
    file(COPY_FILE ${WORK}/scene.png ${GOLDEN})
    return()
endif()
foreach(picture scene golden)
    set(png ${WORK}/scene.png)
    if(picture STREQUAL "golden")
        set(png ${GOLDEN})
    endif()
    execute_process(COMMAND pngtopnm ${png} OUTPUT_FILE ${WORK}/${picture}.ppm
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "pngtopnm cannot read ${png}")
    endif()
endforeach()
execute_process(COMMAND /usr/bin/python3 ${examples}/compare_pictures.py ${WORK}/scene.ppm
                        ${WORK}/golden.ppm
                OUTPUT_VARIABLE verdict ERROR_VARIABLE verdict RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    file(READ ${WORK}/scene.transcript transcript)
    message(FATAL_ERROR "${verdict}\n${transcript}")
endif()
