# The host's regen drawn by vexlist and by plainda, compared as netpbm reads the PNGs: with the
# frame buffer never used, vexlist's window equals plainda's byte for byte in the graphics area
# (the text area's column cut off with pamcut); with it always used and never used, a repaint
# of the wiped window from the display lists (and one after request 57 at the same size) equals
# the first draw. The display's depth comes from QUILL_SCREEN_DEPTH.
# cmake -DQUILLHOST=<exe> -DDRAWING=<json> -DVEXLIST=<lib> -DPLAINDA=<lib> -DWORK=<dir>
#       -P run_regen_pictures.cmake

# The graphics area of the 640 x 480 window ends before the text area (at 542 with the host's
# font); the comparison keeps the columns left of 540.
set(area_width 540)
set(never "display 59 s2=16 i5=1 i9=1073741824 i13=-1 i17=-1\ndisplay resize 640 480\n")
set(scripts
    "regen\;display regen\n"
    "regen-expose\;display regen\ndisplay expose\n"
    "regen-resize\;display regen\ndisplay resize 640 480\ndisplay expose\n"
    "never\;${never}display regen\n"
    "never-expose\;${never}display regen\ndisplay expose\n")

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

# Runs `script` (name;text) with `driver`; the PNG as PNM in ${WORK}/<prefix>-<name>.pnm.
function(draw driver prefix entry)
    list(GET entry 0 name)
    list(GET entry 1 text)
    file(WRITE ${WORK}/${name}.script "${text}")
    execute_process(
        COMMAND ${QUILLHOST} --display ${driver} --display-png ${WORK}/${prefix}-${name}.png
                ${DRAWING} ${WORK}/${name}.script
        OUTPUT_QUIET RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "quillhost with ${driver} on ${name} ended with ${status}")
    endif()
    execute_process(COMMAND pngtopnm ${WORK}/${prefix}-${name}.png
                    OUTPUT_FILE ${WORK}/${prefix}-${name}.pnm RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "pngtopnm cannot read ${prefix}-${name}.png")
    endif()
endfunction()

function(expect_same a b what)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/${a} ${WORK}/${b}
                    RESULT_VARIABLE differs)
    if(differs)
        message(FATAL_ERROR "${what}: ${a} and ${b} differ")
    endif()
endfunction()

foreach(entry IN LISTS scripts)
    draw(${VEXLIST} vexlist "${entry}")
endforeach()
list(GET scripts 3 never_entry)
draw(${PLAINDA} plainda "${never_entry}")

foreach(prefix vexlist plainda)
    execute_process(
        COMMAND pamcut -left 0 -top 0 -width ${area_width} -height 480 ${WORK}/${prefix}-never.pnm
        OUTPUT_FILE ${WORK}/${prefix}-never-area.pnm RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "pamcut cannot cut ${prefix}-never.pnm")
    endif()
endforeach()
expect_same(vexlist-never-area.pnm plainda-never-area.pnm "vexlist against plainda")
expect_same(vexlist-never.pnm vexlist-never-expose.pnm "the repaint without a frame buffer")
expect_same(vexlist-regen.pnm vexlist-regen-expose.pnm "the repaint from the frame buffer")
expect_same(vexlist-regen.pnm vexlist-regen-resize.pnm "the repaint after request 57")
