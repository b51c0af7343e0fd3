// The image file options kept in the drawing: the values of the "RFile Opt" record (all
// shorts) from item 5 on, in this order.
//
//   5 format, 6 width, 7 height, 8 aspect x 10000, 9 a value carried as stored, 10 render depth,
//   11 file depth, 12 grey flag, 13 PNM variant, 14 a value carried as stored, 15 compression,
//   16 layout flag, 17 numeric option, 18 PostScript scale
#include "render/data/render_records.h"
#include "render/frame/rnd.h"
#include "render/output/file_output.h"

namespace {
constexpr int kFormatItem = kRecordValueItem;
constexpr int kStoredItem = kRecordValueItem + 4;
constexpr int kItemCount = 14;

// The option fields item by item (item 9 is not one of them).
template <typename Visit>
void each_field(ImageFileOptions& o, Visit visit) {
    std::int32_t format = o.format, pnm = o.pnm_variant, stored16 = o.stored16,
                 compression = o.compression, layout = o.layout, numeric = o.numeric,
                 scale = o.ps_scale;
    std::int32_t* fields[kItemCount] = {
        &format, &o.width, &o.height, &o.aspect,    nullptr, &o.render_depth, &o.file_depth,
        &o.grey, &pnm,     &stored16, &compression, &layout, &numeric,        &scale};
    for (int i = 0; i < kItemCount; ++i) {
        if (fields[i] != nullptr) visit(kFormatItem + i, *fields[i]);
    }
    o.format = static_cast<std::int16_t>(format);
    o.pnm_variant = static_cast<std::int16_t>(pnm);
    o.stored16 = static_cast<std::int16_t>(stored16);
    o.compression = static_cast<std::int16_t>(compression);
    o.layout = static_cast<std::int16_t>(layout);
    o.numeric = static_cast<std::int16_t>(numeric);
    o.ps_scale = static_cast<std::int16_t>(scale);
}
}  // namespace

void fout_load_options(const QelItem* list) {
    ImageFileOptions& options = image_file_options();
    QelItem* items = const_cast<QelItem*>(list);
    each_field(options, [items](int item, std::int32_t& field) {
        PrefValue value;
        if (xd_item_rw(items, item, &value, false) == RTNORM && value.code == 1070)
            field = value.int16;
    });
    PrefValue stored;
    if (xd_item_rw(items, kStoredItem, &stored, false) == RTNORM && stored.code == 1070) {
        options.stored = stored.int16;
    }
    options.name[0] = '\0';
    options.tag = kImageFileOptionsTag;
}

int fout_save_options() {
    HostName entity[2] = {}, set[2] = {};
    const int status = rrec_select(kRecordFileOptions, entity, set);
    if (set[0] != 0) qel_ssrelease(set);
    if (status != RTNORM) return RV_NIL;
    QelItem* list = qel_entgetx(entity, rnd_app_names());
    if (list == nullptr) return RV_NIL;
    bool written = true;
    each_field(image_file_options(), [list, &written](int item, std::int32_t& field) {
        const QelItem* stored = rrec_item(list, item);
        PrefValue value = pref_short_value(field);
        written = written && stored != nullptr && stored->type == 1070 &&
                  xd_item_rw(list, item, &value, true) == RTNORM;
    });
    written = written && qel_entmod(list) == RTNORM;
    qel_freelist(list);
    return written ? RTNORM : RV_NIL;
}
