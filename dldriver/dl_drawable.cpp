// The match record of an erasing drawable.
#include "dldriver/dl_drawable.h"

DL_Match_Record DL_Match_Record_For(const DL_Drawable& erasing) {
    DL_Match_Record record{};
    record.erasing = &erasing;
    record.cursor = erasing.points();
    // Polylines and polygons erase along their points; the other kinds by their first point
    // (a text's count is its characters).
    const bool along = erasing.kind() == DL_KIND_POLYLINE || erasing.kind() == DL_KIND_POLYGON;
    record.end = erasing.points() + (along ? erasing.count() : 1);
    record.count = erasing.count();
    record.kind = erasing.kind();
    erasing.get_extent(record.extent);
    return record;
}
