// Result tables for the tests: columns from type values, rows of value objects, and rows read
// back as their literal texts.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sqldriver/eval/temp_table.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/types/column_desc.h"
#include "sqldriver/types/column_list.h"
#include "sqldriver/types/integer.h"
#include "sqldriver/types/row.h"
#include "sqldriver/types/value.h"

namespace eval_test {

using Values = std::vector<std::unique_ptr<CKuvValue>>;

// The literal text of a value ("null" for NULL).
inline std::string Literal(const CKuvValue& value) {
    CKuvUcStr text;
    value.GetLiteral(text);
    std::string out(static_cast<std::size_t>(4 * text.Length() + 8), '\0');
    text.ToNative(out.data(), static_cast<int>(out.size()));
    out.resize(std::char_traits<char>::length(out.c_str()));
    return out;
}

inline CKuvColumnList Columns(const Values& types) {
    CKuvColumnList columns(static_cast<int>(types.size()));
    for (std::size_t i = 0; i < types.size(); ++i) {
        columns.GetColumn(static_cast<int>(i)).Init(CKuvIdentifier(("c" + std::to_string(i)).c_str()),
                                                    types[i].get());
    }
    return columns;
}

// A defined, empty table over the types.
inline std::unique_ptr<CKuvTempTable> NewTable(const Values& types) {
    auto table = std::make_unique<CKuvTempTable>();
    table->DefineColumns(CKuvUcStr("tbl"), Columns(types));
    return table;
}

// Inserts one row of the values.
inline void Insert(CKuvTempTable& table, const Values& values) {
    CKuvRow row(static_cast<int>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i) row.SetValue(static_cast<int>(i), values[i].get());
    table.InsertRow(row);
}

// Every row of the table in its current order, each column as its literal under the types.
inline std::vector<std::vector<std::string>> ReadAll(CKuvTempTable& table, const Values& types) {
    std::vector<std::vector<std::string>> rows;
    for (int ok = table.First(); ok; ok = table.Next()) {
        std::vector<std::string> row;
        for (std::size_t i = 0; i < types.size(); ++i) {
            std::unique_ptr<CKuvValue> value(static_cast<CKuvValue*>(types[i]->Clone()));
            table.GetColumnValue(static_cast<int>(i), value.get());
            row.push_back(Literal(*value));
        }
        rows.push_back(row);
    }
    return rows;
}

// Integer tables: a row is a list of optional ints (nullopt is NULL).
using IntRow = std::vector<std::optional<int>>;

inline Values IntegerTypes(std::size_t count) {
    Values types;
    for (std::size_t i = 0; i < count; ++i) types.push_back(std::make_unique<CKuvInteger>());
    return types;
}

inline std::unique_ptr<CKuvTempTable> IntegerTable(const std::vector<IntRow>& rows,
                                                   std::size_t width = 1) {
    const Values types = IntegerTypes(width);
    auto table = NewTable(types);
    table->BeginLoad();
    for (const IntRow& row : rows) {
        Values values;
        for (const std::optional<int>& v : row) {
            auto value = std::make_unique<CKuvInteger>();
            if (v) value->SetLong(*v);
            values.push_back(std::move(value));
        }
        Insert(*table, values);
    }
    table->EndLoad();
    return table;
}

inline std::vector<IntRow> IntegerRows(CKuvTempTable& table, std::size_t width = 1) {
    std::vector<IntRow> rows;
    for (int ok = table.First(); ok; ok = table.Next()) {
        IntRow row;
        for (std::size_t i = 0; i < width; ++i) {
            CKuvInteger value;
            table.GetColumnValue(static_cast<int>(i), &value);
            std::int32_t n = 0;
            if (value.IsNull()) {
                row.push_back(std::nullopt);
            } else {
                value.GetLong(&n);
                row.push_back(n);
            }
        }
        rows.push_back(row);
    }
    return rows;
}

}  // namespace eval_test
