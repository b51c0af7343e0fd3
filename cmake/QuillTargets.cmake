# Helpers every folder uses to declare its targets the same way.
#
#   quill_warnings(<target>)                      our warning set, warnings are errors
#   quill_add_test(<label> SOURCES ... LIBS ...   one GoogleTest executable per subsystem,
#                  [SHARDS ...])                  registered with CTest under <label>
#   quill_register_test(<exe> LABEL <label>       a GoogleTest executable as CTest entries, split
#       NAMESPACE <name> [SHARDS ...])            by SHARDS (see below)
#   quill_test_namespace(<test> <name>)           runs CTest entry <test> in a namespace of its own
#   quill_add_bench(<name> SOURCES ... LIBS ...)  a Google Benchmark program (QUILL_BENCH only),
#                                                 placed in <build>/bench/
#   quill_add_fuzzer(<name> SOURCES ... LIBS ...) a libFuzzer target (QUILL_FUZZ only), placed
#                                                 in <build>/fuzz/
#   xmx_append_messages(<target> <source>)        compile a message source with xmxc and append
#                                                 the block to <target>'s file after linking
#   xmx_compile_messages(<target> <output>        join message sources in order and compile them
#                        <source>...)             into the message file <output>, made by
#                                                 <target>

# Every target builds as unity units: its sources compiled 8 at a time as one unit, in the order
# the target lists them, which costs far less compile time than one unit per source. File-local
# names (anonymous namespaces, static functions, constants) must therefore be unique within a
# target. QUILL_UNITY=OFF compiles each source alone: that build checks that every file includes
# what it uses, which a unity unit can hide.
option(QUILL_UNITY "Build targets as unity units of 8 sources" ON)
set(CMAKE_UNITY_BUILD ${QUILL_UNITY})
set(CMAKE_UNITY_BUILD_BATCH_SIZE 8)

# Tests run their named objects (shared memory, semaphores, the runtime directory) in a namespace
# of their own: QUILL_TEST_NAMESPACE, "_" and the test's name. It carries a digest of the build
# tree, so two build trees on one machine can run their tests at the same time. A namespace holds
# no "-", the separator of an object's name ("quill-<user>-<namespace>-<name>"), so no test's
# objects can be taken for another's that runs at the same time (a test counts the objects left
# in its namespace).
string(MD5 quill_build_digest "${CMAKE_BINARY_DIR}")
string(SUBSTRING "${quill_build_digest}" 0 8 quill_build_digest)
set(QUILL_TEST_NAMESPACE "test_${quill_build_digest}")

function(quill_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
    # g++ 12 reports false overlaps inside libstdc++'s string concatenation when optimising
    # ("literal" + std::string&&); the warning cannot be trusted with this compiler.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
        target_compile_options(${target} PRIVATE -Wno-restrict)
    endif()
endfunction()

# Parsing the headers costs a unit much of its time, so units reuse two precompiled headers:
# the test programs' units one of GoogleTest's (target quill_test_pch, -fPIE as the programs),
# the libraries' units one of the standard headers most of them include (target
# quill_library_pch, -fPIC as the libraries). g++ takes such a header only where it was
# compiled with the unit's options and no definition of the unit names an identifier of the
# headers; where it refuses it, the unit warns (-Winvalid-pch) and parses the headers itself.
# The build that compiles each source alone (QUILL_UNITY=OFF) checks includes and so goes
# without them, as does a compiler other than g++ (clang refuses a header made under other
# definitions) and an optimised build (there g++ 12 reports false overflows inside the
# precompiled standard headers, which the headers' own units never show).
set(QUILL_SHARED_PCH OFF)
if(QUILL_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_BUILD_TYPE STREQUAL "Debug")
    set(QUILL_SHARED_PCH ON)
endif()

# Target <name> compiles the precompiled header of the given headers.
function(quill_add_pch_target name)
    add_library(${name} OBJECT ${PROJECT_SOURCE_DIR}/cmake/precompiled_headers.cpp)
    target_precompile_headers(${name} PRIVATE ${ARGN})
    quill_warnings(${name})
endfunction()

function(quill_reuse_pch target pch_target)
    target_precompile_headers(${target} REUSE_FROM ${pch_target})
    target_compile_options(${target} PRIVATE -Wno-error=invalid-pch)
endfunction()

# Called once the whole tree is declared: every program that links GoogleTest (a CTest entry or
# a test's child program) takes the test programs' header, every static, shared and object
# library the libraries' header.
function(quill_precompile_headers)
    if(NOT QUILL_SHARED_PCH)
        return()
    endif()
    quill_add_pch_target(quill_test_pch <gtest/gtest.h> <gmock/gmock.h>)
    set_target_properties(quill_test_pch PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_compile_options(quill_test_pch PRIVATE -fPIE)
    target_link_libraries(quill_test_pch PRIVATE GTest::gtest GTest::gmock)
    quill_add_pch_target(quill_library_pch
        <algorithm> <array> <atomic> <cmath> <cstdint> <cstdio> <cstring> <functional> <map>
        <memory> <mutex> <optional> <span> <string> <string_view> <vector>)
    set(directories ${PROJECT_SOURCE_DIR})
    while(directories)
        list(POP_FRONT directories directory)
        get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
        list(APPEND directories ${subdirectories})
        get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
        foreach(target IN LISTS targets)
            if(target MATCHES "^quill_(library|test)_pch$")
                continue()
            endif()
            get_target_property(type ${target} TYPE)
            get_target_property(libraries ${target} LINK_LIBRARIES)
            if(type MATCHES "^(STATIC|SHARED|MODULE|OBJECT)_LIBRARY$")
                quill_reuse_pch(${target} quill_library_pch)
            elseif(type STREQUAL "EXECUTABLE" AND libraries MATCHES "GTest::")
                quill_reuse_pch(${target} quill_test_pch)
            endif()
        endforeach()
    endwhile()
endfunction()

function(quill_add_test label)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;SHARDS" ${ARGN})
    set(exe ${label}_tests)
    add_executable(${exe} ${ARG_SOURCES})
    quill_warnings(${exe})
    target_link_libraries(${exe} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
    quill_register_test(${exe} LABEL ${label} NAMESPACE ${label} SHARDS ${ARG_SHARDS})
endfunction()

# Registers GoogleTest executable <exe> as the CTest entry <exe>, labelled <label>, its named
# objects in the namespace QUILL_TEST_NAMESPACE_<name>. SHARDS split a program with slow tests
# into several entries that CTest runs in parallel: each <shard> is an entry <exe>_<shard> that
# runs the tests its --gtest_filter patterns select (positive patterns, ":" between them), in a
# namespace of its own, and the entry <exe> runs every other test. So each test runs exactly
# once, and the program is compiled once.
function(quill_register_test exe)
    cmake_parse_arguments(ARG "" "LABEL;NAMESPACE" "SHARDS" ${ARGN})
    set(shards ${ARG_SHARDS})
    set(sharded "")
    while(shards)
        list(POP_FRONT shards shard filter)
        add_test(NAME ${exe}_${shard} COMMAND ${exe} --gtest_filter=${filter})
        # A filter that no longer matches a test (a test renamed) would pass having run nothing.
        set_tests_properties(${exe}_${shard} PROPERTIES LABELS ${ARG_LABEL}
            FAIL_REGULAR_EXPRESSION "Running 0 tests from 0 test suites")
        quill_test_namespace(${exe}_${shard} ${ARG_NAMESPACE}_${shard})
        list(APPEND sharded ${filter})
    endwhile()
    set(rest "")
    if(sharded)
        list(JOIN sharded ":" sharded)
        set(rest --gtest_filter=-${sharded})
    endif()
    add_test(NAME ${exe} COMMAND ${exe} ${rest})
    set_tests_properties(${exe} PROPERTIES LABELS ${ARG_LABEL})
    quill_test_namespace(${exe} ${ARG_NAMESPACE})
endfunction()

# Runs CTest entry <test>, and the programs it starts, with their named objects in the namespace
# QUILL_TEST_NAMESPACE_<name>; the rest of the entry's environment is kept.
function(quill_test_namespace test name)
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT
        "QUILL_NAMESPACE=${QUILL_TEST_NAMESPACE}_${name}")
endfunction()

function(quill_add_bench name)
    if(NOT QUILL_BENCH)
        return()
    endif()
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    quill_warnings(${name})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

function(xmx_append_messages target source)
    get_filename_component(abs ${source} ABSOLUTE)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND xmxc --append $<TARGET_FILE:${target}> ${abs}
        COMMENT "Appending messages ${source} to ${target}"
        VERBATIM)
    # Relink (and so append again) whenever the message source changes.
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${abs})
    add_dependencies(${target} xmxc)
endfunction()

function(xmx_compile_messages target output)
    set(joined_text "")
    foreach(source IN LISTS ARGN)
        get_filename_component(source ${source} ABSOLUTE)
        file(READ ${source} source_text)
        string(APPEND joined_text "${source_text}")
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
    endforeach()
    set(joined ${CMAKE_CURRENT_BINARY_DIR}/${target}.msg)
    file(CONFIGURE OUTPUT ${joined} CONTENT "${joined_text}" @ONLY)
    add_custom_command(OUTPUT ${output}
        COMMAND xmxc ${joined} -o ${output}
        DEPENDS ${joined} xmxc
        COMMENT "Compiling ${output}"
        VERBATIM)
    add_custom_target(${target} ALL DEPENDS ${output})
endfunction()

# Display drivers are shared libraries that the host loads into its own process and that draw
# on the host's windows, so they must use the host's one copy of the platform layer (its
# handle tables and windows), not a copy of their own:
#
#   quill_add_driver(<name> SOURCES ... LIBS ...)  a driver library; its platform calls stay
#                                                  unresolved until a driver host loads it
#   quill_driver_host(<target>)                    a program or test that loads drivers: it
#                                                  links the whole platform layer and exports it
function(quill_add_driver name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} SHARED ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    set_target_properties(${name} PROPERTIES QUILL_DRIVER ON)
    quill_warnings(${name})
endfunction()

# Platform libraries as a usage requirement of a library that drivers link too: a driver's link
# line (its target marked QUILL_DRIVER) leaves them out, every other target links them.
#
#   quill_link_platform(<target> <platform library>...)
function(quill_link_platform target)
    list(JOIN ARGN ";" libraries)
    target_link_libraries(${target} PUBLIC
        "$<$<NOT:$<BOOL:$<TARGET_PROPERTY:QUILL_DRIVER>>>:${libraries}>")
endfunction()

function(quill_driver_host target)
    target_link_libraries(${target} PRIVATE platform_ui platform_draw platform)
    target_link_options(${target} PRIVATE
        "LINKER:--whole-archive" $<TARGET_FILE:platform_ui> $<TARGET_FILE:platform_draw>
        $<TARGET_FILE:platform>
        "LINKER:--no-whole-archive")
    set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
endfunction()

# A libFuzzer target; `make fuzz` builds every one with clang and runs each for a given time.
function(quill_add_fuzzer name)
    if(NOT QUILL_FUZZ)
        return()
    endif()
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    quill_warnings(${name})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
    set_property(GLOBAL APPEND PROPERTY QUILL_FUZZERS ${name})
endfunction()
