// The statement splitter of kuvsql.
#include "standins/host/kuvsql/sql_script.h"

namespace {

constexpr std::string_view kWhiteSpace = " \t\r\n";

std::string_view Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(kWhiteSpace);
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(kWhiteSpace);
    return text.substr(first, last - first + 1);
}

}  // namespace

std::vector<KuvScriptStatement> KuvSplitStatements(std::string_view script) {
    std::vector<KuvScriptStatement> statements;
    std::size_t start = 0;
    std::size_t counted = 0;  // the line breaks before this offset are counted in `line`
    int line = 1;
    const auto finish = [&](std::size_t end) {
        const std::string_view statement = Trimmed(script.substr(start, end - start));
        if (!statement.empty()) {
            const std::size_t begin = static_cast<std::size_t>(statement.data() - script.data());
            for (; counted < begin; ++counted) line += script[counted] == '\n';
            statements.push_back({std::string(statement), line});
        }
        start = end + 1;
    };
    for (std::size_t i = 0; i < script.size(); ++i) {
        const char c = script[i];
        if (c == '\\' && Trimmed(script.substr(start, i - start)).empty()) {
            const std::size_t end = script.find('\n', i);
            i = end == std::string_view::npos ? script.size() : end;
            finish(i);
        } else if (c == '\'' || c == '"') {
            // A doubled quote inside stays inside: the scan resumes after the closing one.
            const std::size_t close = script.find(c, i + 1);
            i = close == std::string_view::npos ? script.size() : close;
        } else if (c == '-' && i + 1 < script.size() && script[i + 1] == '-') {
            const std::size_t end = script.find('\n', i);
            i = end == std::string_view::npos ? script.size() : end;
        } else if (c == '/' && i + 1 < script.size() && script[i + 1] == '*') {
            const std::size_t end = script.find("*/", i + 2);
            i = end == std::string_view::npos ? script.size() : end + 1;
        } else if (c == ';') {
            finish(i);
        }
    }
    if (start < script.size()) finish(script.size());
    return statements;
}
