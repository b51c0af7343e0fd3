# Runs the kuvsql examples of examples.txt in order through kuvsql into a querrin it starts, on
# a store that starts empty in WORK, and compares each output with its transcript.
# cmake -DKUVSQL=<exe> -DQUERRIN_DIR=<dir> -DEXAMPLES=<this folder> -DWORK=<dir> -P run_examples.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(ENV{XDG_DATA_HOME} ${WORK})
set(ENV{KUV} "${QUERRIN_DIR}:${EXAMPLES}")
file(STRINGS ${EXAMPLES}/examples.txt examples REGEX "^[a-z]")
foreach(example IN LISTS examples)
    separate_arguments(fields UNIX_COMMAND "${example}")
    list(POP_FRONT fields name status)
    execute_process(COMMAND ${KUVSQL} ${fields} ${EXAMPLES}/${name}.sql
                    OUTPUT_FILE ${WORK}/${name}.transcript RESULT_VARIABLE ran)
    if(NOT ran EQUAL status)
        message(FATAL_ERROR "kuvsql ${name}.sql ended with ${ran}, not ${status}")
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
                            ${EXAMPLES}/${name}.transcript ${WORK}/${name}.transcript
                    RESULT_VARIABLE differs)
    if(differs)
        file(READ ${WORK}/${name}.transcript got)
        message(FATAL_ERROR "the output differs from ${EXAMPLES}/${name}.transcript:\n${got}")
    endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
