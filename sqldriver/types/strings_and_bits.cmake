# Character and bit string values.
target_sources(kuv_types PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/bit_string.cpp
    ${CMAKE_CURRENT_LIST_DIR}/char_collation.cpp
    ${CMAKE_CURRENT_LIST_DIR}/char_like.cpp
    ${CMAKE_CURRENT_LIST_DIR}/char_string.cpp
    ${CMAKE_CURRENT_LIST_DIR}/char_string_ops.cpp
)
target_sources(types_tests PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/tests/bit_string_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/char_string_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/string_postgres_test.cpp
)

quill_add_bench(kuv_string_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench/string_bench.cpp
    LIBS kuv_types kuv_packet kuv_runtime platform)
