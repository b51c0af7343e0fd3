// kuvsql's scripts and directives: the cursors kept open by \scroll and \cursor, \fetch and
// \close, and \command.
#include <utility>

#include "sqldriver/driver/request_context.h"
#include "sqldriver/runtime/identifier.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/service/ipc/client/service_proxy.h"
#include "standins/host/kuvsql/sql_client.h"
#include "standins/host/kuvsql/sql_script.h"
#include "standins/host/kuvsql/table_printer.h"

namespace {

// Reads a script as it arrives and carries out its directives on the session's connection.
// RunScript feeds lines to the splitter and hands each finished text to RunScriptStatement, which
// sends a leading backslash to RunDirective and the rest to Run. AwaitCursor and AwaitParams send
// nothing: they leave a note in pending_ or params_ for a later statement. KeepCursor turns such a
// note into an entry of cursors_, which FetchOne and CloseOne find by key, so a query must have
// opened the cursor before a fetch can succeed.
constexpr std::int32_t kScrollable = 1;  // AllocateCursor's first option

}  // namespace

std::string KuvSqlClient::CursorTitle(const std::string& name) {
    return name.empty() ? "the unnamed cursor" : "cursor " + name;
}

// Closes before freeing, since the cursor runs on the statement. The close uses the cursor's own
// context, the freeing the session's. The entry in cursors_, if there is one, is left to the
// caller.
void KuvSqlClient::Release(OpenCursor& open) {
    KuvTry([&] { proxy_->CloseCursor(open.context.get(), open.cursor); });
    KuvTry([&] { proxy_->FreeStatement(context_.get(), &open.statement); });
}

// The cursor is allocated with its own context, which receives the description of its columns
// and later its rows.
bool KuvSqlClient::KeepCursor(std::uintptr_t prepared, const PendingCursor& pending,
                              const std::optional<PendingParams>& params, int line) {
    // From here on this function owns `prepared`: it ends up in cursors_ or is freed on the way
    // out.
    OpenCursor open{prepared, 0, {}, std::make_unique<CKuvRequestContext>()};
    open.context->Create(50);
    const CKuvIdentifier name(pending.name.c_str());
    const bool ok = KuvTry([&] {
        proxy_->AllocateCursor(open.context.get(), prepared, &open.cursor,
                               pending.name.empty() ? nullptr : &name,
                               pending.scrollable ? kScrollable : 0, 0);
    }) && SendWithParams(*open.context, params, line, [&] {
        proxy_->OpenCursor(open.context.get(), open.cursor);
    });
    // Printed before any cleanup, because Release makes its close call on this same context.
    PrintConditions(open.context.get());
    if (!ok) {
        // A cursor handle that is still 0 means the allocation gave none, so there is only the
        // statement to free.
        if (open.cursor != 0) {
            Release(open);
        } else {
            KuvTry([&] { proxy_->FreeStatement(context_.get(), &open.statement); });
        }
        return false;
    }
    open.columns = Columns(*open.context);
    // emplace would leave an existing entry in place and lose this cursor; AwaitCursor prevents
    // that by refusing a key already open and a second pending request.
    cursors_.emplace(CursorKey(pending.name), std::move(open));
    return true;
}

bool KuvSqlClient::AwaitCursor(const KuvDirective& directive, int line) {
    if (pending_) {
        return Complain(line, "the directive of line " + std::to_string(pending_->line) +
                                  " still waits for its query");
    }
    // Compared by key, so two spellings with the same key count as one cursor. Checking here
    // reports the clash on the directive's own line, before its query is run.
    if (cursors_.count(CursorKey(directive.name)) != 0) {
        return Complain(line, CursorTitle(directive.name) + " is open already");
    }
    pending_ = PendingCursor{directive.name, directive.kind == KuvDirectiveKind::kScroll, line};
    return true;
}

bool KuvSqlClient::FetchOne(const KuvDirective& directive, int line) {
    const auto found = cursors_.find(CursorKey(directive.name));
    if (found == cursors_.end())
        return Complain(line, CursorTitle(directive.name) + " is not open");
    OpenCursor& open = found->second;
    // The row arrives in the cursor's own context, so statements run on the session's context
    // between two fetches do not disturb it.
    const bool fetched = KuvTry([&] {
        proxy_->Fetch(open.context.get(), open.cursor, directive.orientation, directive.offset);
    });
    // No row is an answer, not a failure: its condition is printed alone.
    const bool no_row = NoRow(*open.context);
    // A table of one row: in aligned style each fetch prints the header again, and the widths fit
    // this row alone.
    if (fetched && !no_row) KuvPrintTable(out_, open.columns, {RowValues(*open.context)}, style_);
    PrintConditions(open.context.get());
    return fetched || no_row;
}

bool KuvSqlClient::CloseOne(const KuvDirective& directive, int line) {
    const auto found = cursors_.find(CursorKey(directive.name));
    if (found == cursors_.end())
        return Complain(line, CursorTitle(directive.name) + " is not open");
    OpenCursor& open = found->second;
    // The conditions are printed before the statement is freed, and the entry goes last because
    // `open` refers into it. A refused close still removes the entry, so the name can be used
    // again, but the result is false.
    const bool closed = KuvTry([&] { proxy_->CloseCursor(open.context.get(), open.cursor); });
    PrintConditions(open.context.get());
    KuvTry([&] { proxy_->FreeStatement(context_.get(), &open.statement); });
    cursors_.erase(found);
    return closed;
}

// Goes to the connection without preparing a statement. pending_ and params_ are not touched, so a
// waiting \cursor or \params goes on waiting past a \command.
bool KuvSqlClient::SendCommand(const KuvDirective& directive) {
    const CKuvUcStr command(directive.text.c_str());
    const bool ok =
        KuvTry([&] { proxy_->RunConnectionCommand(context_.get(), connection_, &command); });
    PrintConditions();
    return ok;
}

bool KuvSqlClient::AwaitParams(const KuvDirective& directive, int line) {
    // Kept apart from pending_, so a \params and a \cursor may wait together, in either order, for
    // the same query.
    if (params_) {
        return Complain(line, "the \\params of line " + std::to_string(params_->line) +
                                  " still waits for its statement");
    }
    params_ = PendingParams{directive.values, line};
    return true;
}

bool KuvSqlClient::RunDirective(const std::string& text, int line) {
    KuvDirective directive;
    std::string error;
    if (!KuvParseDirective(text, directive, error)) return Complain(line, error);
    switch (directive.kind) {
        case KuvDirectiveKind::kCommand:
            return SendCommand(directive);
        case KuvDirectiveKind::kScroll:
        case KuvDirectiveKind::kCursor:
            // Both kinds share one handler, which reads directive.kind again to set `scrollable`.
            return AwaitCursor(directive, line);
        case KuvDirectiveKind::kFetch:
            return FetchOne(directive, line);
        case KuvDirectiveKind::kClose:
            return CloseOne(directive, line);
        case KuvDirectiveKind::kParams:
            return AwaitParams(directive, line);
    }
    return false;
}

bool KuvSqlClient::RunScriptStatement(const std::string& statement, int line) {
    // The echo comes first so that output and conditions follow the text that caused them; the
    // flush below shows them before the next line of input is awaited.
    out_ << "> " << statement << '\n';
    const bool ok =
        statement.front() == '\\' ? RunDirective(statement, line) : Run(statement, line);
    out_.flush();
    return ok;
}

bool KuvSqlClient::RunScript(std::istream& script) {
    bool all_ok = true;
    KuvStatementSplitter splitter;
    const auto run = [&](const std::vector<KuvScriptStatement>& statements) {
        for (const auto& [statement, line] : statements) {
            // The call stands left of &&, so a failed statement does not keep the later ones from
            // running.
            all_ok = RunScriptStatement(statement, line) && all_ok;
        }
    };
    for (std::string line; std::getline(script, line);) {
        // getline strips the newline, but the splitter needs it to end directives and line
        // comments and to count lines. At end of file the last line had none, so none is added.
        if (!script.eof()) line += '\n';
        run(splitter.Feed(line));
    }
    run(splitter.Finish());
    // The exchange clears the request as it is reported, so it cannot apply to a query run after
    // this script.
    if (const std::optional<PendingCursor> pending = std::exchange(pending_, std::nullopt)) {
        all_ok = Complain(pending->line, "the script ends before the query of the directive");
    }
    if (const std::optional<PendingParams> params = std::exchange(params_, std::nullopt)) {
        all_ok = Complain(params->line, "the script ends before the statement of the \\params");
    }
    return all_ok;
}
