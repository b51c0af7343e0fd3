// The host's system variables: a table of names, value kinds and defaults. The programs read and
// set them by name (case-blind); read-only ones are refused to them but kept current by the host
// model itself (the view, the UCS, the drawing's extents, the running command).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "standins/host/model/group.h"

namespace quillhost::model {

enum class VariableKind { kShort, kLong, kReal, kString, kPoint };

struct SystemVariable {
    std::string name;
    VariableKind kind;
    GroupValue value;  // std::int32_t, double, std::string or Point by kind
    bool read_only = false;
};

class SystemVariables {
  public:
    SystemVariables();  // every variable at its default

    enum class SetResult { kDone, kUnknown, kReadOnly, kBadValue };

    // A program's setting: read-only variables are refused; an integer sets a real variable,
    // an integral real a short one; a 2-D point gets z = 0.
    SetResult set(const std::string& name, const GroupValue& value);
    // The host's own setting: read-only variables too. False for an unknown name or bad value.
    bool update(const std::string& name, const GroupValue& value);

    const SystemVariable* find(const std::string& name) const;
    std::optional<GroupValue> value(const std::string& name) const;
    // The value of a short or long variable (0 when unknown), of a real one, a string, a point.
    std::int32_t integer(const std::string& name) const;
    double real(const std::string& name) const;
    std::string text(const std::string& name) const;
    Point point(const std::string& name) const;

    const std::vector<SystemVariable>& all() const { return variables_; }

  private:
    SystemVariable* find(const std::string& name);
    static bool convert(VariableKind kind, const GroupValue& value, GroupValue& converted);
    // VSMIN and VSMAX follow VIEWCTR, VIEWSIZE and SCREENSIZE (view_corners.cpp).
    static bool shapes_view_corners(const std::string& name);
    void derive_view_corners();

    std::vector<SystemVariable> variables_;
};

}  // namespace quillhost::model
