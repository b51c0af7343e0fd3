// The Material record in extended data (application "LUC_MATERIAL"): -3, 1001, then the group
// of the name, version and description texts, a reserved group, the body, the shading options
// and the eight property reals.
#include "render/data/xdata_records.h"

namespace {

constexpr const char* kMaterialApplication = "LUC_MATERIAL";

}  // namespace

int xd_read_material(const QelItem* list, Material* material) {
    const QelItem* start = xd_find(1001, kMaterialApplication, list);
    if (start == nullptr || material == nullptr) return 3;
    XdReader reader(start);
    reader.group([&] {
        reader.text(material->name);
        reader.text(material->version);
        reader.text(material->description);
        reader.group([] {});  // reserved: whatever group stands there
        xd_record::body(reader, *material);
        xd_record::options(reader, material->options);
        // Records without a version keep their property reals.
        if (material->version != nullptr) {
            xd_record::properties(reader, *material);
            mat_set_version(material);
        }
    });
    return reader.failed() ? 3 : 1;
}

QelItem* xd_write_material(const Material* material) {
    if (material == nullptr) return nullptr;
    auto& source = const_cast<Material&>(*material);  // the writer only reads it
    XdWriter writer;
    writer.add(xd_list_head(kMaterialApplication, 5));
    writer.group([&] {
        writer.text(source.name);
        writer.text(source.version);
        writer.text(source.description);
        writer.absent();
        xd_record::body(writer, source);
        xd_record::options(writer, source.options);
        xd_record::properties(writer, source);
    });
    return writer.release();
}
