# The driver interface, the engine's sessions, statements and cursors, the request stub and the
# driver entry: added to the service's library. The neighbours they call come as libraries of
# their own:
#   kuv_syntax     the syntax tree's node bases, table names, prepare context and row-source
#                  vector (sqldriver/syntax)
#   kuv_eval       query evaluation's row sources and table cursors (sqldriver/eval)
# and three seams, each a library with the default until its neighbour exists, which a test
# replaces by linking a double instead:
#   kuv_parser     the parser (every parse raises 40975)
#   kuv_sqlserver  the back end's entry points (the driver is the base CKuvDriver)
#   kuv_outgoing   the outgoing service's factory (40975 until the client proxy exists)
# A driver program links kuv_driver, which is all of these.
target_sources(kuv_service PRIVATE
    service/connection_base.cpp
    service/driver.cpp
    service/driver_entry.cpp
    service/engine_failure.cpp
    service/engine_statement.cpp
    service/handle_node.cpp
    service/request_protocol.cpp
    service/service_stub.cpp
    service/session.cpp
    service/statement_base.cpp
    service/table_base.cpp
)
target_link_libraries(kuv_service PUBLIC kuv_syntax kuv_eval kuv_types)

add_library(kuv_outgoing STATIC service/outgoing_service.cpp)
target_link_libraries(kuv_outgoing PUBLIC kuv_service)
quill_warnings(kuv_outgoing)

add_library(kuv_driver INTERFACE)
target_link_libraries(kuv_driver INTERFACE
    kuv_service kuv_syntax kuv_eval kuv_parser kuv_sqlserver kuv_outgoing kuv_types kuv_runtime)

# In-process tests of the whole road, through test doubles of the parser, the back end and the
# outgoing service.
quill_add_test(driver
    SOURCES
        service/tests/driver/driver_fixture.cpp
        service/tests/driver/recording_backend.cpp
        service/tests/driver/fixed_parser.cpp
        service/tests/driver/driver_interface_test.cpp
        service/tests/driver/session_test.cpp
        service/tests/driver/engine_test.cpp
        service/tests/driver/entry_test.cpp
        service/tests/driver/handle_node_test.cpp
        service/tests/driver/stub_test.cpp
    LIBS kuv_service kuv_syntax kuv_eval kuv_types kuv_runtime platform
)
target_include_directories(driver_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/service/tests/driver)

# The shipped seams: without a back end every request that needs one answers 40975.
quill_add_test(driver_seams
    SOURCES service/tests/seams/shipped_seams_test.cpp
    LIBS kuv_driver platform
)
