# Files and file search, message-file reader, configuration profile, runtime start-up.
target_sources(kuv_runtime PRIVATE
    file.cpp
    file_search.cpp
    profile.cpp
    runtime_start.cpp
    xmx_char_table.cpp
    xmx_reader.cpp
)
# The directory searched last for the runtime's files: the build's data directory, so a fresh
# build finds kuvloc.xmx, kuv.ini and the definition files without any manual step.
set_source_files_properties(file_search.cpp PROPERTIES
    COMPILE_DEFINITIONS "KUV_DEFAULT_DATA_DIR=\"$<TARGET_PROPERTY:kuv_data,KUV_DATA_DIR>\"")

target_sources(runtime_tests PRIVATE
    tests/file_fixture.cpp
    tests/file_search_test.cpp
    tests/file_test.cpp
    tests/profile_test.cpp
    tests/runtime_start_test.cpp
    tests/xmx_reader_test.cpp
)
target_compile_definitions(runtime_tests PRIVATE
    KUV_DATA_DIR="$<TARGET_PROPERTY:kuv_data,KUV_DATA_DIR>")
target_link_libraries(runtime_tests PRIVATE xmx_compiler quill_testing)
add_dependencies(runtime_tests kuv_data)
