# The fills example through quillhost and vexlist, checked as netpbm and ImageMagick read its
# PNGs: the script's grid row adds exactly its 20 dots, all on their row, to the picture of the
# same script without it; a repaint of the wiped window (graphics area, grid and text screen)
# equals the first draw byte for byte.
# cmake -DQUILLHOST=<exe> -DDRAWING=<json> -DSCRIPT=<script> -DVEXLIST=<lib> -DWORK=<dir>
#       -P run_fills_script.cmake

set(grid_row 439)  # y 40 counted up from the graphics area's top at 479
set(grid_dots 20)

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(READ ${SCRIPT} script)
string(REGEX REPLACE "display 73 [^\n]*\n" "" no_grid "${script}")

# Runs `text` as a script; the PNG as PNM in ${WORK}/<name>.pnm.
function(draw name text)
    file(WRITE ${WORK}/${name}.script "${text}")
    execute_process(
        COMMAND ${QUILLHOST} --display ${VEXLIST} --display-png ${WORK}/${name}.png ${DRAWING}
                ${WORK}/${name}.script
        OUTPUT_QUIET RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "quillhost on ${name} ended with ${status}")
    endif()
    execute_process(COMMAND pngtopnm ${WORK}/${name}.png OUTPUT_FILE ${WORK}/${name}.pnm
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "pngtopnm cannot read ${name}.png")
    endif()
endfunction()

# The number of pixels in which a.pnm and b.pnm differ, by ImageMagick's compare.
function(count_differences a b out)
    execute_process(COMMAND compare -metric AE ${WORK}/${a} ${WORK}/${b} null:
                    ERROR_VARIABLE count RESULT_VARIABLE status)
    if(status GREATER 1 OR NOT count MATCHES "^[0-9]+$")
        message(FATAL_ERROR "compare cannot compare ${a} and ${b}: ${count}")
    endif()
    set(${out} ${count} PARENT_SCOPE)
endfunction()

draw(fills "${script}")
draw(fills-expose "${script}display expose\n")
draw(no-grid "${no_grid}")

execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/fills.pnm
                        ${WORK}/fills-expose.pnm
                RESULT_VARIABLE differs)
if(differs)
    message(FATAL_ERROR "the repaint differs from the first draw")
endif()

count_differences(fills.pnm no-grid.pnm all)
foreach(name fills no-grid)
    execute_process(COMMAND pamcut -left 0 -top ${grid_row} -width 640 -height 1 ${WORK}/${name}.pnm
                    OUTPUT_FILE ${WORK}/${name}-row.pnm RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "pamcut cannot cut ${name}.pnm")
    endif()
endforeach()
count_differences(fills-row.pnm no-grid-row.pnm on_row)
if(NOT all EQUAL grid_dots OR NOT on_row EQUAL grid_dots)
    message(FATAL_ERROR "the grid changed ${all} pixels, ${on_row} on its row; "
                        "${grid_dots} dots were sent")
endif()
