// The match record of an erasing drawable.
#include "dldriver/dl_drawable.h"

DL_Match_Record DL_Match_Record_For(const DL_Drawable& erasing) {
    DL_Match_Record record{};
    record.erasing = &erasing;
    record.cursor = erasing.points();
    record.end = erasing.points() + erasing.count();
    record.count = erasing.count();
    record.kind = erasing.kind();
    erasing.get_extent(record.extent);
    return record;
}
