# Unicode tables and classes, character sets, collations, SQL identifiers and keywords.
target_sources(kuv_runtime PRIVATE
    charset_file.cpp
    charset_registry.cpp
    collation.cpp
    collation_file.cpp
    collation_registry.cpp
    condition_text.cpp
    definition_file.cpp
    identifier.cpp
    keywords.cpp
    message_units.cpp
    ucchar.cpp
    ucs_functions.cpp
    unicode_class.cpp
    unicode_tables.cpp
)

# The identifiers' packet form is the service's typed packet.
target_link_libraries(kuv_runtime PUBLIC kuv_packet)

set(text_service_tests
    tests/text_fixture.cpp
    tests/charset_test.cpp
    tests/collation_test.cpp
    tests/identifier_test.cpp
    tests/unicode_test.cpp
)
target_sources(runtime_tests PRIVATE ${text_service_tests})
set_source_files_properties(${text_service_tests} PROPERTIES
    COMPILE_DEFINITIONS "KUV_DATA_DIR=\"$<TARGET_PROPERTY:kuv_data,KUV_DATA_DIR>\"")

quill_add_bench(kuv_charset_bench SOURCES bench/charset_bench.cpp LIBS kuv_runtime)
if(TARGET kuv_charset_bench)
    add_dependencies(kuv_charset_bench kuv_data)
    target_compile_definitions(kuv_charset_bench PRIVATE
        KUV_DATA_DIR="$<TARGET_PROPERTY:kuv_data,KUV_DATA_DIR>")
endif()
