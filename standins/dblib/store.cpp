// The SQLite statement owner and helpers.
#include "standins/dblib/store.h"

namespace dblib {

StoreStatement& StoreStatement::operator=(StoreStatement&& other) noexcept {
    if (this != &other) {
        reset();
        statement_ = other.statement_;
        other.statement_ = nullptr;
    }
    return *this;
}

int StoreStatement::prepare(sqlite3* db, std::string_view sql, std::string_view* tail) {
    reset();
    const char* end = nullptr;
    const int code =
        sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &statement_, &end);
    if (tail != nullptr) {
        *tail = end == nullptr ? std::string_view{} : sql.substr(end - sql.data());
    }
    return code;
}

void StoreStatement::bind_text(int index, std::string_view text) {
    sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()),
                      SQLITE_TRANSIENT);
}

void StoreStatement::bind_int(int index, std::int64_t value) {
    sqlite3_bind_int64(statement_, index, value);
}

std::string StoreStatement::text(int column) const {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return bytes == nullptr ? std::string{}
                            : std::string(bytes, sqlite3_column_bytes(statement_, column));
}

ValueView StoreStatement::value(int column) const {
    ValueView value;
    const int type = sqlite3_column_type(statement_, column);
    switch (type) {
        case SQLITE_INTEGER:
            value.kind = ValueView::Kind::kInteger;
            value.integer = sqlite3_column_int64(statement_, column);
            break;
        case SQLITE_FLOAT:
            value.kind = ValueView::Kind::kReal;
            value.real = sqlite3_column_double(statement_, column);
            break;
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            const bool blob = type == SQLITE_BLOB;
            value.kind = blob ? ValueView::Kind::kBlob : ValueView::Kind::kText;
            const void* bytes =
                blob ? sqlite3_column_blob(statement_, column)
                     : static_cast<const void*>(sqlite3_column_text(statement_, column));
            const int size = sqlite3_column_bytes(statement_, column);
            if (bytes != nullptr)
                value.bytes = {static_cast<const char*>(bytes), static_cast<std::size_t>(size)};
            break;
        }
        default:
            break;
    }
    return value;
}

void StoreStatement::reset() {
    sqlite3_finalize(statement_);
    statement_ = nullptr;
}

int run_store_text(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

std::string store_name(std::string_view name) {
    std::string result = "\"";
    for (char c : name) {
        result += c;
        if (c == '"') result += '"';
    }
    return result + "\"";
}

}  // namespace dblib
