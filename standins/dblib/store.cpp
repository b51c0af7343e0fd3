// The SQLite statement owner and helpers.
#include "standins/dblib/store.h"

namespace dblib {

// Lends prepared SQLite statements out and takes them back, so that a text run again skips
// parsing. A StoreStatement prepares a text or takes a kept statement from a StoreStatementCache,
// then is bound, stepped and read column by column. Its reset ends that use: a statement with a
// home cache returns there, one without is finalized, so each has one owner at a time. Because
// reset follows a plain pointer to the cache, the cache must outlive its borrowers. Clearing the
// cache finalizes what is kept at that moment, not what is on loan.
void StoreStatementCache::clear() {
    for (auto& [text, statement] : kept_) sqlite3_finalize(statement);
    kept_.clear();
}

sqlite3_stmt* StoreStatementCache::take(std::string_view sql) {
    for (auto kept = kept_.begin(); kept != kept_.end(); ++kept) {
        if (kept->first != sql) continue;
        sqlite3_stmt* statement = kept->second;
        // Leaving the list is what makes the loan exclusive: a second request for the same text
        // meanwhile finds nothing and prepares its own statement, so two entries with equal text
        // can later be kept.
        kept_.erase(kept);
        return statement;
    }
    return nullptr;
}

void StoreStatementCache::keep(std::string sql, sqlite3_stmt* statement) {
    // The reset ends a run that was left halfway; it does not clear bindings, so that is a
    // separate call.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    // A returned statement goes to the back, so the front is the one returned longest ago.
    if (kept_.size() == kCapacity) {
        sqlite3_finalize(kept_.front().second);
        kept_.erase(kept_.begin());
    }
    kept_.emplace_back(std::move(sql), statement);
}

StoreStatement& StoreStatement::operator=(StoreStatement&& other) noexcept {
    if (this != &other) {
        reset();
        statement_ = other.statement_;
        home_ = other.home_;
        kept_text_ = std::move(other.kept_text_);
        // Without this both destructors would release the same statement.
        other.statement_ = nullptr;
        other.home_ = nullptr;
    }
    return *this;
}

int StoreStatement::prepare(sqlite3* db, std::string_view sql, std::string_view* tail) {
    // This also clears the home cache, so a plainly prepared statement is finalized later.
    reset();
    const char* end = nullptr;
    const int code =
        sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &statement_, &end);
    if (tail != nullptr) {
        *tail = end == nullptr ? std::string_view{} : sql.substr(end - sql.data());
    }
    return code;
}

int StoreStatement::prepare_kept(sqlite3* db, StoreStatementCache& cache, std::string_view sql,
                                 std::string_view* tail) {
    reset();
    if (sqlite3_stmt* kept = cache.take(sql)) {
        statement_ = kept;
        *tail = {};
    } else if (const int code = prepare(db, sql, tail); code != SQLITE_OK) {
        return code;
    }
    // A text with a rest is not kept: a later take would report an empty tail, and for "SELECT 1;
    // SELECT 2" the second statement would be lost.
    if (statement_ != nullptr && tail->empty()) {
        home_ = &cache;
        kept_text_ = sql;
    }
    return SQLITE_OK;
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
    // The type is read before the bytes, since a text read may convert the column and leave its
    // type undefined.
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
            // SQLite gives a null pointer for an empty blob; the view then keeps its default
            // bytes.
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
    if (home_ != nullptr) {
        home_->keep(std::move(kept_text_), statement_);
    } else {
        // Finalizing null does nothing, so an empty statement can be reset.
        sqlite3_finalize(statement_);
    }
    statement_ = nullptr;
    home_ = nullptr;
    kept_text_.clear();
}

int run_store_text(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

std::string store_name(std::string_view name) {
    std::string result = "\"";
    for (char c : name) {
        // For example, a"b becomes "a""b".
        result += c;
        if (c == '"') result += '"';
    }
    return result + "\"";
}

}  // namespace dblib
