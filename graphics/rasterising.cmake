# Spans and clipping, polygons, device-coordinate polylines, dots and markers, standard primitives.
target_sources(graphics PRIVATE
    clipped_polylines.cpp
    clipped_triangles.cpp
    clipping.cpp
    dc_figures.cpp
    dc_markers.cpp
    dc_polygons.cpp
    dc_polylines.cpp
    span_lines.cpp
    spans.cpp
    standard_primitives.cpp
    standard_routines.cpp
    wide_lines.cpp
)
target_sources(graphics_tests PRIVATE
    tests/canvas_device.cpp
    tests/figures_test.cpp
    tests/polygons_test.cpp
    tests/polylines_test.cpp
    tests/primitives_test.cpp
    tests/spans_test.cpp
)
quill_add_bench(graphics_span_bench SOURCES bench/span_fill_bench.cpp LIBS graphics)
