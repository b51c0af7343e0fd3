# Runs quillhost on the example drawing and a script (SCRIPT, default office; programs from the
# folder PROGRAMS when given) and compares the transcript with the expected one, then reads the
# drawing it wrote back and checks that writing it again gives the same text. With DISPLAY (a
# display driver library) the run draws on that driver's window and writes it as PNG; netpbm
# reads the PNG back and each line "X Y R G B" of <script>.pixels (beside the script) must be
# its pixel.
# With EXTENSION (a runtime extension library) the run loads it, with the support folders SUPPORT
# (":" between them); SCRIPT_DIR holds the script and its transcript when they are not in EXAMPLE.
# quillhost must end with STATUS (default 0; 1 for a script whose failures are the point).
# With CHECK (a python script) that script reads the written drawing and must end with 0.
# With SHADE_IN_WORK the extension's configuration value SHADE names the run's folder.
# cmake -DQUILLHOST=<exe> -DEXAMPLE=<dir> -DWORK=<dir> [-DSCRIPT=<name>] [-DPROGRAMS=<dir>]
#       [-DDISPLAY=<library>] [-DEXTENSION=<library> -DSUPPORT=<dirs>] [-DSCRIPT_DIR=<dir>]
#       [-DSTATUS=<status>] [-DCHECK=<script>] [-DSHADE_IN_WORK=1] -P run_example.cmake
if(NOT SCRIPT)
    set(SCRIPT office)
endif()
if(PROGRAMS)
    set(program_option --programs ${PROGRAMS})
endif()
if(DISPLAY)
    set(display_option --display ${DISPLAY} --display-png ${WORK}/${SCRIPT}.png)
endif()
if(EXTENSION)
    # The render configuration file goes to the run's folder.
    set(extension_option --extension ${EXTENSION} --support ${SUPPORT} --config RENDERCFG=${WORK}/)
    if(SHADE_IN_WORK)
        list(APPEND extension_option --config SHADE=${WORK})
    endif()
endif()
if(NOT STATUS)
    set(STATUS 0)
endif()
if(NOT SCRIPT_DIR)
    set(SCRIPT_DIR ${EXAMPLE})
endif()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(
    COMMAND ${QUILLHOST} ${program_option} ${display_option} ${extension_option}
            --out ${WORK}/office-out.json --transcript ${WORK}/${SCRIPT}.transcript
            ${EXAMPLE}/office.json ${SCRIPT_DIR}/${SCRIPT}.script
    RESULT_VARIABLE status)
if(NOT status EQUAL STATUS)
    message(FATAL_ERROR "quillhost ended with ${status}, not ${STATUS}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
                        ${SCRIPT_DIR}/${SCRIPT}.transcript ${WORK}/${SCRIPT}.transcript
                RESULT_VARIABLE differs)
if(differs)
    file(READ ${WORK}/${SCRIPT}.transcript got)
    message(FATAL_ERROR "the transcript differs from ${SCRIPT_DIR}/${SCRIPT}.transcript:\n${got}")
endif()
if(DISPLAY)
    file(STRINGS ${SCRIPT_DIR}/${SCRIPT}.pixels pixels REGEX "^[0-9]")
    foreach(pixel IN LISTS pixels)
        string(REPLACE " " ";" fields "${pixel}")
        list(POP_FRONT fields x y)
        string(JOIN " " expected ${fields})
        execute_process(COMMAND pngtopnm ${WORK}/${SCRIPT}.png
                        COMMAND pamcut -left ${x} -top ${y} -width 1 -height 1
                        COMMAND pnmtoplainpnm
                        OUTPUT_VARIABLE plain RESULTS_VARIABLE statuses)
        # The plain picture's last line holds the pixel: "R G B ".
        string(REGEX REPLACE ".*\n([0-9 ]+)\n$" "\\1" got "${plain}")
        string(STRIP "${got}" got)
        if(NOT statuses STREQUAL "0;0;0" OR NOT got STREQUAL expected)
            message(FATAL_ERROR "pixel ${x},${y} of ${SCRIPT}.png is '${got}', not ${expected}")
        endif()
    endforeach()
endif()
if(CHECK)
    execute_process(COMMAND /usr/bin/python3 ${CHECK} ${WORK}/office-out.json
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${CHECK} does not accept the written drawing")
    endif()
endif()
file(WRITE ${WORK}/empty.script "")
execute_process(
    COMMAND ${QUILLHOST} --out ${WORK}/again.json ${WORK}/office-out.json ${WORK}/empty.script
    RESULT_VARIABLE status OUTPUT_QUIET)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/office-out.json ${WORK}/again.json
                RESULT_VARIABLE differs)
if(NOT status EQUAL 0 OR differs)
    message(FATAL_ERROR "the written drawing does not read back as itself")
endif()
file(REMOVE_RECURSE ${WORK})
