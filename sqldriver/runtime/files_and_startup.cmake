# Files and file search, message-file reader, configuration profile, runtime start-up.
target_sources(kuv_runtime PRIVATE
    file.cpp
    xmx_char_table.cpp
    xmx_reader.cpp
)

target_sources(runtime_tests PRIVATE
    tests/file_fixture.cpp
    tests/xmx_reader_test.cpp
)
target_link_libraries(runtime_tests PRIVATE xmx_compiler)
