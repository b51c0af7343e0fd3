# Rows, named binary and row values, column descriptors and the value factory, operator objects.
target_sources(kuv_types PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/arith_ops.cpp
    ${CMAKE_CURRENT_LIST_DIR}/column_desc.cpp
    ${CMAKE_CURRENT_LIST_DIR}/column_list.cpp
    ${CMAKE_CURRENT_LIST_DIR}/compare_ops.cpp
    ${CMAKE_CURRENT_LIST_DIR}/concat_ops.cpp
    ${CMAKE_CURRENT_LIST_DIR}/named_binary.cpp
    ${CMAKE_CURRENT_LIST_DIR}/row.cpp
    ${CMAKE_CURRENT_LIST_DIR}/row_value.cpp
    ${CMAKE_CURRENT_LIST_DIR}/value_factory.cpp
)
target_sources(types_tests PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/tests/descriptor_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/operator_test.cpp
)
