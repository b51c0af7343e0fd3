# Runs quillhost on the example drawing and a script (SCRIPT, default office; programs from the
# folder PROGRAMS when given) and compares the transcript with the expected one, then reads the
# drawing it wrote back and checks that writing it again gives the same text.
# cmake -DQUILLHOST=<exe> -DEXAMPLE=<dir> -DWORK=<dir> [-DSCRIPT=<name>] [-DPROGRAMS=<dir>]
#       -P run_example.cmake
if(NOT SCRIPT)
    set(SCRIPT office)
endif()
if(PROGRAMS)
    set(program_option --programs ${PROGRAMS})
endif()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(
    COMMAND ${QUILLHOST} ${program_option} --out ${WORK}/office-out.json
            --transcript ${WORK}/${SCRIPT}.transcript ${EXAMPLE}/office.json ${EXAMPLE}/${SCRIPT}.script
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "quillhost ended with ${status}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
                        ${EXAMPLE}/${SCRIPT}.transcript ${WORK}/${SCRIPT}.transcript
                RESULT_VARIABLE differs)
if(differs)
    file(READ ${WORK}/${SCRIPT}.transcript got)
    message(FATAL_ERROR "the transcript differs from ${EXAMPLE}/${SCRIPT}.transcript:\n${got}")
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
