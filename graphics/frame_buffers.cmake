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
    tests/remap_test.cpp
)
