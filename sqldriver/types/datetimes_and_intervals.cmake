# Datetime values (DATE, TIME, TIMESTAMP) and intervals (qualifiers, day-time, year-month).
target_sources(kuv_types PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/date.cpp
    ${CMAKE_CURRENT_LIST_DIR}/datetime.cpp
    ${CMAKE_CURRENT_LIST_DIR}/day_time_interval.cpp
    ${CMAKE_CURRENT_LIST_DIR}/interval.cpp
    ${CMAKE_CURRENT_LIST_DIR}/time_value.cpp
    ${CMAKE_CURRENT_LIST_DIR}/timestamp.cpp
    ${CMAKE_CURRENT_LIST_DIR}/year_month_interval.cpp
)
target_sources(types_tests PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/tests/datetime_packet_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/datetime_postgres_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/datetime_reference_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/datetime_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/interval_test.cpp
)
