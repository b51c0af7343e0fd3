// CKuvParser, the shipped SQL-92 parser (the contract of every parser: parser_base.h in
// sqldriver/syntax): a recursive-descent parser whose grammar rules are its Parse operations.
// It drives a lexer of its own one token at a time and makes every node through the node
// factory of the parse, so the same parser builds the driver's own trees and a back end's
// dialect trees.
//
// Conventions of every rule: it starts at its first token and ends at the first token after
// what it accepted. Nodes in the making are held by std::unique_ptr, so a raise deletes what a
// rule has not handed over and goes on with the same code. A rule that tries one alternative
// before another does so through TryAlternative, which saves the lexer and the parameter count,
// restores both on failure, and remembers the failure by alternative and token position so that
// the attempt is never made twice in one parse.
//
// Nesting: every rule chain through which the grammar recurses passes a NestingGuard; entering
// level 200 raises 40974, the depth at which the handler frames would give out, so deep input
// ends in a clean error instead of a stack overflow.
//
// Expression rules take the caller's CKuvExprInfo and report in it the type classes of what
// they parsed; where an operator or function cannot take an operand's classes they raise 14087.
//
// A parse records in the calling thread's request context, when there is one: the statement
// code, a value area named after the statement's parameters, the single table the statement reads
// (the dynamic text, empty when it reads none or several) and, on failure, the error position (the
// statement kind: where the scan of the failing token began) and a condition with the error code,
// which is then raised again.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>
#include <vector>

#include "sqldriver/parser/expr_info.h"
#include "sqldriver/parser/lexer.h"
#include "sqldriver/parser/parse_memo.h"
#include "sqldriver/runtime/identifier.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/syntax/node.h"
#include "sqldriver/syntax/node_factory.h"
#include "sqldriver/syntax/parser_base.h"
#include "sqldriver/syntax/table_name.h"

class CKuvCollateClause;
class CKuvColumnConstraintList;
class CKuvColumnNameList;
class CKuvConstraintAttrs;
class CKuvConstraintNameList;
class CKuvDomainConstraintList;
class CKuvDropBehavior;
class CKuvGranteeList;
class CKuvObjectName;
class CKuvPrivilegeList;
class CKuvReferencesSpec;
class CKuvSetClauseList;
class CKuvTableElementList;
class CKuvTargetList;
class CKuvUniqueSpec;
class CKuvGroupByList;
class CKuvIntervalQualifier;
class CKuvList;
class CKuvOrderBy;
class CKuvSelectList;
class CKuvTableExpr;
class CKuvTableRefList;
class CKuvRequestContextBase;
class CKuvParserProbe;

// The nesting depth of rule chains at which a parse gives up with 40974.
inline constexpr int kKuvMaxRuleNesting = 200;

class CKuvParser : public CKuvParserBase {
  public:
    CKuvParser() = default;
    explicit CKuvParser(const CKuvUcStr& text) { SetText(text); }

    CKuvStatementNode* Parse() override;
    int CheckSyntax() override;
    int Translate(CKuvUcStr& out, CKuvNodeFactory* factory) override;

  private:
    friend class CKuvParserProbe;  // runs single rules for the tests and the fuzz targets
    using NodePtr = std::unique_ptr<CKuvNode>;

    // Parses the text with `factory` in a frame of its own, the factory forgotten and the
    // text's scan state released at the end; a failure deletes what was built and raises on.
    CKuvStatementNode* ParseWith(CKuvNodeFactory& factory);
    // The dispatcher on the first token, the end check and the recording.
    CKuvStatementNode* ParseStatement();
    // The rule that a first token leads to; the current token is the first token.
    CKuvStatementNode* DispatchStatement();
    CKuvStatementNode* DispatchAlter();
    CKuvStatementNode* DispatchCreate();
    CKuvStatementNode* DispatchSet();
    CKuvStatementNode* ParseQueryStatement();
    // COMMIT [WORK] or ROLLBACK [WORK], made by `create`.
    CKuvStatementNode* ParseTransactionEnd(CKuvNode* (CKuvNodeFactory::*create)());
    void RecordSuccess(CKuvRequestContextBase& context, const CKuvStatementNode& root);
    void RecordFailure(CKuvRequestContextBase& context, EKuvErrorCode code);
    // Gives the context a value area of one item per parameter, named as the parameters are.
    void RecordParameters(CKuvRequestContextBase& context);
    void ReleaseScan();
    // Empties the per-parse state: parameters, scratch table name, memo and nesting depth.
    void ResetParseState();

    // ---- Building blocks of the rules (parser_support.cpp) ----
    // A new node of the factory's row `create`, which must be a `Node`.
    template <class Node>
    std::unique_ptr<Node> Make(CKuvNode* (CKuvNodeFactory::*create)());
    // A new binary node of the row `create`, over `left` and `right`.
    template <class Node = CKuvBinaryNode>
    std::unique_ptr<Node> Join(CKuvNode* (CKuvNodeFactory::*create)(), NodePtr left, NodePtr right);
    // Reads past a function's word and its "(" (14096 without one).
    void OpenArguments();
    // Requires the current token to be `token` (else raises `code`) and reads the next one.
    void Expect(EKuvToken token, EKuvErrorCode code);
    // Reads the next token when the current one is `token`: whether it was.
    bool Accept(EKuvToken token);

    // One more level of a recursing rule chain for the guard's life; 40974 at level 200.
    class NestingGuard {
      public:
        explicit NestingGuard(CKuvParser& parser);
        ~NestingGuard() { --parser_.depth_; }
        NestingGuard(const NestingGuard&) = delete;
        NestingGuard& operator=(const NestingGuard&) = delete;

      private:
        CKuvParser& parser_;
    };

    // The alternatives tried with look-ahead, as the memo names them.
    enum EAlternative : int {
        kParenthesisedValue = 1,      // "(" value-expression of a primary
        kParenthesisedQuery = 2,      // "(" query-expression ")" of a query primary
        kParenthesisedJoin = 3,       // "(" joined-table of a table reference
        kParenthesisedCondition = 4,  // "(" search-condition ")" of a boolean primary
        kRowElement = 5,              // a row value constructor of one element
        kRowSubquery = 6,             // a row value constructor that is a row subquery
        kInSubquery = 7,              // the table subquery of IN
    };
    // Tries `body` as `alternative` at the current token: true when it ran to its end. False
    // when it raised now or at this token before, with the lexer and the parameter list as they
    // were before. Running out of frames or memory is no failed alternative: it is raised on.
    // A body may return an error code instead of void: a code other than 0 fails the attempt as
    // a raise of that code would, without the cost of unwinding.
    template <class Body>
    bool TryAlternative(EAlternative alternative, Body&& body);
    // What TryAlternative does around the body: false when the memo knows the attempt failed.
    bool BeginAttempt(EAlternative alternative);
    // After a body failed with `code`: restores `saved`, `parameter_count` and `table_reports`,
    // remembers the failure unless it is raised on.
    void FailAttempt(EAlternative alternative, int position, const CKuvLexer& saved,
                     std::size_t parameter_count, int table_reports, EKuvErrorCode code);
    // Whether the rule chain may nest one level deeper here (its guard would let it in).
    bool CanNestDeeper() const { return depth_ + 1 < kKuvMaxRuleNesting; }
    // Whether a query expression entered at the current token would raise 14127 at once, a
    // joined table 14123 and a value expression 14093: a failed attempt can then be told without
    // entering them.
    bool RefusesQueryAtOnce() const;
    bool RefusesTableRefAtOnce() const;
    bool RefusesValueAtOnce() const;
    // Whether the current token is a "(" whose group holds a comma of its own (outside inner
    // parentheses) and does not open a query: a list of values, which no value expression reads.
    bool OpensValueList() const;
    // A plain table reference of a FROM clause reads `table`: the first one is kept as the
    // scratch table name, which a second one leaves out of the recording.
    void ReportTable(const CKuvTableName& table);

    // ---- The grammar rules, entered with the current token as the dispatcher states ----
    CKuvStatementNode* ParseAlterDomain();
    CKuvStatementNode* ParseAlterTable();
    CKuvStatementNode* ParseCreateAssertion();
    CKuvStatementNode* ParseCreateCatalog();
    CKuvStatementNode* ParseCreateCharSet();
    CKuvStatementNode* ParseCreateCollation();
    CKuvStatementNode* ParseCreateDomain();
    CKuvStatementNode* ParseCreateTable();
    CKuvStatementNode* ParseCreateIndex();
    CKuvStatementNode* ParseCreateSchema();
    CKuvStatementNode* ParseCreateTranslation();
    CKuvStatementNode* ParseCreateView();
    CKuvStatementNode* ParseDelete();
    CKuvStatementNode* ParseDrop();
    CKuvStatementNode* ParseGrant();
    CKuvStatementNode* ParseInsert();
    CKuvStatementNode* ParseRevoke();
    CKuvStatementNode* ParseSetCatalog();
    CKuvStatementNode* ParseSetConstraints();
    CKuvStatementNode* ParseSetNames();
    CKuvStatementNode* ParseSetSchema();
    CKuvStatementNode* ParseSetSessionAuthorization();
    CKuvStatementNode* ParseSetTimeZone();
    CKuvStatementNode* ParseSetTransaction();
    CKuvStatementNode* ParseUpdate();
    CKuvStatementNode* ParseSelectInto();

    // ---- Data changes and SET (parser_data_statements.cpp, parser_set_statements.cpp) ----
    // The table name of DELETE or UPDATE (14153 when the text there is not a name).
    std::unique_ptr<CKuvTableName> ParseChangedTable();
    // After WHERE CURRENT: OF cursor-name, into `cursor`.
    void ParseCursorOf(CKuvIdentifier& cursor);
    std::unique_ptr<CKuvSetClauseList> ParseSetClauseList();
    std::unique_ptr<CKuvTargetList> ParseTargetList();
    std::unique_ptr<CKuvConstraintNameList> ParseConstraintNameList();
    // The simple value of SET CATALOG, SCHEMA, NAMES, SESSION AUTHORIZATION into a node of
    // the row `create`; its record must have Character (14087).
    CKuvStatementNode* ParseSetValue(CKuvNode* (CKuvNodeFactory::*create)());

    // ---- Table definitions and constraints (parser_table_definitions.cpp) ----
    std::unique_ptr<CKuvTableElementList> ParseTableElementList();
    NodePtr ParseColumnDef();
    // DEFAULT and its option, checked against the `declared` type node (null: no check); null
    // without DEFAULT.
    NodePtr ParseDefaultClause(const CKuvNode* declared);
    // Null when there is none.
    std::unique_ptr<CKuvColumnConstraintList> ParseColumnConstraintList();
    std::unique_ptr<CKuvDomainConstraintList> ParseDomainConstraintList();
    // A column or domain constraint definition; null when none starts at the current token.
    NodePtr ParseColumnConstraint();
    NodePtr ParseDomainConstraint();
    NodePtr ParseTableConstraint();
    // [CONSTRAINT name] body [attributes], the definition of the row `create`, its body read by
    // `body`.
    NodePtr ParseConstraintDef(CKuvNode* (CKuvNodeFactory::*create)(),
                               NodePtr (CKuvParser::*body)());
    NodePtr ParseColumnConstraintBody();
    NodePtr ParseTableConstraintBody();
    // CHECK (...), required (14182).
    NodePtr ParseCheckBody();
    // UNIQUE or PRIMARY KEY, entered on its first word.
    std::unique_ptr<CKuvUniqueSpec> ParseUniqueness();
    NodePtr ParseUniqueConstraint();
    NodePtr ParseForeignKey();
    std::unique_ptr<CKuvReferencesSpec> ParseReferences();
    // CASCADE, SET NULL, SET DEFAULT or NO ACTION: 1 to 4 (14186 otherwise).
    int ParseReferentialAction();
    // Entered on CHECK.
    NodePtr ParseCheck();
    std::unique_ptr<CKuvQualifiedName> ParseConstraintNameDef();
    // Null when neither INITIALLY nor [NOT] DEFERRABLE is written.
    std::unique_ptr<CKuvConstraintAttrs> ParseConstraintAttrs();
    // CASCADE or RESTRICT; null when absent and not `required` (else 14194).
    std::unique_ptr<CKuvDropBehavior> ParseDropBehavior(bool required);
    // A qualified name that must be there (else `code`).
    std::unique_ptr<CKuvQualifiedName> RequireName(EKuvErrorCode code);
    // 14087 unless the declared type node holds text: CHAR, VARCHAR or a domain.
    static void RequireTextType(const CKuvNode* declared);

    // ---- Schema definitions (parser_schema_definitions.cpp) ----
    NodePtr ParseAlterColumn();
    NodePtr ParseDropColumn();
    NodePtr ParseDropConstraint();

    // ---- Character sets, collations, translations, privileges (parser_privileges.cpp) ----
    NodePtr ParseCollationSource();
    NodePtr ParseTranslationSource();
    // EXTERNAL ( 'text' ) into a source node of the row `create`.
    NodePtr ParseExternalSource(CKuvNode* (CKuvNodeFactory::*create)());
    // A name source of the row `create` (14202 without a name).
    NodePtr ParseNamedSource(CKuvNode* (CKuvNodeFactory::*create)());
    std::unique_ptr<CKuvPrivilegeList> ParsePrivilegeList();
    NodePtr ParsePrivilege();
    std::unique_ptr<CKuvObjectName> ParseObjectName();
    std::unique_ptr<CKuvGranteeList> ParseGranteeList();

    // ---- Queries (parser_queries.cpp, parser_table_refs.cpp, parser_rows.cpp) ----
    // A query rule appends one record per result column to its degree list; an empty list is a
    // degree not known at parse time (SELECT *, TABLE t, a joined table).
    using DegreeList = std::vector<CKuvExprInfo>;
    enum ESubqueryKind { kScalarSubquery, kRowSubqueryKind, kTableSubquery };
    // What a select list holds, for the grouping rules of its table expression.
    struct SelectListMarks {
        bool lone_count_all = false;
        bool has_set_function = false;
        bool has_plain_column = false;
    };
    // query-expression [ORDER BY ...] [FOR READ ONLY | FOR UPDATE [OF columns]].
    CKuvStatementNode* ParseCursorSpec();
    NodePtr ParseQueryExpr(DegreeList& degrees);
    NodePtr ParseQueryTerm(DegreeList& degrees);
    NodePtr ParseQueryPrimary(DegreeList& degrees);
    // The set operator at the current token, made by `create`, with its ALL and CORRESPONDING
    // [BY (columns)], over `left` and the operand `operand` reads; `degrees` are left's.
    NodePtr ParseSetOperation(NodePtr left, DegreeList& degrees,
                              CKuvNode* (CKuvNodeFactory::*create)(),
                              NodePtr (CKuvParser::*operand)(DegreeList&));
    NodePtr ParseQuerySpec(DegreeList& degrees);
    std::unique_ptr<CKuvSelectList> ParseSelectList(DegreeList& degrees, SelectListMarks& marks);
    // qualifier.*: null, nothing read, when the text is not of that form.
    NodePtr ParseAllColumns();
    std::unique_ptr<CKuvTableExpr> ParseTableExpr(const SelectListMarks& marks);
    std::unique_ptr<CKuvTableRefList> ParseFromList();
    // `info`'s TableRefForm tells how the reference was written.
    NodePtr ParseTableRef(CKuvExprInfo& info);
    NodePtr ParseJoinedTable(CKuvExprInfo& info);
    // The join words at the current token into a join over `left` (taken over).
    NodePtr ParseJoin(NodePtr left);
    NodePtr ParseJoinedTableAsQuery(DegreeList& degrees);
    NodePtr ParseSubquery(DegreeList& degrees, ESubqueryKind kind);
    // The same with its "(" read.
    NodePtr ParseSubqueryAfterParen(DegreeList& degrees, ESubqueryKind kind);
    std::unique_ptr<CKuvOrderBy> ParseOrderBy();
    NodePtr ParseSortSpec();
    std::unique_ptr<CKuvGroupByList> ParseGroupByList();
    // Names of `token` (identifiers or named parameters) joined by commas: 14124 without a first,
    // `missing_next` without one after a comma.
    std::unique_ptr<CKuvList> ParseNameList(EKuvToken token, EKuvErrorCode missing_next);
    // A column name list without a name twice (14213), unless `allow_duplicates`.
    std::unique_ptr<CKuvColumnNameList> ParseColumnNameList(bool allow_duplicates = false);
    std::unique_ptr<CKuvColumnNameList> ParseParenColumnList(bool allow_duplicates = false);
    NodePtr ParseTableValueConstructor(DegreeList& degrees);
    NodePtr ParseRowValueConstructor(DegreeList& degrees);
    NodePtr ParseRowElement(CKuvExprInfo& info);

    // ---- Search conditions and predicates (parser_conditions.cpp, parser_predicates.cpp) ----
    NodePtr ParseSearchCondition();
    NodePtr ParseBooleanTerm();
    NodePtr ParseBooleanFactor();
    NodePtr ParseBooleanTest();
    NodePtr ParseBooleanPrimary();
    // A NOT over `operand`.
    NodePtr Negation(NodePtr operand);
    NodePtr ParsePredicate();
    // The predicates after their first row value constructor `row` of degree list `degrees`.
    NodePtr ParseComparison(NodePtr row, const DegreeList& degrees);
    // Entered at the quantifier after the comparison operator `op`.
    NodePtr ParseQuantifiedComparison(NodePtr row, EKuvToken op);
    NodePtr ParseBetween(NodePtr row, const DegreeList& degrees, bool negated);
    NodePtr ParseIn(NodePtr row, const DegreeList& degrees);
    NodePtr ParseLike(NodePtr row, const DegreeList& degrees);
    NodePtr ParseMatch(NodePtr row);
    NodePtr ParseOverlaps(NodePtr row, const DegreeList& degrees);
    NodePtr ParseIsNull(NodePtr row);
    NodePtr ParseExistsOrUnique();
    NodePtr ParseInValueList();

    // ---- Value expressions (parser_values.cpp) ----
    NodePtr ParseValueExpr(CKuvExprInfo& info);
    NodePtr ParseTerm(CKuvExprInfo& info);
    NodePtr ParseFactor(CKuvExprInfo& info);
    NodePtr ParseFunctionOrPrimary(CKuvExprInfo& info);
    NodePtr ParsePrimary(CKuvExprInfo& info);
    // Value expressions whose record must have Numeric; Character or Bit (a string value);
    // Character; a datetime class; an interval class. Otherwise 14087.
    NodePtr ParseNumericValueExpr(CKuvExprInfo& info);
    NodePtr ParseStringValueExpr(CKuvExprInfo& info);
    NodePtr ParseCharacterValueExpr(CKuvExprInfo& info);
    NodePtr ParseDatetimeValueExpr(CKuvExprInfo& info);
    NodePtr ParseIntervalValueExpr(CKuvExprInfo& info);
    // A value expression whose record `fits` accepts, else 14087.
    NodePtr ParseCheckedValueExpr(CKuvExprInfo& info, int (*fits)(const CKuvExprInfo&));
    // ( a - b ) followed by an interval qualifier, over the subtraction `difference`.
    NodePtr ParseDatetimeDiff(NodePtr difference, CKuvExprInfo& info, bool began_with_paren);
    // The AT or COLLATE after `operand`.
    NodePtr ParseAtTimeZone(NodePtr operand, CKuvExprInfo& info);
    NodePtr ParseCollatedValue(NodePtr operand, CKuvExprInfo& info);

    // ---- Simple values and conditional values (parser_simple_values.cpp) ----
    NodePtr ParseValueSpec(CKuvExprInfo& info);
    NodePtr ParseLiteral(CKuvExprInfo& info);
    NodePtr ParseParameter(CKuvExprInfo& info);
    NodePtr ParseCast(CKuvExprInfo& info);
    NodePtr ParseCase(CKuvExprInfo& info);
    NodePtr ParseCoalesce(CKuvExprInfo& info);
    NodePtr ParseNullIf(CKuvExprInfo& info);
    // NULL (the keyword NULL, of every class) or a value expression; a result or CAST
    // operand.
    NodePtr ParseNullOrValue(CKuvExprInfo& info);
    // A value or NULL whose record must overlap `result`, which it narrows (else 14087).
    NodePtr ParseNarrowingValue(CKuvExprInfo& result);

    // ---- Value functions (parser_functions.cpp) ----
    NodePtr ParseSetFunction(CKuvExprInfo& info);
    NodePtr ParseNumericFunction(CKuvExprInfo& info);
    NodePtr ParseStringFunction(CKuvExprInfo& info);
    NodePtr ParseDatetimeFunction(CKuvExprInfo& info);
    NodePtr ParseExtract(CKuvExprInfo& info);
    NodePtr ParsePosition(CKuvExprInfo& info);
    NodePtr ParseSubstring(CKuvExprInfo& info);
    NodePtr ParseTrim(CKuvExprInfo& info);
    // CONVERT or TRANSLATE ( s USING name ), made by `create`.
    NodePtr ParseUsingFunction(CKuvNode* (CKuvNodeFactory::*create)(), CKuvExprInfo& info);
    // A function of one operand read by `operand_rule`, made by `create`: "(" operand ")". Its
    // record is numeric, or else the operand's without the bit class.
    NodePtr ParseStringCall(CKuvNode* (CKuvNodeFactory::*create)(), CKuvExprInfo& info,
                            NodePtr (CKuvParser::*operand_rule)(CKuvExprInfo&), bool numeric);

    // ---- Names (parser_names.cpp) ----
    // identifier [.]: copies the identifier into `out`; 1 when a "." followed (and was read);
    // 0, reading nothing, when the current token is not an identifier.
    int ParseNamePart(CKuvIdentifier& out);
    // [[catalog .] schema .] name; null when the current token is not an identifier.
    std::unique_ptr<CKuvQualifiedName> ParseQualifiedName();
    // qualified-name [@ link-name]; null without a qualified name.
    std::unique_ptr<CKuvTableName> ParseTableName();
    NodePtr ParseColumnRef();
    // COLLATE qualified-name; null when the current token is not COLLATE.
    std::unique_ptr<CKuvCollateClause> ParseCollateClause();

    // ---- Data types (parser_data_types.cpp) ----
    NodePtr ParseDataType();
    // Optional "(" length ")": the length, or `fallback` when there is no "(".
    int ParseLength(int maximum, int fallback);
    // Optional "(" precision ["," scale] ")".
    void ParsePrecisionScale(int* precision, int* scale, int max_precision, int default_precision,
                             int max_scale, int default_scale);
    // The qualifier that starts at the current token, into `type`; `info` gets its interval
    // class alone. The current token is left on the qualifier's last token. Returns 1.
    int ParseIntervalQualifier(CKuvExprInfo& info, CKuvIntervalQualifier& type);
    // The character and bit types, and the optional CHARACTER SET that follows a character type.
    NodePtr ParseBitType();
    NodePtr ParseCharacterType(bool national);
    NodePtr ParseTimeType(bool timestamp);
    NodePtr ParseIntervalType();
    // Optional WITH TIME ZONE: whether it was there (WITH alone raises 14146).
    bool ParseWithTimeZone();
    // Wraps `type` (taken over) in a data type node.
    NodePtr TypeNode(CKuvValue* type);
    // An INTEGER literal of 0 up to `maximum` (else `code`), read past.
    int IntegerWithin(int maximum, EKuvErrorCode code);

    CKuvLexer lexer_;
    std::vector<CKuvIdentifier> parameters_;    // the parameters' names ("?" or the name), in order
    CKuvParseMemo memo_;                        // the failed look-ahead attempts of the parse
    int depth_ = 0;                             // the nesting depth of the rule chain under way
    CKuvTableName table_name_;                  // the first table the statement reads
    int table_reports_ = 0;                     // the tables its FROM clauses read
    CKuvNodeFactory* parse_factory_ = nullptr;  // the factory of the parse under way
};

template <class Node>
std::unique_ptr<Node> CKuvParser::Make(CKuvNode* (CKuvNodeFactory::*create)()) {
    CKuvNode* made = (parse_factory_->*create)();
    auto* node = dynamic_cast<Node*>(made);
    if (!node) {
        delete made;
        KuvRaise(kKuvErrInternal);
    }
    return std::unique_ptr<Node>(node);
}

template <class Node>
std::unique_ptr<Node> CKuvParser::Join(CKuvNode* (CKuvNodeFactory::*create)(), NodePtr left,
                                       NodePtr right) {
    std::unique_ptr<Node> node = Make<Node>(create);
    node->SetLeft(left.release());
    node->SetRight(right.release());
    return node;
}

template <class Body>
bool CKuvParser::TryAlternative(EAlternative alternative, Body&& body) {
    if (!BeginAttempt(alternative)) return false;
    const int position = lexer_.TokenStart();
    const CKuvLexer saved(lexer_);
    const std::size_t parameter_count = parameters_.size();
    const int table_reports = table_reports_;
    EKuvErrorCode declined = 0;
    const bool ran = KuvTry([&] {
        if constexpr (std::is_void_v<std::invoke_result_t<Body&>>) {
            body();
        } else {
            declined = body();
        }
    });
    if (ran && declined == 0) return true;
    FailAttempt(alternative, position, saved, parameter_count, table_reports,
                ran ? declined : KuvErrorCode());
    return false;
}
