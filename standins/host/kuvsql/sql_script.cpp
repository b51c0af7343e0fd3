// The statement splitter of kuvsql.
#include "standins/host/kuvsql/sql_script.h"

#include <algorithm>

namespace {

// Cuts script text into statements with a small state machine that can stop at any character and
// resume when more text comes. Feed appends to pending_ and Scan goes on from scanned_; at a
// separator EndStatement copies out the trimmed text and Drop removes it, keeping line_ at the
// line where pending_ begins. Finish must come last, to give out a statement with no separator.
constexpr std::string_view kWhiteSpace = " \t\r\n";

}  // namespace

std::vector<KuvScriptStatement> KuvStatementSplitter::Feed(std::string_view text) {
    pending_.append(text);
    std::vector<KuvScriptStatement> done;
    Scan(false, done);
    return done;
}

std::vector<KuvScriptStatement> KuvStatementSplitter::Finish() {
    std::vector<KuvScriptStatement> done;
    Scan(true, done);
    if (!pending_.empty()) EndStatement(pending_.size(), done);
    // An unclosed quote or comment must not carry over into text fed later.
    state_ = State::kText;
    return done;
}

void KuvStatementSplitter::EndStatement(std::size_t end, std::vector<KuvScriptStatement>& done) {
    const std::string_view text(pending_.data(), end);
    const std::size_t first = text.find_first_not_of(kWhiteSpace);
    if (first != std::string_view::npos) {
        const std::size_t last = text.find_last_not_of(kWhiteSpace);
        const int line =
            line_ + static_cast<int>(std::count(text.begin(), text.begin() + first, '\n'));
        done.push_back({std::string(text.substr(first, last - first + 1)), line});
    }
    // Takes the separator too; at the end of the script there is none, and min keeps the count
    // within pending_.
    Drop(std::min(end + 1, pending_.size()));
    begun_ = false;
}

void KuvStatementSplitter::Drop(std::size_t count) {
    line_ += static_cast<int>(std::count(pending_.begin(), pending_.begin() + count, '\n'));
    pending_.erase(0, count);
    scanned_ = 0;
}

void KuvStatementSplitter::Scan(bool at_end, std::vector<KuvScriptStatement>& done) {
    std::size_t i = scanned_;
    // A pair such as "--" is read only when its second character has arrived.
    const auto pair_at = [&](std::size_t at, const char* pair) {
        return at + 1 < pending_.size() && pending_[at] == pair[0] && pending_[at + 1] == pair[1];
    };
    for (; i < pending_.size(); ++i) {
        const char c = pending_[i];
        // The last character so far may be half of a pair. Scan then stops on it and reads it
        // again with the next piece; at the end of the script it is taken as it stands.
        const bool undecided = i + 1 == pending_.size() && !at_end;
        switch (state_) {
            case State::kText:
                // Only a backslash before any statement text starts a directive; later in a
                // statement it is ordinary text.
                if (c == '\\' && !begun_) {
                    state_ = State::kDirective;
                    Drop(i);  // the comments before it
                    // The backslash is now at offset 0, and the loop's increment steps past it.
                    i = 0;
                } else if (c == '\'' || c == '"') {
                    // A doubled quote inside is read as the quote closing and another opening.
                    begun_ = true;
                    state_ = State::kQuoted;
                    quote_ = c;
                } else if ((c == '-' || c == '/') && undecided) {
                    scanned_ = i;
                    return;
                } else if (pair_at(i, "--")) {
                    state_ = State::kLineComment;
                } else if (pair_at(i, "/*")) {
                    state_ = State::kBlockComment;
                    ++i;
                } else if (c == ';') {
                    EndStatement(i, done);
                    // The unsigned maximum wraps to 0 on the loop's increment, which is where the
                    // text after the dropped statement now begins.
                    i = static_cast<std::size_t>(-1);  // the loop goes on at offset 0
                } else if (kWhiteSpace.find(c) == std::string_view::npos) {
                    begun_ = true;
                }
                break;
            case State::kQuoted:
                if (c == quote_) state_ = State::kText;
                break;
            case State::kLineComment:
                if (c == '\n') state_ = State::kText;
                break;
            case State::kBlockComment:
                if (c == '*' && undecided) {
                    scanned_ = i;
                    return;
                }
                if (pair_at(i, "*/")) {
                    state_ = State::kText;
                    ++i;
                }
                break;
            case State::kDirective:
                // Only the newline ends a directive, so semicolons, quotes and comment marks
                // inside it are kept as text.
                if (c == '\n') {
                    state_ = State::kText;
                    EndStatement(i, done);
                    i = static_cast<std::size_t>(-1);
                }
                break;
        }
    }
    scanned_ = i;
}

std::vector<KuvScriptStatement> KuvSplitStatements(std::string_view script) {
    KuvStatementSplitter splitter;
    std::vector<KuvScriptStatement> statements = splitter.Feed(script);
    for (KuvScriptStatement& last : splitter.Finish()) statements.push_back(std::move(last));
    return statements;
}
