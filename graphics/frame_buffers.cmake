# Remap layer, frame buffers and images, built-in renderer module.
target_sources(graphics PRIVATE
    buffer_renderer.cpp
    buffer_renderer_routines.cpp
    frame_buffer.cpp
    image_conversion.cpp
    remap.cpp
)
target_sources(graphics_tests PRIVATE
    tests/image_capture.cpp
    tests/buffer_renderer_test.cpp
    tests/frame_buffer_test.cpp
    tests/image_conversion_test.cpp
    tests/png_file.cpp
    tests/remap_test.cpp
    tests/test_scene.cpp
    tests/test_scene_test.cpp
)

# The test scene's picture: written under the build tree, compared with the golden one.
find_package(PNG REQUIRED)
target_link_libraries(graphics_tests PRIVATE PNG::PNG)
target_compile_definitions(graphics_tests PRIVATE
    TEST_SCENE_OUTPUT="${CMAKE_CURRENT_BINARY_DIR}/test_scene.png"
    TEST_SCENE_GOLDEN="${CMAKE_CURRENT_SOURCE_DIR}/tests/data/test_scene.png"
)
