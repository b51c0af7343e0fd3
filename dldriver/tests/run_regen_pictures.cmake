# The host's regen drawn by vexlist and by plainda, compared as netpbm reads the PNGs: with the
# frame buffer never used, vexlist's window equals plainda's pixel for pixel in the graphics area
# but along the edges of filled polygons and in the cells around texts, which each driver places
# its own way (COMPARE, a python3 script, knows where the regen puts them). Without the frame
# buffer a repaint of the wiped window from the display lists equals the first draw byte for
# byte; with it, a repaint (where the frame buffer's rasteriser may round a fill's edge its own
# way) and one after request 57 at the same size (which drops the graphics area's texts with
# its other temporary drawing) equal the first draw elsewhere. The display's depth comes from
# QUILL_SCREEN_DEPTH.
# cmake -DQUILLHOST=<exe> -DDRAWING=<json> -DVEXLIST=<lib> -DPLAINDA=<lib> -DPYTHON=<exe>
#       -DCOMPARE=<py> -DWORK=<dir> -P run_regen_pictures.cmake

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

# Like expect_same, but for what `excuses` (fills, texts) lets differ and columns from 540 on.
function(expect_alike a b excuses what)
    execute_process(COMMAND ${PYTHON} -B ${COMPARE} ${DRAWING} ${WORK}/${a} ${WORK}/${b}
                            --excuse ${excuses}
                    RESULT_VARIABLE differs)
    if(NOT differs EQUAL 0)
        message(FATAL_ERROR "${what}: ${a} and ${b} differ")
    endif()
endfunction()

expect_alike(vexlist-never.pnm plainda-never.pnm fills,texts "vexlist against plainda")
expect_same(vexlist-never.pnm vexlist-never-expose.pnm "the repaint without a frame buffer")
expect_alike(vexlist-regen.pnm vexlist-regen-expose.pnm fills "the repaint from the frame buffer")
expect_alike(vexlist-regen.pnm vexlist-regen-resize.pnm fills,texts "the repaint after request 57")
