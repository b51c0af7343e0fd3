# The GDI device module and its fonts (library graphics_gdi, so the core links no libpng), with
# the font engine base that every font engine builds on.
target_sources(graphics PRIVATE font_engine.cpp)

add_library(graphics_gdi STATIC
    gdi_device.cpp
    gdi_drawing.cpp
    gdi_font_engine.cpp
    gdi_frame_buffers.cpp
)
target_link_libraries(graphics_gdi PUBLIC graphics platform_draw)
quill_warnings(graphics_gdi)

target_sources(graphics_tests PRIVATE tests/font_engine_test.cpp)

# The GDI device's tests run in a program of their own: it exports the drawing services, which
# the WinG stand-in it loads resolves against.
add_executable(graphics_gdi_tests
    tests/gdi_device_test.cpp
    tests/gdi_drawing_test.cpp
    tests/gdi_fixture.cpp
    tests/gdi_font_engine_test.cpp
    tests/png_file.cpp
    tests/test_scene.cpp
)
quill_warnings(graphics_gdi_tests)
target_link_libraries(graphics_gdi_tests PRIVATE graphics_gdi
    PNG::PNG GTest::gtest GTest::gtest_main)
set_target_properties(graphics_gdi_tests PROPERTIES ENABLE_EXPORTS ON)
add_dependencies(graphics_gdi_tests platform_wing_stand_in platform_wing_stand_in_incomplete)
target_compile_definitions(graphics_gdi_tests PRIVATE
    GDI_SCENE_OUTPUT_DIR="${CMAKE_CURRENT_BINARY_DIR}"
    GRAPHICS_WING_STAND_IN="$<TARGET_FILE:platform_wing_stand_in>"
    GRAPHICS_WING_STAND_IN_INCOMPLETE="$<TARGET_FILE:platform_wing_stand_in_incomplete>")
add_test(NAME graphics_gdi_tests COMMAND graphics_gdi_tests)
set_tests_properties(graphics_gdi_tests PROPERTIES LABELS graphics
    ENVIRONMENT "QUILL_NAMESPACE=${QUILL_TEST_NAMESPACE}-graphics-gdi")
