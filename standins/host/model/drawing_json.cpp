// Reading and writing drawings as JSON (nlohmann::json).
#include "standins/host/model/drawing_json.h"

#include <map>
#include <optional>
#include <nlohmann/json.hpp>

#include <stdexcept>
#include "platform/case_blind.h"

namespace quillhost::model {
namespace {

using json = nlohmann::ordered_json;

// Raised for JSON that parses but breaks the drawing format. It is a type apart from
// json::exception, so read_drawing catches both and turns either one into the error text.
struct DrawingError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// ---- Writing

json point_json(const Point& p) {
    return json::array({p[0], p[1], p[2]});
}

// Tries the alternatives of the variant in turn, and writes null for a value that holds none of
// them. The shape written for an entity name matters on the way back: Reader::group tells a table
// record from an entity by whether the object has a "table" key.
json value_json(const HostModel& model, const GroupValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    if (const auto* point = std::get_if<Point>(&value)) return point_json(*point);
    if (const auto* real = std::get_if<double>(&value)) return *real;
    if (const auto* integer = std::get_if<std::int32_t>(&value)) return *integer;
    if (const auto* name = std::get_if<EntityRef>(&value)) {
        // A symbol table record is named by its table and name, an entity by its handle.
        if (const TableRecord* record = model.tables().find(*name)) {
            // Group 0 of a record holds its table's name, so data[0] needs a record whose group
            // list is not empty.
            return json{{"table", record->data[0].text()}, {"name", record->record_name()}};
        }
        const Entity* entity = model.drawing().entity(*name);
        return json{{"handle", entity ? entity->handle : std::string()}};
    }
    return nullptr;
}

// Binary groups (1004, 310-319) hold bytes, which JSON texts cannot carry: they are written as
// {"bytes": hexadecimal digits}.
bool is_binary_group(int code) {
    return code == 1004 || (code >= 310 && code <= 319);
}

json bytes_json(const std::string& bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    // Unsigned, because a plain char may be signed: 0xAF would then be -81 and the shift would
    // give a negative index. As unsigned, 0xAF >> 4 is 10 and 0xAF & 15 is 15, which gives "AF".
    for (unsigned char byte : bytes) {
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 15];
    }
    return json{{"bytes", hex}};
}

std::optional<std::string> bytes_of(const std::string& hex) {
    // Checked before any conversion, so that std::stoi below sees exactly two hexadecimal digits
    // each time and cannot throw. "4" and "4G" give no value, while an empty text gives empty
    // bytes.
    if (hex.size() % 2 != 0 || hex.find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos) {
        return std::nullopt;
    }
    std::string bytes;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    return bytes;
}

json groups_json(const HostModel& model, const GroupList& groups) {
    // Starts as an array, not as null, so that an empty list is written as [] and passes the
    // is_array test of Reader::groups.
    json out = json::array();
    for (const Group& group : groups) {
        const auto* bytes = std::get_if<std::string>(&group.value);
        // The braces make a two-element array because the first element is a number;
        // nlohmann::json makes an object only of pairs that begin with a string. A binary code
        // whose value is not a string goes through value_json like the others.
        out.push_back({group.code, is_binary_group(group.code) && bytes
                                       ? bytes_json(*bytes)
                                       : value_json(model, group.value)});
    }
    return out;
}

json entity_json(const HostModel& model, const Entity& entity) {
    json out{{"handle", entity.handle},
             {"erased", entity.erased},
             {"groups", groups_json(model, entity.data)}};
    // Entities without extended data get no "xdata" key at all, which the reader takes as having
    // none.
    if (!entity.xdata.empty()) {
        json xdata = json::object();
        for (const AppData& app : entity.xdata)
            xdata[app.application] = groups_json(model, app.groups);
        out["xdata"] = std::move(xdata);
    }
    return out;
}

// The document as text: a value that fits in the line is written on it, others are broken
// into one member a line. Groups and points so stay on one line each.
constexpr std::size_t kLineWidth = 100;

// The value on one line with a space after each comma and colon, which dump() does not put in its
// compact form. Arrays and objects recurse; keys go through dump() to be quoted and escaped.
std::string inline_text(const json& value) {
    if (value.is_array()) {
        std::string out = "[";
        for (std::size_t i = 0; i < value.size(); ++i)
            out += (i ? ", " : "") + inline_text(value[i]);
        return out + "]";
    }
    if (value.is_object()) {
        std::string out = "{";
        bool first = true;
        for (const auto& [key, member] : value.items()) {
            out += (first ? "" : ", ") + json(key).dump() + ": " + inline_text(member);
            first = false;
        }
        return out + "}";
    }
    return value.dump();
}

// Appends the value to out, where indent is the column its line starts at. Only indent and the
// value's own text are measured, not a key before it or a comma after it: at indent 4 a text of 96
// characters stays whole and one of 97 is broken up. Scalars and empty containers stay whole at
// any length, as they have no members to break at.
void write_text(const json& value, std::size_t indent, std::string& out) {
    const std::string flat = inline_text(value);
    if (indent + flat.size() <= kLineWidth || !value.is_structured() || value.empty()) {
        out += flat;
        return;
    }
    const std::string inner(indent + 2, ' ');
    out += value.is_array() ? "[\n" : "{\n";
    std::size_t i = 0;
    // For an array, items() yields the index as the key, so the key is written for objects alone.
    for (const auto& [key, member] : value.items()) {
        out += inner;
        if (value.is_object()) out += json(key).dump() + ": ";
        write_text(member, indent + 2, out);
        out += ++i < value.size() ? ",\n" : "\n";
    }
    out += std::string(indent, ' ') + (value.is_array() ? "]" : "}");
}

// ---- Reading

Point read_point(const json& value) {
    // A point of two numbers keeps z at 0 from the initialisation of p: [3, 4] reads as (3, 4, 0).
    if (!value.is_array() || value.size() < 2 || value.size() > 3) {
        throw DrawingError("a point needs two or three numbers");
    }
    Point p{};
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (!value[i].is_number()) throw DrawingError("a point needs two or three numbers");
        p[i] = value[i].get<double>();
    }
    return p;
}

// Reads the groups and entities of one drawing. Entity names refer to handles: the entities are
// restored in file order (blocks first), so the name each handle gets is known before any
// entity is read.
class Reader {
  public:
    // Gives each handle its future name without restoring anything. With an entity count of 0, a
    // block of three entities takes 1 to 3 and the first entity of the main list takes 4. This
    // holds only while read_into restores the entities in this same order, which entity() checks
    // one by one.
    Reader(HostModel& model, const json& blocks, const json& entities) : model_(model) {
        std::uint32_t next = static_cast<std::uint32_t>(model.drawing().entity_count()) + 1;
        // These checks also cover entity(), which reads item["handle"] without a test: on a const
        // json the index operator must not be given a missing key.
        const auto number = [&](const json& item) {
            if (!item.is_object() || !item.contains("handle") || !item["handle"].is_string()) {
                throw DrawingError("an entity needs a handle");
            }
            const std::string handle = item["handle"].get<std::string>();
            if (handle.empty() ||
                handle.find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos) {
                throw DrawingError("handle \"" + handle + "\" is not hexadecimal");
            }
            // The keys go through upper_name here and at each look-up, so a reference may spell a
            // handle in another case. emplace leaves an existing entry alone and reports it, which
            // is how a duplicate is found.
            if (!handles_.emplace(upper_name(handle), EntityRef{next++}).second) {
                throw DrawingError("handle " + handle + " is used twice");
            }
        };
        for (const json& block : blocks) {
            // Once this has passed, read_into can index block["entities"] without testing it
            // again.
            if (!block.is_object() || !block.contains("entities") ||
                !block["entities"].is_array()) {
                throw DrawingError("a block needs a name and entities");
            }
            for (const json& item : block["entities"]) number(item);
        }
        for (const json& item : entities) number(item);
    }

    GroupList groups(const json& list) const {
        if (!list.is_array()) throw DrawingError("groups must be a list");
        GroupList out;
        for (const json& item : list) {
            if (!item.is_array() || item.size() != 2 || !item[0].is_number_integer()) {
                throw DrawingError("a group is [code, value]");
            }
            const int code = item[0].get<int>();
            out.push_back(group(code, item[1]));
        }
        return out;
    }

    // Restores one entity into the named block, or into the main list when the block name is
    // empty. The item must have been numbered by the constructor, and the tables must already be
    // read, since the applications of the extended data are looked up in APPID.
    void entity(const json& item, const std::string& block) {
        if (!item.contains("groups")) throw DrawingError("an entity needs groups");
        Entity entity;
        entity.handle = upper_name(item["handle"].get<std::string>());
        // Either branch yields a temporary, a copy of the member or json(false), and binding it to
        // the reference keeps it alive until the function ends.
        const json& erased = item.contains("erased") ? item["erased"] : json(false);
        if (!erased.is_boolean()) throw DrawingError("\"erased\" is true or false");
        entity.erased = erased.get<bool>();
        entity.data = groups(item["groups"]);
        // The empty test comes first because front() on an empty list is undefined.
        if (entity.data.empty() || entity.data.front().code != 0) {
            throw DrawingError("entity " + entity.handle + " has no type");
        }
        if (item.contains("xdata")) {
            if (!item["xdata"].is_object()) throw DrawingError("xdata is an object");
            for (const auto& [application, groups_of] : item["xdata"].items()) {
                if (!model_.tables().find("APPID", application)) {
                    throw DrawingError("application " + application + " is not registered");
                }
                entity.xdata.push_back({upper_name(application), groups(groups_of)});
            }
        }
        // Looked up before the move below takes the entity's contents. The name that restore
        // returns must match, because groups read earlier may already refer to this entity by the
        // expected number.
        const EntityRef expected = handles_.at(entity.handle);
        if (model_.drawing().restore(std::move(entity), block) != expected) {
            throw DrawingError("entities out of order");
        }
    }

  private:
    // Groups that hold names are settled first, from a table record or a handle. For the others
    // the JSON type chooses how the value is read, and make_group then decides whether it suits
    // the code.
    Group group(int code, const json& value) const {
        const std::string bad = "bad value of group " + std::to_string(code);
        Group out;
        out.code = code;
        if (group_kind(code) == GroupKind::kName && value.is_object() && value.contains("table")) {
            const json& table = value["table"];
            // A missing name becomes null, fails the is_string test below and so ends as "no such
            // table record".
            const json& name = value.contains("name") ? value["name"] : json();
            const TableRecord* record =
                table.is_string() && name.is_string()
                    ? model_.tables().find(table.get<std::string>(), name.get<std::string>())
                    : nullptr;
            if (!record) throw DrawingError(bad + ": no such table record");
            out.value = record->name;
            return out;
        }
        if (group_kind(code) == GroupKind::kName) {
            if (!value.is_object() || !value.contains("handle") || !value["handle"].is_string()) {
                throw DrawingError(bad);
            }
            const std::string handle = value["handle"].get<std::string>();
            // The map is complete before any group is read, so an entity can name one that comes
            // later in the file.
            const auto found = handles_.find(upper_name(handle));
            if (found == handles_.end()) throw DrawingError("no entity has handle " + handle);
            out.value = found->second;
            return out;
        }
        GroupValue read;
        if (is_binary_group(code) && value.is_object()) {
            const auto bytes = value.contains("bytes") && value["bytes"].is_string()
                                   ? bytes_of(value["bytes"].get<std::string>())
                                   : std::nullopt;
            if (!bytes) throw DrawingError(bad);
            read = *bytes;
        } else if (value.is_string()) {
            read = value.get<std::string>();
        } else if (value.is_number_integer()) {
            // The get below would narrow without complaint: 2147483648 would turn into
            // -2147483648.
            if (value < INT32_MIN || value > INT32_MAX) throw DrawingError(bad);
            read = value.get<std::int32_t>();
        } else if (value.is_number()) {
            read = value.get<double>();
        } else if (value.is_array()) {
            read = read_point(value);
        } else if (!value.is_null()) {
            throw DrawingError(bad);
        }
        // Null, which value_json writes for a value of no known alternative, arrives here with
        // read still at its default, and make_group accepts or refuses it.
        if (!make_group(code, read, out)) throw DrawingError(bad);
        return out;
    }

    HostModel& model_;
    // Filled by the constructor and only looked up afterwards.
    std::map<std::string, EntityRef> handles_;
};

const json& member(const json& document, const char* key, const json& fallback) {
    return document.contains(key) ? document[key] : fallback;
}

// The order of the steps matters. The handles are numbered first, so that any group can refer to
// them; tables come before the entities that name their records; the UCS comes last because it
// uses the variable UCSNAME. A throw leaves the model half filled, and read_drawing then discards
// it.
void read_into(HostModel& model, const json& document) {
    // The object test goes first, since value() throws on anything else. A "format" that is not a
    // string makes value() throw a json::exception, which read_drawing also catches.
    if (!document.is_object() || document.value("format", std::string()) != "quill-drawing") {
        throw DrawingError("not a quill-drawing document");
    }
    if (document.value("version", 0) != 1) throw DrawingError("unknown version");
    // Named objects rather than temporaries, because member returns a reference to its fallback
    // and the sections are used until the end of the function.
    const json none = json::array();
    const json no_object = json::object();
    const json& tables = member(document, "tables", no_object);
    const json& blocks = member(document, "blocks", none);
    const json& entities = member(document, "entities", none);
    if (!tables.is_object() || !blocks.is_array() || !entities.is_array()) {
        throw DrawingError("tables is an object, blocks and entities are lists");
    }
    Reader reader(model, blocks, entities);
    std::map<std::string, const json*> records_of;  // by canonical table name
    for (const auto& [table, records] : tables.items()) {
        const auto name = Tables::table_name(table);
        if (!name || *name == "BLOCK") throw DrawingError("unknown table " + table);
        if (!records.is_array()) throw DrawingError("the records of " + table + " are a list");
        records_of[*name] = &records;
    }
    // In the host's table order, so that a record can name one of an earlier table (a
    // dimension style its text style).
    for (const std::string& table : Tables::table_names()) {
        if (!records_of.contains(table)) continue;
        for (const json& record : *records_of[table]) {
            if (!model.tables().put(table, reader.groups(record))) {
                throw DrawingError("a record of " + table + " has no name");
            }
        }
    }
    for (const json& block : blocks) {
        const json& name_value = member(block, "name", json());
        const std::string name = name_value.is_string() ? name_value.get<std::string>() : "";
        if (name.empty()) throw DrawingError("a block needs a name");
        // Having members is enough to show that a block is already defined, as the check after
        // each block demands at least two.
        if (!model.drawing().block_members(name).empty()) {
            throw DrawingError("block " + name + " is defined twice");
        }
        for (const json& item : block["entities"]) reader.entity(item, name);
        const std::vector<EntityRef> members = model.drawing().block_members(name);
        const auto type = [&](EntityRef ref) { return model.drawing().entity(ref)->type(); };
        // The size is tested first: front() and back() need a member, and with a single one they
        // would be the same entity.
        if (members.size() < 2 || type(members.front()) != "BLOCK" ||
            type(members.back()) != "ENDBLK" ||
            !platform::equal_case_blind(
                group_text(model.drawing().entity(members.front())->data, 2), name)) {
            throw DrawingError("block " + name + " must run from its BLOCK to an ENDBLK");
        }
    }
    for (const json& item : entities) reader.entity(item, {});
    const json& variables = member(document, "variables", no_object);
    if (!variables.is_object()) throw DrawingError("variables is an object");
    for (const auto& [name, value] : variables.items()) {
        GroupValue read;
        if (value.is_string()) {
            read = value.get<std::string>();
        } else if (value.is_number_integer()) {
            read = value.get<std::int32_t>();
        } else if (value.is_number()) {
            read = value.get<double>();
        } else {
            read = read_point(value);
        }
        if (!model.variables().update(name, read)) {
            throw DrawingError("bad system variable " + name);
        }
    }
    // Set after the entities and the other variables, so the seed comes from the restored drawing
    // and not from a HANDSEED in the file.
    model.variables().update("HANDSEED", model.drawing().handle_seed());
    if (document.contains("ucs")) {
        const json& ucs = document["ucs"];
        if (!ucs.is_object()) throw DrawingError("ucs is an object");
        const auto origin = read_point(member(ucs, "origin", json::array({0, 0, 0})));
        const auto x = read_point(member(ucs, "x", json::array({1, 0, 0})));
        const auto y = read_point(member(ucs, "y", json::array({0, 1, 0})));
        // The file holds x and y as directions while from_points takes points, hence the sums:
        // origin (5, 0, 0) with x (1, 0, 0) passes the point (6, 0, 0).
        const auto frame = Frame::from_points(origin, add(origin, x), add(origin, y));
        if (!frame) throw DrawingError("the ucs axes are parallel");
        model.set_ucs(*frame, model.variables().text("UCSNAME"), false);
    }
}

}  // namespace

// The model is handed out only after the whole document has been read; on a failure the partly
// filled one is destroyed with the unique_ptr. On success error is left as it was.
std::unique_ptr<HostModel> read_drawing(std::string_view text, std::string& error,
                                        HostModel::Settings settings) {
    auto model = std::make_unique<HostModel>(settings);
    try {
        // The parsed document is a temporary that lives until read_into returns, which covers the
        // pointers that read_into keeps into it.
        read_into(*model, json::parse(text));
    } catch (const json::exception& fault) {
        error = fault.what();
        return nullptr;
    } catch (const DrawingError& fault) {
        error = fault.what();
        return nullptr;
    }
    return model;
}

// Builds the whole document in memory and then lays it out. ordered_json keeps keys in the order
// of insertion, so the assignments below fix the order of the sections in the file.
std::string write_drawing(const HostModel& model) {
    json document{{"format", "quill-drawing"}, {"version", 1}};
    // A fresh set supplies the defaults to compare with. A variable left out takes the default of
    // the new model when read. The look-up below is dereferenced directly, so each variable of the
    // model must exist in a fresh set too.
    const SystemVariables defaults;
    json variables = json::object();
    for (const SystemVariable& variable : model.variables().all()) {
        if (variable.name == "HANDSEED") continue;  // follows from the handles
        // Where the drawing was opened from is not part of it.
        if (variable.name == "DWGPREFIX" || variable.name == "DWGNAME") continue;
        if (variable.value != defaults.find(variable.name)->value) {
            variables[variable.name] = value_json(model, variable.value);
        }
    }
    document["variables"] = std::move(variables);
    const Frame& ucs = model.ucs();
    document["ucs"] = {
        {"origin", point_json(ucs.origin)}, {"x", point_json(ucs.x)}, {"y", point_json(ucs.y)}};
    json tables = json::object();
    for (const std::string& table : Tables::table_names()) {
        if (table == "BLOCK") continue;
        json records = json::array();
        // Skipping the first group needs each record to hold at least one. A table without records
        // is still written, as [].
        for (const TableRecord& record : model.tables().records(table)) {
            // Group 0 names the table and is written once, as the key.
            records.push_back(
                groups_json(model, GroupList(record.data.begin() + 1, record.data.end())));
        }
        tables[table] = std::move(records);
    }
    document["tables"] = std::move(tables);
    json blocks = json::array();
    for (const std::string& name : model.drawing().block_names()) {
        json members = json::array();
        // The members keep the order of block_members, which the reader needs to find BLOCK first
        // and ENDBLK last. Each listed name must resolve to an entity, as the result is
        // dereferenced unchecked.
        for (EntityRef member : model.drawing().block_members(name)) {
            members.push_back(entity_json(model, *model.drawing().entity(member)));
        }
        blocks.push_back({{"name", name}, {"entities", std::move(members)}});
    }
    document["blocks"] = std::move(blocks);
    json entities = json::array();
    for (EntityRef name : model.drawing().main_list()) {
        entities.push_back(entity_json(model, *model.drawing().entity(name)));
    }
    document["entities"] = std::move(entities);
    std::string out;
    write_text(document, 0, out);
    return out + "\n";
}

}  // namespace quillhost::model
