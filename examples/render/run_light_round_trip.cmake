# Runs quillhost with the rendering library on light_round_trip.script twice, once only up to
# its "# ---- fed back ----" line and once whole, and requires the two drawings written back to
# be the same but for their modification count, and the whole run's transcript to match light_round_trip.transcript.
# cmake -DQUILLHOST=<exe> -DEXTENSION=<library> -DSUPPORT=<dirs> -DEXAMPLE=<dir> -DWORK=<dir>
#       -P run_light_round_trip.cmake
cmake_policy(SET CMP0054 NEW)
set(script ${CMAKE_CURRENT_LIST_DIR}/light_round_trip.script)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(READ ${script} whole)
string(FIND "${whole}" "# ---- fed back ----" mark)
string(SUBSTRING "${whole}" 0 ${mark} before)
file(WRITE ${WORK}/before.script "${before}")
foreach(run before whole)
    if(run STREQUAL "before")
        set(run_script ${WORK}/before.script)
    else()
        set(run_script ${script})
    endif()
    execute_process(
        COMMAND ${QUILLHOST} --extension ${EXTENSION} --support ${SUPPORT}
                --config RENDERCFG=${WORK}/ --out ${WORK}/${run}.json
                --transcript ${WORK}/${run}.transcript ${EXAMPLE}/office.json ${run_script}
        RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "quillhost ended with ${status} on the ${run} run")
    endif()
endforeach()
# ENTMODS counts the modifications, which the lists fed back make; nothing else may change.
set(compare "import json, sys
drawings = [json.load(open(p)) for p in sys.argv[1:]]
for d in drawings: d['variables'].pop('ENTMODS')
sys.exit(drawings[0] != drawings[1])")
execute_process(COMMAND /usr/bin/python3 -c "${compare}" ${WORK}/before.json ${WORK}/whole.json
                RESULT_VARIABLE differs)
if(differs)
    message(FATAL_ERROR "feeding the light lists back changed the drawing")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
                        ${CMAKE_CURRENT_LIST_DIR}/light_round_trip.transcript
                        ${WORK}/whole.transcript
                RESULT_VARIABLE differs)
if(differs)
    file(READ ${WORK}/whole.transcript got)
    message(FATAL_ERROR "the transcript differs from light_round_trip.transcript:\n${got}")
endif()
file(REMOVE_RECURSE ${WORK})
