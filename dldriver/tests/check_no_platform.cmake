# Fails when the shared library LIBRARY defines a function or object of the platform layer
# (namespace platform) itself: a driver uses its host's one copy. Inline functions of the
# platform's headers (weak symbols) are the same code in host and driver and do not count.
# It must export its entry point ENTRY.
# cmake -DLIBRARY=<library> -DENTRY=<entry point> -P check_no_platform.cmake
execute_process(COMMAND nm -D --defined-only -C ${LIBRARY}
                OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "nm cannot read ${LIBRARY}")
endif()
string(REGEX MATCHALL "[0-9a-f]+ [TDBR] platform::[^\n]*" defined "${symbols}")
if(defined)
    list(JOIN defined "\n" listed)
    message(FATAL_ERROR "${LIBRARY} defines platform symbols:\n${listed}")
endif()
# A library whose symbols are hidden by a version script shows none either way: its platform
# calls must be left for the host.
execute_process(COMMAND nm -D --undefined-only -C ${LIBRARY} OUTPUT_VARIABLE undefined)
if(NOT undefined MATCHES " U platform::")
    message(FATAL_ERROR "${LIBRARY} takes no platform call from its host")
endif()
string(REGEX MATCH "[0-9a-f]+ T ${ENTRY}" entry "${symbols}")
if(NOT entry)
    message(FATAL_ERROR "${LIBRARY} does not export ${ENTRY}")
endif()
