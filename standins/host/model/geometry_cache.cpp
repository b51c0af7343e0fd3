// The host's geometry cache writer: the facets of the selected entities as the layout of
// geometry_cache.h gives them. Records are made in memory and written in one go.
#include "standins/host/model/geometry_cache.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <unordered_set>

#include "platform/endian.h"
#include "platform/file.h"
#include "platform/process.h"
#include "standins/host/model/extents.h"
#include "standins/host/model/frame.h"

namespace quillhost::model {
namespace {

// References nested deeper than this are taken to be a cycle of blocks and are left out.
constexpr int kMaxCacheDepth = 64;
constexpr int kHeaderSize = 28;
constexpr int kSecondHeaderSize = 32;
constexpr int kRecordHeaderSize = 32;

// These numbers are written into the file as the entity type, so changing one changes the format.
enum CacheEntityType : std::int16_t {
    kType3dFace = 1,
    kTypeSolid = 2,
    kTypeTrace = 3,
    kTypeInsert = 7,
    kTypePolygonMesh = 12,
    kTypePolyfaceMesh = 13,
};

// One facet; its indices count from 0 into the vertices of the mesh that holds it.
struct CacheFace {
    std::uint16_t flags = 0;
    std::int16_t colour = 0;
    std::vector<std::int32_t> indices;
};

// The facets of one entity, with the vertices already in world coordinates by the time the mesh is
// written.
struct CacheMesh {
    std::int16_t type = 0;
    std::vector<Point> vertices;
    std::vector<CacheFace> faces;
};

// Appends values to a byte buffer in little-endian order, without padding. The integer writers
// take wider types than they store and keep the low bits, so callers can pass counts, ids and
// signed indices alike.
class ByteWriter {
  public:
    void u8(int value) { bytes_.push_back(static_cast<std::uint8_t>(value)); }
    void u16(int value) {
        std::uint8_t b[2];
        platform::store_le16(b, static_cast<std::uint16_t>(value));
        bytes_.insert(bytes_.end(), b, b + 2);
    }
    void u32(std::int64_t value) {
        std::uint8_t b[4];
        platform::store_le32(b, static_cast<std::uint32_t>(value));
        bytes_.insert(bytes_.end(), b, b + 4);
    }
    void real(double value) {
        std::uint8_t b[8];
        platform::store_le64(b, std::bit_cast<std::uint64_t>(value));
        bytes_.insert(bytes_.end(), b, b + 8);
    }
    void zeros(int count) { bytes_.insert(bytes_.end(), static_cast<std::size_t>(count), 0); }
    // Writable, so that the layer names can be appended in bulk.
    std::vector<std::uint8_t>& bytes() { return bytes_; }

  private:
    std::vector<std::uint8_t> bytes_;
};

// The colour index of an entity: group 62, or 256 (by layer) without one.
std::int16_t colour_of(const GroupList& data) {
    const Group* colour = find_group(data, 62);
    return static_cast<std::int16_t>(colour ? colour->integer() : 256);
}

// Newell's normal of a face, unit length; zero for a degenerate face.
Point face_normal(const CacheMesh& mesh, const CacheFace& face) {
    Point sum{0, 0, 0};
    const std::size_t count = face.indices.size();
    // Summing over all edges works for any number of corners, for faces that are not quite flat
    // and where neighbouring corners lie on one line. The square (0,0,0), (1,0,0), (1,1,0),
    // (0,1,0) sums to (0,0,2), twice its area along the normal, so the normal is (0,0,1).
    for (std::size_t i = 0; i < count; ++i) {
        const Point& a = mesh.vertices[static_cast<std::size_t>(face.indices[i])];
        const Point& b = mesh.vertices[static_cast<std::size_t>(face.indices[(i + 1) % count])];
        sum[0] += (a[1] - b[1]) * (a[2] + b[2]);
        sum[1] += (a[2] - b[2]) * (a[0] + b[0]);
        sum[2] += (a[0] - b[0]) * (a[1] + b[1]);
    }
    return length(sum) < 1e-12 ? Point{0, 0, 0} : normalized(sum);
}

// Every face adds a unit normal, so a large face weighs no more than a small one at a shared
// vertex. The result runs parallel to mesh.vertices.
std::vector<Point> vertex_normals(const CacheMesh& mesh) {
    std::vector<Point> normals(mesh.vertices.size(), Point{0, 0, 0});
    for (const CacheFace& face : mesh.faces) {
        const Point normal = face_normal(mesh, face);
        std::vector<std::int32_t> seen;
        for (std::int32_t index : face.indices) {
            // A face that names a vertex twice, such as a triangle given as four corners, must add
            // its normal there only once.
            if (std::find(seen.begin(), seen.end(), index) != seen.end()) continue;
            seen.push_back(index);
            normals[static_cast<std::size_t>(index)] =
                add(normals[static_cast<std::size_t>(index)], normal);
        }
    }
    // Normals that cancel out, as between two faces back to back, also end up under the limit and
    // take (0,0,1).
    for (Point& normal : normals) {
        // A vertex of no usable face still gets a unit normal.
        normal = length(normal) < 1e-12 ? Point{0, 0, 1} : normalized(normal);
    }
    return normals;
}

// The arguments run colour, flags, while the members of CacheFace run flags, colour; this function
// does the reordering.
CacheFace face_of(std::int16_t colour, std::uint16_t flags, std::vector<std::int32_t> indices) {
    return {flags, colour, std::move(indices)};
}

// A 3DFACE: three corners when the fourth repeats the third.
CacheMesh face_mesh(const Entity& entity, const Frame& placement) {
    CacheMesh mesh{kType3dFace, {}, {}};
    for (int code = 10; code <= 13; ++code) {
        const Point corner = placement.to_world(group_point(entity.data, code), false);
        // Exact comparison works because equal corners go through the same arithmetic in to_world
        // and come out equal. The test on the code comes first, so there are already three
        // vertices when back() is read.
        if (code == 13 && corner == mesh.vertices.back()) break;
        mesh.vertices.push_back(corner);
    }
    std::vector<std::int32_t> indices(mesh.vertices.size());
    // The corners are already in drawing order, so the face is simply 0, 1, 2 and, for four
    // corners, 3.
    for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<std::int32_t>(i);
    const Group* flags = find_group(entity.data, 70);
    mesh.faces.push_back(face_of(colour_of(entity.data),
                                 static_cast<std::uint16_t>(flags ? flags->integer() : 0),
                                 std::move(indices)));
    return mesh;
}

// A SOLID or TRACE in its extrusion's system: its quadrilateral, or with a thickness the box.
CacheMesh solid_mesh(const Entity& entity, const Frame& placement, std::int16_t type) {
    CacheMesh mesh{type, {}, {}};
    const Group* normal = find_group(entity.data, 210);
    // Without group 210 the extrusion is (0,0,1), for which from_normal gives the world axes and
    // the corners stay as stored.
    const Frame system = Frame::from_normal(normal ? normal->point() : Point{0, 0, 1});
    const double thickness = group_real(entity.data, 39);
    // The stored corners zigzag across the shape; taking 13 before 12 walks round its edge. In
    // stored order the outline would cross itself.
    const int outline[4] = {10, 11, 13, 12};
    for (int code : outline) {
        // Two steps: from the entity's own system to the coordinates of the list that holds it,
        // then through the placement to the world.
        mesh.vertices.push_back(placement.to_world(system.to_world(group_point(entity.data, code), false), false));
    }
    const std::int16_t colour = colour_of(entity.data);
    if (thickness == 0.0) {
        mesh.faces.push_back(face_of(colour, 0, {0, 1, 2, 3}));
        return mesh;
    }
    // The thickness is added before the change of system, so it runs along the extrusion and not
    // along world Z. Keeping the same corner order puts the vertex above number i at i + 4, which
    // the faces below rely on.
    for (int code : outline) {
        Point top = group_point(entity.data, code);
        top[2] += thickness;
        mesh.vertices.push_back(placement.to_world(system.to_world(top, false), false));
    }
    // Bottom and top facing away from each other, then the four sides.
    mesh.faces.push_back(face_of(colour, 0, {3, 2, 1, 0}));
    mesh.faces.push_back(face_of(colour, 0, {4, 5, 6, 7}));
    // Side i joins corner i to the next and to the two above them; the last one is {3, 0, 4, 7}.
    // With corners running counterclockwise about the extrusion and a positive thickness, the
    // sides wind outwards like the two ends.
    for (std::int32_t i = 0; i < 4; ++i) {
        const std::int32_t j = (i + 1) % 4;
        mesh.faces.push_back(face_of(colour, 0, {i, j, j + 4, i + 4}));
    }
    return mesh;
}

// A POLYLINE mesh from its VERTEX entities: a polyface mesh (flag 64) with its position
// vertices (flag 128 and 64) and face records (flag 128, indices 71-74 from 1, negative for a
// hidden edge), or a polygon mesh (flag 16) of M by N vertices, closed in M (flag 1) or N (32).
std::optional<CacheMesh> polyline_mesh(const Entity& head, const std::vector<const Entity*>& parts,
                                       const Frame& placement) {
    const Group* flag_group = find_group(head.data, 70);
    const int flags = flag_group ? flag_group->integer() : 0;
    const std::int16_t colour = colour_of(head.data);
    if (flags & 64) {
        CacheMesh mesh{kTypePolyfaceMesh, {}, {}};
        for (const Entity* vertex : parts) {
            const Group* vertex_flags = find_group(vertex->data, 70);
            const int bits = vertex_flags ? vertex_flags->integer() : 0;
            // Both kinds of record carry bit 128; only bit 64 tells a position from a face, so
            // this test has to come first.
            if ((bits & 128) && (bits & 64)) {
                mesh.vertices.push_back(placement.to_world(group_point(vertex->data, 10), false));
            } else if (bits & 128) {
                std::vector<std::int32_t> indices;
                for (int code = 71; code <= 74; ++code) {
                    const Group* index = find_group(vertex->data, code);
                    // The list ends at the first missing or zero index, which is how a triangle
                    // leaves out its fourth corner.
                    if (!index || index->integer() == 0) break;
                    // Index -3 becomes 2: the sign marks only the hidden edge and is dropped, and
                    // the cache counts from 0.
                    indices.push_back(std::abs(index->integer()) - 1);
                }
                const Group* own = find_group(vertex->data, 62);
                mesh.faces.push_back(face_of(own ? static_cast<std::int16_t>(own->integer()) : colour,
                                             0, std::move(indices)));
            }
        }
        // Checked only after the loop, when the number of vertices is final. A face pointing past
        // the end is dropped whole, since face_normal looks up its vertices without a check of its
        // own.
        const auto bad = [&](const CacheFace& face) {
            return std::any_of(face.indices.begin(), face.indices.end(), [&](std::int32_t i) {
                return i >= static_cast<std::int32_t>(mesh.vertices.size());
            });
        };
        mesh.faces.erase(std::remove_if(mesh.faces.begin(), mesh.faces.end(), bad), mesh.faces.end());
        return mesh;
    }
    // Ordinary polylines have no facets; with no mesh returned, add_entity writes no record for
    // them.
    if (!(flags & 16)) return std::nullopt;
    const Group* m_group = find_group(head.data, 71);
    const Group* n_group = find_group(head.data, 72);
    const int m = m_group ? m_group->integer() : 0;
    const int n = n_group ? n_group->integer() : 0;
    // The small sizes are refused first, which also keeps negative counts out of the unsigned
    // product. The comparison with parts keeps the loop below from reading past the vertices
    // present.
    if (m < 2 || n < 2 || static_cast<std::size_t>(m) * static_cast<std::size_t>(n) > parts.size()) {
        return std::nullopt;
    }
    CacheMesh mesh{kTypePolygonMesh, {}, {}};
    for (int i = 0; i < m * n; ++i) {
        // Vertices are stored row by row, so the one at row i and column j has index i * n + j.
        // Any parts beyond m * n are ignored.
        mesh.vertices.push_back(placement.to_world(group_point(parts[static_cast<std::size_t>(i)]->data, 10), false));
    }
    // An open direction has one strip fewer than it has vertices; a closed one gains the strip
    // back to the start. A 3 by 4 mesh has 2 x 3 = 6 faces when open and 2 x 4 = 8 when closed in
    // N.
    const int rows = (flags & 1) ? m : m - 1;
    const int columns = (flags & 32) ? n : n - 1;
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j) {
            // The remainder matters only for the closing strip: with n = 4, row 0 and column 3
            // give the face {3, 0, 4, 7}.
            const int i1 = (i + 1) % m;
            const int j1 = (j + 1) % n;
            mesh.faces.push_back(face_of(colour, 0, {i * n + j, i * n + j1, i1 * n + j1, i1 * n + j}));
        }
    }
    return mesh;
}

// Collects the records of one cache file in memory, together with the totals and layer names they
// use. The file header needs those totals, so write() comes after all add_list calls.
class CacheBuilder {
  public:
    CacheBuilder(const Drawing& drawing, bool normals) : drawing_(drawing), normals_(normals) {}

    // The entities of `list` from `names` (all of them when `names` is null), placed by
    // `placement` (block to world).
    void add_list(const std::vector<EntityRef>& list, const std::unordered_set<std::uint32_t>* names,
                  const Frame& placement, int depth) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            const Entity* entity = drawing_.entity(list[i]);
            // Sub-entities are passed over here because their head reaches them through
            // parts_after.
            if (!entity || entity->erased || is_sub_entity(entity->type())) continue;
            if (names && !names->contains(list[i].id)) continue;
            add_entity(*entity, parts_after(list, i), placement, depth);
        }
    }

    bool write(const std::string& path) {
        ByteWriter file;
        file.u8('G');
        file.u8(0);
        file.u16(1);
        file.u16(0);
        file.u16(0);
        file.u32(records_);
        file.u32(objects_);
        file.u32(static_cast<std::int64_t>(layers_.size()));
        // The fields so far take 20 bytes: 8 for the marker, version and zeros, and 12 for the
        // three counts.
        file.zeros(kHeaderSize - 20);
        file.zeros(kSecondHeaderSize);
        for (const std::string& layer : layers_) {
            file.u8('L');
            file.u16(static_cast<int>(layer.size()));
            file.bytes().insert(file.bytes().end(), layer.begin(), layer.end());
            file.u8(0);
        }
        // Replaces what is at the path, so the empty file made by new_geometry_cache_path can be
        // passed in.
        auto out = platform::File::open(path, platform::FileAccess::kReadWrite,
                                        platform::Disposition::kCreateAlways);
        // The header and string table must come before the records, though they are made last;
        // hence the two buffers. A failed open or write gives false.
        return out && out->write(file.bytes().data(), file.bytes().size()) &&
               out->write(body_.bytes().data(), body_.bytes().size());
    }

  private:
    // The VERTEX and ATTRIB entities after `list[index]`, up to its SEQEND.
    std::vector<const Entity*> parts_after(const std::vector<EntityRef>& list, std::size_t index) {
        // An entity that takes no parts is followed at once by another main entity, which ends the
        // loop with an empty result.
        std::vector<const Entity*> parts;
        for (std::size_t i = index + 1; i < list.size(); ++i) {
            const Entity* part = drawing_.entity(list[i]);
            if (!part || !is_sub_entity(part->type()) || part->type() == "SEQEND") break;
            parts.push_back(part);
        }
        return parts;
    }

    // Turns one entity into records. Faceted types build a mesh that add_mesh writes, while an
    // INSERT writes its own records and leaves the mesh unset; other types add nothing.
    void add_entity(const Entity& entity, const std::vector<const Entity*>& parts,
                    const Frame& placement, int depth) {
        const std::string type = entity.type();
        std::optional<CacheMesh> mesh;
        if (type == "3DFACE") {
            mesh = face_mesh(entity, placement);
        } else if (type == "SOLID" || type == "TRACE") {
            mesh = solid_mesh(entity, placement, type == "SOLID" ? kTypeSolid : kTypeTrace);
        } else if (type == "POLYLINE") {
            mesh = polyline_mesh(entity, parts, placement);
        } else if (type == "INSERT" && depth < kMaxCacheDepth) {
            add_insert(entity, placement, depth);
        }
        // A mesh left without faces writes nothing and is not counted.
        if (mesh && !mesh->faces.empty()) add_mesh(entity, *mesh);
    }

    // Writes 'U', then the records of the block's members, then 'O', so nested inserts form
    // matched pairs like brackets. It calls add_list, which comes back here for inserts inside the
    // block, one level deeper each time.
    void add_insert(const Entity& insert, const Frame& outer, int depth) {
        const Frame own = insert_frame(drawing_, insert);
        // Chains the two placements, so members need a single step to the world. The origin is a
        // point and moves with the outer frame; the axes are directions and must not, and they
        // keep their lengths, which is where the scales are carried.
        const Frame placement{outer.to_world(own.origin, false), outer.to_world(own.x, true),
                              outer.to_world(own.y, true), outer.to_world(own.z, true)};
        // 'U' and 'O' count as records but not as objects: an insert of a block with one 3DFACE
        // adds 3 records and 1 object.
        record_header('U', kCacheFlagMatrix, kTypeInsert, insert, 0, 0);
        body_.u8(0);
        body_.u16(0);
        const Point* axes[3] = {&placement.x, &placement.y, &placement.z};
        // The axes are the columns of the matrix, so each row takes one component of all three and
        // then that of the origin. An unscaled, unrotated insert at (5,6,7) has the first row 1,
        // 0, 0, 5.
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column) body_.real((*axes[column])[row]);
            body_.real(placement.origin[row]);
        }
        for (double last : {0.0, 0.0, 0.0, 1.0}) body_.real(last);
        // No name filter here: the selection names main-list entities, and a chosen insert brings
        // in its whole block.
        add_list(drawing_.block_members(group_text(insert.data, 2)), nullptr, placement, depth + 1);
        // Written even if the block gave no records, so that every 'U' has its 'O'.
        record_header('O', 0, kTypeInsert, insert, 0, 0);
    }

    void add_mesh(const Entity& entity, const CacheMesh& mesh) {
        ++objects_;
        record_header('E', normals_ ? kCacheFlagNormals : 0, mesh.type, entity,
                      static_cast<std::int64_t>(mesh.faces.size()),
                      static_cast<std::int64_t>(mesh.vertices.size()));
        body_.u8('V');
        // Worked out once for the whole mesh, because each vertex normal depends on all the faces
        // around it.
        const std::vector<Point> normals = normals_ ? vertex_normals(mesh) : std::vector<Point>{};
        for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
            for (double value : mesh.vertices[i]) body_.real(value);
            if (normals_) {
                for (double value : normals[i]) body_.real(value);
            }
        }
        for (const CacheFace& face : mesh.faces) {
            body_.u8('P');
            body_.u8(0);
            body_.u16(face.flags);
            // Going through the unsigned type keeps the 16 bits of a negative colour unchanged.
            body_.u16(static_cast<std::uint16_t>(face.colour));
            body_.u16(static_cast<int>(face.indices.size()));
            for (std::int32_t index : face.indices) {
                body_.u8('X');
                // Pads the marker to four bytes, so each item takes eight with its index.
                body_.zeros(3);
                body_.u32(index);
            }
        }
    }

    // Writes the 32 bytes that start each record and counts it. The fields must keep this order
    // and these widths, as a reader finds them by offset.
    void record_header(char kind, int flags, std::int16_t type, const Entity& entity,
                       std::int64_t faces, std::int64_t vertices) {
        ++records_;
        body_.u8(kind);
        body_.u8(0);
        body_.u16(flags);
        body_.u16(static_cast<std::uint16_t>(type));
        body_.u16(0);
        body_.u32(entity.name.id);
        body_.u32(0);
        body_.u32(faces);
        body_.u32(vertices);
        body_.u16(static_cast<std::uint16_t>(colour_of(entity.data)));
        body_.u16(0);
        // An entity without group 8 is on layer "0". Asking for the number also enters a new layer
        // in the string table.
        body_.u32(layer_number(group_text(entity.data, 8, "0")));
    }

    // Layers are numbered from 0 in order of first use, and the number is the position in layers_,
    // the order in which write() puts out the names. With "0" and then "WALLS" the numbers are 0
    // and 1, and a later "0" gets 0 again.
    std::int64_t layer_number(const std::string& layer) {
        const auto found = layer_numbers_.find(layer);
        if (found != layer_numbers_.end()) return found->second;
        layers_.push_back(layer);
        return layer_numbers_[layer] = static_cast<std::int64_t>(layers_.size() - 1);
    }

    // Held by reference, so the drawing must outlive the builder.
    const Drawing& drawing_;
    bool normals_;
    ByteWriter body_;
    std::int64_t records_ = 0;
    std::int64_t objects_ = 0;
    std::vector<std::string> layers_;
    std::map<std::string, std::int64_t> layer_numbers_;
};

}  // namespace

std::string new_geometry_cache_path() {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error) return {};
    // Kept between calls, so each attempt in this process tries a new number, and the process id
    // sets its names apart from those of other running processes.
    static std::uint32_t next = 0;
    const std::string prefix = "qmrk" + std::to_string(platform::current_process_id()) + "_";
    // The limit ends the search when no file can be made at all, as in a folder without write
    // permission.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const std::string path = (folder / (prefix + std::to_string(next++) + ".qfc")).string();
        // Creating the file, rather than testing whether the name is free, claims it in one step;
        // if it exists, the next number is tried.
        auto file = platform::File::open(path, platform::FileAccess::kReadWrite,
                                         platform::Disposition::kCreateNew);
        if (file) return path;
    }
    return {};
}

bool write_geometry_cache(const Drawing& drawing, const std::vector<EntityRef>& entities,
                          bool vertex_normals, const std::string& path) {
    std::unordered_set<std::uint32_t> names;
    // As a set, the names only filter the main list: records follow the drawing's order, not that
    // of the selection, and an entity named twice is written once.
    for (EntityRef entity : entities) names.insert(entity.id);
    CacheBuilder builder(drawing, vertex_normals);
    builder.add_list(drawing.main_list(), &names, Frame::world(), 0);
    return builder.write(path);
}

}  // namespace quillhost::model
