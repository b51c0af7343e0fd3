# Spans and clipping, polygons, device-coordinate polylines, dots and markers, standard primitives.
