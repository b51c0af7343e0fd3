# A picture made by netpbm's ppmpat sent to a 24-bit display as scan lines (request 2014) into
# the regen's viewport, through quillhost: the window that vexlist draws, the one it repaints
# from its display lists and the one plainda draws each hold the picture pixel for pixel where
# it was sent, as netpbm cuts it out and ImageMagick compares it.
# cmake -DQUILLHOST=<exe> -DVEXLIST=<lib> -DPLAINDA=<lib> -DPYTHON=<exe> -DSCRIPT_MAKER=<py>
#       -DWORK=<dir> -P run_scanline_picture.cmake

set(left 100)
set(top_y 300)  # the picture's top row, counted up from the bottom of the 480-row window
set(width 64)
set(height 48)

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/empty.json
     "{\"format\": \"quill-drawing\", \"version\": 1, \"variables\": {}, \"tables\": {},
      \"blocks\": [], \"entities\": []}\n")

function(run_checked)
    execute_process(COMMAND ${ARGN} OUTPUT_QUIET RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        list(GET ARGN 0 program)
        message(FATAL_ERROR "${program} ended with ${status}")
    endif()
endfunction()

execute_process(COMMAND ppmpat -gingham3 ${width} ${height} OUTPUT_FILE ${WORK}/picture.ppm
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "ppmpat cannot make the picture")
endif()
execute_process(COMMAND ${PYTHON} -B ${SCRIPT_MAKER} ${WORK}/picture.ppm ${left} ${top_y}
                OUTPUT_VARIABLE script RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the scan-line script cannot be made")
endif()
file(WRITE ${WORK}/lines.script "${script}")
file(WRITE ${WORK}/lines-expose.script "${script}display expose\n")

math(EXPR top_row "479 - ${top_y}")
foreach(run vexlist:lines vexlist:lines-expose plainda:lines)
    string(REPLACE ":" ";" run "${run}")
    list(GET run 0 driver)
    list(GET run 1 name)
    string(TOUPPER ${driver} library)
    run_checked(${CMAKE_COMMAND} -E env QUILL_SCREEN_DEPTH=24 ${QUILLHOST}
                --display ${${library}} --display-png ${WORK}/${driver}-${name}.png
                ${WORK}/empty.json ${WORK}/${name}.script)
    execute_process(COMMAND pngtopnm ${WORK}/${driver}-${name}.png
                    COMMAND pamcut -left ${left} -top ${top_row} -width ${width} -height ${height}
                    OUTPUT_FILE ${WORK}/${driver}-${name}.pnm RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "netpbm cannot cut ${driver}-${name}.png")
    endif()
    execute_process(COMMAND compare -metric AE ${WORK}/${driver}-${name}.pnm ${WORK}/picture.ppm
                            null:
                    ERROR_VARIABLE differing RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${driver} on ${name}: ${differing} pixels differ from the picture")
    endif()
endforeach()
