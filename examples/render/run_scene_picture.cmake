# The example scene rendered through quillhost into viewport 1 on a 24-bit or an 8-bit surface
# (DEPTH), the window's PNG read by netpbm's pngtopnm and compared with the golden picture
# GOLDEN: each channel within 2 levels, at most 0.5 % of the pixels beyond. With REGENERATE the
# PNG becomes the golden instead. The statistics report that the script saves with c:stats must
# match STATS_GOLDEN but for its clock values (REGENERATE rewrites it too). SCRIPT names another
# script of this folder to run on the scene instead of scene.script.
# cmake -DQUILLHOST=<exe> -DEXTENSION=<librender.so> -DDISPLAY=<driver> -DSUPPORT=<dirs>
#       -DDEPTH=24|8 -DGOLDEN=<png> [-DSTATS_GOLDEN=<txt>] [-DSCRIPT=<name>] -DWORK=<dir>
#       [-DREGENERATE=1] -P run_scene_picture.cmake

set(examples ${CMAKE_CURRENT_LIST_DIR})
if(NOT SCRIPT)
    set(SCRIPT scene.script)
endif()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env QUILL_SCREEN_DEPTH=${DEPTH} ${QUILLHOST}
            --extension ${EXTENSION} --display ${DISPLAY} --display-png ${WORK}/scene.png
            --support ${SUPPORT} --config RENDERCFG=${WORK}/ --transcript ${WORK}/scene.transcript
            ${examples}/scene.json ${examples}/${SCRIPT}
    WORKING_DIRECTORY ${WORK}
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "quillhost ended with ${status}")
endif()
# The statistics report the script saved, its clock values (the header's date and time, the
# total time) masked.
if(STATS_GOLDEN)
    file(READ ${WORK}/scene-stats.txt stats)
    string(REGEX REPLACE "^([^\n]*) [A-Z][a-z][a-z] [A-Z][a-z][a-z] [ 0-9][0-9] [0-9:]+ [0-9]+\n"
           "\\1 <date>\n" stats "${stats}")
    string(REGEX REPLACE "\t[0-9]+:[0-9][0-9]:[0-9][0-9]\n" "\t<time>\n" stats "${stats}")
endif()
if(REGENERATE)
    file(COPY_FILE ${WORK}/scene.png ${GOLDEN})
    if(STATS_GOLDEN)
        file(WRITE ${STATS_GOLDEN} "${stats}")
    endif()
    return()
endif()
if(STATS_GOLDEN)
    file(READ ${STATS_GOLDEN} expected)
    if(NOT stats STREQUAL expected)
        message(FATAL_ERROR "the statistics report differs from ${STATS_GOLDEN}:\n${stats}")
    endif()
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
