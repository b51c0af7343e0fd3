// The parser double: a few fixed statement texts and one syntax error, and the syntax-tree
// doubles it builds.
//   "SELECT * FROM T"           a query (statement code 18)
//   "INSERT INTO T VALUES (1)"  a data statement (37)
//   "CREATE TABLE T (A INT)"    a schema statement (14)
//   "SET SCHEMA S"              a session statement (44)
//   anything else               syntax error 14152 at position 1
// Translating gives "translated: " and the text.
#include "recording_backend.h"
#include "sqldriver/engine/engine_statement.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/request_context.h"
#include "sqldriver/syntax/parser_base.h"
#include "sqldriver/syntax/prepare_context.h"
#include "test_nodes.h"

namespace {

// Turns a known text into a statement node and lets that node be prepared and run without an
// engine grammar. Parse looks the text up in kTexts, sets the statement code in the current
// context and returns a TestStatement. Preparing that gives a TestPlan for code 18 and a
// TestExecution for the others, and both log what is done with them. CheckSyntax and Translate go
// through Parse, so they log a parse and fail on the same texts. A plan has to be opened before it
// is fetched from or closed.
constexpr EKuvErrorCode kWrongToken = 14152;

class FixedParser : public CKuvParserBase {
  public:
    CKuvStatementNode* Parse() override;
    int CheckSyntax() override;
    int Translate(CKuvUcStr& out, CKuvNodeFactory* factory) override;
};

struct FixedText {
    const char* text;
    int code;
    int data;
    int schema;
};

constexpr FixedText kTexts[] = {
    {"SELECT * FROM T", 18, 1, 0},
    {"INSERT INTO T VALUES (1)", 37, 1, 0},
    {"CREATE TABLE T (A INT)", 14, 0, 1},
    {"SET SCHEMA S", 44, 0, 0},
};

}  // namespace

// Constructed minus destroyed row sources, so a nonzero value after cleanup means that one was
// leaked.
int TestRowSource::live = 0;

TestRowSource::TestRowSource(int kind) : kind_(kind) {
    ++live;
}

TestRowSource::~TestRowSource() {
    --live;
}

int TestExecution::Execute(CKuvPrepareContext&) {
    Record("run " + std::to_string(code_));
    return 1;
}

int TestPlan::SetOptions(std::int32_t scroll, std::int32_t insensitive, CKuvPrepareContext&) {
    CKuvRequestContextBase* context = KuvCurrentContext();
    if (!context) return KuvRaise(kKuvErrInvalidDescriptor);
    scrollable_ = scroll;
    materialized_ = insensitive;
    // Updatable only when both options are 0; a scrolling or an insensitive cursor gets 0 here and
    // in the context.
    updatable_ = !scroll && !insensitive;
    context->SetCursorOpen(0);
    context->SetCursorAttribute(updatable_);
    return 1;
}

int TestPlan::Open(CKuvPrepareContext&) {
    // Logged before the state is checked, so a refused second open still appears in the log.
    Record("plan-open");
    if (open_) return KuvRaise(9222);
    open_ = 1;
    fetched_ = 0;
    position_ = kKuvPlanBeforeFirst;
    return 1;
}

int TestPlan::Close(CKuvPrepareContext&) {
    Record("plan-close");
    if (!open_) return KuvRaise(9218);
    open_ = 0;
    return 1;
}

// With plan_rows 2, two fetches succeed, the third moves the position after the last row and
// raises 515, and later ones raise 515 again. On a scrollable plan other orientations also just
// count forward.
int TestPlan::Fetch(std::int32_t orientation, std::int32_t, CKuvPrepareContext&) {
    Record("plan-fetch");
    if (!open_) return KuvRaise(9218);
    if (orientation == 1 && position_ == kKuvPlanAfterLast) return KuvRaise(515);
    if (orientation != 1 && !scrollable_) return KuvRaise(9219);
    if (fetched_ == Doubles().plan_rows) {
        position_ = kKuvPlanAfterLast;
        return KuvRaise(515);
    }
    ++fetched_;
    position_ = kKuvPlanOnRow;
    return 1;
}

CKuvNode* TestStatement::PrepareStatement(CKuvPrepareContext& context) {
    Record("prepare-node " + std::to_string(code_));
    if (code_ != 18) return new TestExecution(code_);
    // Only the query adds a row source, so the context must carry a statement when code 18 is
    // prepared.
    context.Statement()->RowSources().Push(new TestRowSource(1));
    return new TestPlan;
}

int TestStatement::PrintSql(CKuvUcStr& out) {
    out = (std::string("translated: ") + text_).c_str();
    return 1;
}

CKuvParserBase* NewFixedParser() {
    return new FixedParser;
}

CKuvStatementNode* FixedParser::Parse() {
    const std::string text = Native(text_);
    Record(std::string("parse") + (factory_ ? "-with-factory " : " ") + text);
    // Cleared once logged, so that a later plain Parse on this object is not logged as one with a
    // factory.
    factory_ = nullptr;
    CKuvRequestContextBase* context = KuvCurrentContext();
    for (const FixedText& fixed : kTexts) {
        if (text != fixed.text) continue;
        if (context) context->SetStatementCode(fixed.code);
        return new TestStatement(fixed.text, fixed.code, fixed.data, fixed.schema);
    }
    if (context) {
        context->SetStatementKind(1);
        context->AddCondition(kWrongToken);
    }
    KuvRaise(kWrongToken);
    return nullptr;
}

int FixedParser::CheckSyntax() {
    // The tree is not needed; a syntax error shows as the raise inside Parse, not in the return
    // value.
    delete Parse();
    return 1;
}

int FixedParser::Translate(CKuvUcStr& out, CKuvNodeFactory* factory) {
    factory_ = factory;
    delete Parse();
    // Checked after the parse, so a syntax error comes before a wrong factory, and a null factory
    // is refused here too.
    if (!dynamic_cast<RecordingFactory*>(factory)) return KuvRaise(kKuvErrInvalidArguments);
    out = ("translated: " + Native(text_)).c_str();
    return 1;
}
