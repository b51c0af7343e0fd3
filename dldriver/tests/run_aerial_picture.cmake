# The host's regen drawn by vexlist, then its aerial view of the whole window (640 x 480 onto the
# aerial window's 160 x 120) through quillhost's "display aerial"; netpbm reads both PNGs and
# check_aerial_scale.py (python3-numpy) checks that the aerial picture shows the window's drawing
# at a quarter of its size, in its colours. The text area's columns (from 540) are left out, and
# so are the drawing's TEXTs: graphics texts go to the screen's temporary drawing, not to the
# viewport's long-term list that the aerial view shows.
# cmake -DQUILLHOST=<exe> -DDRAWING=<json> -DVEXLIST=<lib> -DCHECK=<py> -DPYTHON=<python3>
#       -DWORK=<dir>
#       -P run_aerial_picture.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(
    COMMAND ${PYTHON} -c "import json, sys
drawing = json.load(open(sys.argv[1]))
drawing['entities'] = [e for e in drawing['entities'] if e['groups'][0][1] != 'TEXT']
json.dump(drawing, open(sys.argv[2], 'w'))" ${DRAWING} ${WORK}/drawing.json
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot write the drawing without its texts")
endif()
file(WRITE ${WORK}/aerial.script
     "display regen\ndisplay aerial 1 0 0 639 479 ${WORK}/aerial.png\n= aerial 1\n")
execute_process(
    COMMAND ${QUILLHOST} --display ${VEXLIST} --display-png ${WORK}/window.png
            --transcript ${WORK}/aerial.transcript ${WORK}/drawing.json ${WORK}/aerial.script
    OUTPUT_QUIET RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    file(READ ${WORK}/aerial.transcript transcript)
    message(FATAL_ERROR "quillhost ended with ${status}:\n${transcript}")
endif()
foreach(picture window aerial)
    execute_process(COMMAND pngtopnm ${WORK}/${picture}.png OUTPUT_FILE ${WORK}/${picture}.pnm
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "pngtopnm cannot read ${picture}.png")
    endif()
endforeach()
execute_process(COMMAND ${PYTHON} ${CHECK} ${WORK}/window.pnm ${WORK}/aerial.pnm 4 540
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the aerial view does not show the window at a quarter of its size")
endif()
file(REMOVE_RECURSE ${WORK})
