// LISP values: the reader, the printer and the conversion of data lists.
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "standins/host/model/lisp.h"

namespace quillhost::model {

// Builds LispValues, reads them from text, prints them and converts them to and from the model's
// group lists. read_lisp() runs a LispReader over the text by recursive descent, with one read
// position shared by its methods, and throws LispError at the first malformed form. print_lisp()
// walks the nested values the other way. groups_to_lisp() folds the flat extended data after a -3
// group into nested lists, and lisp_to_groups() flattens them again; single values pass through
// lisp_of_value() and value_of_lisp().
LispValue LispValue::of_integer(std::int32_t value) {
    LispValue out = make(Kind::kInteger);
    out.integer = value;
    return out;
}
LispValue LispValue::of_real(double value) {
    LispValue out = make(Kind::kReal);
    out.real = value;
    return out;
}
LispValue LispValue::of_string(std::string value) {
    LispValue out = make(Kind::kString);
    out.text = std::move(value);
    return out;
}
LispValue LispValue::symbol(std::string name) {
    LispValue out = make(Kind::kSymbol);
    // Upper-casing here lets the evaluator compare names as exact text, so setq and SETQ are the
    // same symbol.
    out.text = upper_name(std::move(name));
    return out;
}
LispValue LispValue::list(std::vector<LispValue> items, bool dotted) {
    LispValue out = make(Kind::kList);
    out.items = std::move(items);
    out.dotted = dotted;
    return out;
}
LispValue LispValue::of_entity(EntityRef name) {
    LispValue out = make(Kind::kEntity);
    out.entity = name;
    return out;
}
LispValue LispValue::of_set(std::int32_t name) {
    LispValue out = make(Kind::kSet);
    out.integer = name;
    return out;
}
LispValue LispValue::of_point(const Point& p) {
    return list({of_real(p[0]), of_real(p[1]), of_real(p[2])});
}

std::optional<Point> LispValue::as_point() const {
    if (kind != Kind::kList || dotted || items.size() < 2 || items.size() > 3) return std::nullopt;
    // Starting from zeros gives a two-number list a z of 0: (3 4) becomes 3, 4, 0. The size check
    // above keeps p[i] within the three coordinates.
    Point p{};
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!items[i].is_number()) return std::nullopt;
        p[i] = items[i].number();
    }
    return p;
}

// ---- Reader

namespace {

// Holds a view of the text, not a copy, so the text must outlive the reader. Between methods at_
// stands on the next unread character. After a throw depth_ stays raised, so a reader serves one
// text and is not used again.
class LispReader {
  public:
    explicit LispReader(std::string_view text) : text_(text) {}

    std::vector<LispValue> all() {
        std::vector<LispValue> forms;
        while (skip_blanks()) forms.push_back(form());
        return forms;
    }

  private:
    // Skips blanks and ";" comments; false at the end.
    bool skip_blanks() {
        while (at_ < text_.size()) {
            if (text_[at_] == ';') {
                while (at_ < text_.size() && text_[at_] != '\n') ++at_;
            } else if (std::isspace(static_cast<unsigned char>(text_[at_]))) {
                ++at_;
            } else {
                return true;
            }
        }
        return false;
    }

    LispValue form() {
        if (!skip_blanks()) throw LispError("; error: malformed list");
        // Every form counts, atoms included, so 200 open parentheses around one atom are already
        // too deep; a quote mark costs a level as well.
        if (++depth_ > kMaxLispDepth) throw LispError("; error: lists nested too deeply");
        LispValue value = form_here();
        --depth_;
        return value;
    }

    LispValue form_here() {
        const char c = text_[at_];
        if (c == '(') {
            ++at_;
            return rest_of_list();
        }
        if (c == ')') throw LispError("; error: extra right paren");
        if (c == '\'') {
            ++at_;
            // 'x is read as the list (QUOTE x), which evaluate() answers with x itself. form()
            // skips blanks first and throws when nothing follows the mark.
            return LispValue::list({LispValue::symbol("QUOTE"), form()});
        }
        if (c == '"') return string();
        return atom();
    }

    LispValue rest_of_list() {
        std::vector<LispValue> items;
        bool dotted = false;
        for (;;) {
            if (!skip_blanks()) throw LispError("; error: malformed list");
            if (text_[at_] == ')') {
                ++at_;
                return LispValue::list(std::move(items), dotted);
            }
            if (dotted) throw LispError("; error: bad dotted pair");
            // A dot marks a pair only when a blank follows it; in (1 .5) it begins the number 0.5.
            if (text_[at_] == '.' && at_ + 1 < text_.size() &&
                std::isspace(static_cast<unsigned char>(text_[at_ + 1]))) {
                if (items.empty()) throw LispError("; error: bad dotted pair");
                ++at_;
                items.push_back(form());
                dotted = true;
                continue;
            }
            items.push_back(form());
        }
    }

    LispValue string() {
        std::string out;
        for (++at_; at_ < text_.size(); ++at_) {
            char c = text_[at_];
            if (c == '"') {
                ++at_;
                return LispValue::of_string(std::move(out));
            }
            if (c == '\\' && at_ + 1 < text_.size()) {
                // An escaped n or t becomes a newline or a tab, and any other escaped character
                // stands for itself, which is how a quote or a backslash gets into the string.
                c = text_[++at_];
                c = c == 'n' ? '\n' : c == 't' ? '\t' : c;
            }
            out.push_back(c);
        }
        throw LispError("; error: unterminated string");
    }

    LispValue atom() {
        // The word has at least one character, as blanks, parentheses and quotes have been dealt
        // with before this call. An empty word would pass the first test on *end below and read as
        // 0.
        const std::size_t start = at_;
        while (at_ < text_.size() && !std::isspace(static_cast<unsigned char>(text_[at_])) &&
               text_[at_] != '(' && text_[at_] != ')' && text_[at_] != '\'' && text_[at_] != '"') {
            ++at_;
        }
        const std::string word(text_.substr(start, at_ - start));
        char* end = nullptr;
        const long integer = std::strtol(word.c_str(), &end, 10);
        // *end is the terminator only when the whole word was used: "12" is an integer, "1.5" goes
        // on to strtod(), and "-" or "1+" fails both tests and ends as a symbol.
        if (*end == '\0' && integer >= INT32_MIN && integer <= INT32_MAX) {
            return LispValue::of_integer(static_cast<std::int32_t>(integer));
        }
        const double real = std::strtod(word.c_str(), &end);
        if (*end == '\0') return LispValue::of_real(real);
        const std::string upper = upper_name(word);
        if (upper == "NIL") return LispValue::nil();
        if (upper == "T") return LispValue::truth();
        return LispValue::symbol(word);
    }

    std::string_view text_;
    std::size_t at_ = 0;
    int depth_ = 0;
};

std::string print_real(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.6g", value);
    std::string out = text;
    // A whole real such as 3 comes out as "3" and needs the ".0" to be read back as a real; 1e+06
    // already has its e, and inf and nan are caught by their n.
    if (out.find_first_of(".eEn") == std::string::npos) out += ".0";
    return out;
}

std::string print_string(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        // Escapes what would end the string or start an escape, so the reader gets the same text
        // back.
        if (c == '"' || c == '\\') out.push_back('\\');
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out.push_back(c);
    }
    return out + "\"";
}

std::optional<Group> lisp_to_group(const LispValue& item) {
    if (item.kind != LispValue::Kind::kList || item.items.size() < 2 ||
        item.items[0].kind != LispValue::Kind::kInteger) {
        return std::nullopt;
    }
    const int code = item.items[0].integer;
    // (code x y z) is a point; (code . value) any other value.
    const auto value =
        item.dotted ? value_of_lisp(item.items[1])
                    : value_of_lisp(LispValue::list({item.items.begin() + 1, item.items.end()}));
    // A point must be written out as (10 1 2 3); the pair (10 . (1 2 3)) is refused here. So is (0
    // "LINE"), because without the dot only two or three numbers make a value.
    if (!value || (item.dotted && std::holds_alternative<Point>(*value))) return std::nullopt;
    Group group;
    if (!make_group(code, *value, group)) return std::nullopt;
    return group;
}

}  // namespace

std::vector<LispValue> read_lisp(std::string_view text) {
    return LispReader(text).all();
}

std::string print_lisp(const LispValue& value) {
    switch (value.kind) {
        case LispValue::Kind::kNil:
            return "nil";
        case LispValue::Kind::kTrue:
            return "T";
        case LispValue::Kind::kInteger:
            return std::to_string(value.integer);
        case LispValue::Kind::kReal:
            return print_real(value.real);
        case LispValue::Kind::kString:
            return print_string(value.text);
        case LispValue::Kind::kSymbol:
            return value.text;
        case LispValue::Kind::kEntity:
            return "<Entity name: " + std::to_string(value.entity.id) + ">";
        case LispValue::Kind::kSet:
            return "<Selection set: " + std::to_string(value.integer) + ">";
        case LispValue::Kind::kList: {
            if (value.items.empty()) return "nil";
            std::string out = "(";
            for (std::size_t i = 0; i < value.items.size(); ++i) {
                // Only the gap before the last item of a dotted list gets the dot, as in (1 2 .
                // 3).
                if (i > 0) out += value.dotted && i + 1 == value.items.size() ? " . " : " ";
                out += print_lisp(value.items[i]);
            }
            return out + ")";
        }
    }
    return "nil";
}

LispValue lisp_of_value(const GroupValue& value) {
    if (const auto* point = std::get_if<Point>(&value)) return LispValue::of_point(*point);
    if (const auto* text = std::get_if<std::string>(&value)) return LispValue::of_string(*text);
    if (const auto* real = std::get_if<double>(&value)) return LispValue::of_real(*real);
    if (const auto* integer = std::get_if<std::int32_t>(&value)) {
        return LispValue::of_integer(*integer);
    }
    if (const auto* name = std::get_if<EntityRef>(&value)) return LispValue::of_entity(*name);
    return LispValue::nil();
}

std::optional<GroupValue> value_of_lisp(const LispValue& value) {
    switch (value.kind) {
        case LispValue::Kind::kString:
            return value.text;
        case LispValue::Kind::kInteger:
            return value.integer;
        case LispValue::Kind::kReal:
            return value.real;
        case LispValue::Kind::kEntity:
            return value.entity;
        default:
            if (const auto point = value.as_point()) return *point;
            return std::nullopt;
    }
}

LispValue groups_to_lisp(const GroupList& groups) {
    std::vector<LispValue> items;
    LispValue* extended = nullptr;  // the (-3 ...) item once it is open
    for (const Group& group : groups) {
        if (group.code == -3) {
            items.push_back(LispValue::list({LispValue::of_integer(-3)}));
            // The pointer stays valid because from here on `items` grows only by another -3 group,
            // which sets it anew. Later groups go into the extended list, so ordinary groups have
            // to come before the -3.
            extended = &items.back();
            continue;
        }
        LispValue item;
        if (const auto* point = std::get_if<Point>(&group.value)) {
            item =
                LispValue::list({LispValue::of_integer(group.code), LispValue::of_real((*point)[0]),
                                 LispValue::of_real((*point)[1]), LispValue::of_real((*point)[2])});
        } else {
            item = LispValue::list({LispValue::of_integer(group.code), lisp_of_value(group.value)},
                                   true);
        }
        if (!extended) {
            items.push_back(std::move(item));
        } else if (group.code == 1001) {
            // A 1001 group opens the list of an application: 1001 "APP" and then 1000 "text" give
            // ("APP" (1000 . "text")). Data ahead of the first 1001 has no application to belong
            // to and is left out.
            extended->items.push_back(LispValue::list({LispValue::of_string(group.text())}));
        } else if (extended->items.size() > 1) {
            extended->items.back().items.push_back(std::move(item));
        }
    }
    return LispValue::list(std::move(items));
}

std::optional<GroupList> lisp_to_groups(const LispValue& list) {
    // A plain nil is refused, while a list without items gives an empty group list. One bad item
    // gives up the whole conversion, so callers do not get a part of it.
    if (list.kind != LispValue::Kind::kList || list.dotted) return std::nullopt;
    GroupList out;
    for (const LispValue& item : list.items) {
        const bool extended = item.kind == LispValue::Kind::kList && !item.items.empty() &&
                              item.items[0].kind == LispValue::Kind::kInteger &&
                              item.items[0].integer == -3;
        if (!extended) {
            const auto group = lisp_to_group(item);
            if (!group) return std::nullopt;
            out.push_back(*group);
            continue;
        }
        // The marker carries no value. After it comes, for each application, a 1001 group with the
        // name and then its data, the order groups_to_lisp() relies on.
        out.push_back({-3, std::monostate{}});
        for (std::size_t i = 1; i < item.items.size(); ++i) {
            const LispValue& app = item.items[i];
            if (app.kind != LispValue::Kind::kList || app.items.empty() ||
                app.items[0].kind != LispValue::Kind::kString) {
                return std::nullopt;
            }
            out.push_back({1001, app.items[0].text});
            for (std::size_t j = 1; j < app.items.size(); ++j) {
                const auto group = lisp_to_group(app.items[j]);
                if (!group) return std::nullopt;
                out.push_back(*group);
            }
        }
    }
    return out;
}

}  // namespace quillhost::model
