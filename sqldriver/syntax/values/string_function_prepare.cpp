// Preparing and evaluating SUBSTRING, TRIM, POSITION, CHAR_LENGTH, OCTET_LENGTH and BIT_LENGTH.
//
// SUBSTRING follows SQL-92: the characters from position max(start, 1) up to start + length - 1,
// so a start of 0 or less takes fewer characters; only a negative length is an error (22011).
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>

#include "sqldriver/runtime/identifier.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/syntax/prepare_errors.h"
#include "sqldriver/syntax/prepare_helpers.h"
#include "sqldriver/syntax/values/string_functions.h"
#include "sqldriver/syntax/values/value_prepare.h"
#include "sqldriver/types/bit_string.h"
#include "sqldriver/types/char_string.h"
#include "sqldriver/types/numeric.h"

namespace {

// Prepares and evaluates six string functions. PrepareValue fills a new node of the same class
// with prepared operands, checks or supplies their types, writes the descriptor and ends in
// finish_function, which attaches the result value and folds a node with literal operands.
// EvaluateValue writes into that attached value, so a node must be prepared before it is
// evaluated, and each evaluation overwrites the last result. In SUBSTRING, TRIM and the length
// functions a NULL operand gives a NULL result. The three length functions share one prepare and
// one evaluate template and differ in their measure.
constexpr std::uint32_t kPositionPrecision = 4;
// Raised for a negative length, and for a source value that is neither a character nor a bit
// string.
constexpr EKuvErrorCode kKuvErrSubstring = 8715;  // 22011

// Makes a new value on each call. It serves as the result type of POSITION and the lengths, and as
// the type given to an untyped start or length of SUBSTRING.
CKuvValue* new_count() {
    return new CKuvNumeric(kPositionPrecision);
}

// The result descriptor of a function: its type, its name, nullable.
void describe_function(CKuvColumnDesc** desc, const CKuvValue& type, const char* name) {
    *desc = new CKuvColumnDesc;
    (*desc)->SetType(&type);
    (*desc)->SetName(CKuvIdentifier(name));
}

// The prepared node's result value, then the node folded when every operand is a literal.
void finish_function(CKuvNode*& made, CKuvNode* node, const CKuvValue& type,
                     std::initializer_list<const CKuvNode*> operands,
                     CKuvPrepareContext& context) {
    // The result value must be attached before folding, since the EvaluateValue methods write into
    // it. It is a clone, so the caller's type can go out of scope.
    node->SetResultValue(type.Clone());
    for (const CKuvNode* operand : operands) {
        // One operand that is not a literal keeps the node as it is; an absent optional operand,
        // such as a missing FOR length, does not prevent folding.
        if (!KuvIsLiteralOrAbsent(operand)) return;
    }
    made = KuvFoldIntoLiteral(node, context);
}

// A value as a double; NULL (or no value) answers false.
bool number_of(CKuvValue* value, double* out) {
    // A failed GetDouble answers false as well, so `*out` may be read only after true.
    return value && !value->IsNull() && value->GetDouble(out);
}

// A one-operand length function: the operand checked by `accepts`, an untyped one described as
// NUMERIC(4), the result NUMERIC(4) named `name`.
template <class LengthNode>
CKuvNode* prepare_length(const LengthNode& source, bool (*accepts)(const CKuvValue&),
                         const char* name, CKuvColumnDesc** desc, CKuvPrepareContext& context,
                         CKuvPrepareAttrs* attrs) {
    return KuvPrepareNode(desc, [&](CKuvNode*& made) {
        auto* node = new LengthNode;
        made = node;
        KuvDescHolder operand_desc;
        CKuvNode* operand =
            KuvPrepareOperandShared(source.GetOperand(), operand_desc, context, attrs);
        node->SetOperand(operand);
        // This call is made for its check and for describing an untyped operand. The type it
        // returns goes unused, because the result type of a length does not depend on the operand.
        KuvTypeHolder checked(KuvOperandTypeOr(operand, operand_desc, accepts, new_count()));
        const KuvTypeHolder type(new_count());
        describe_function(desc, *type, name);
        finish_function(made, node, *type, {operand}, context);
    });
}

// Evaluates a length function: `measure` of the operand's display length and the value.
template <class Measure>
CKuvValue* evaluate_length(CKuvUnaryNode& node, CKuvPrepareContext& context, Measure&& measure) {
    CKuvValue* result = node.GetResultValue();
    CKuvValue* value = node.GetOperand()->EvaluateValue(context);
    // The result value belongs to the node and is reused, so NULL must be set explicitly, or the
    // length from the previous evaluation would remain.
    if (!value || value->IsNull()) {
        result->SetNull();
        return result;
    }
    result->SetDouble(measure(static_cast<double>(value->GetDisplayLength()), *value));
    return result;
}

}  // namespace

CKuvNode* CKuvSubstring::PrepareValue(CKuvColumnDesc** desc, CKuvPrepareContext& context,
                                      CKuvPrepareAttrs* attrs) {
    return KuvPrepareNode(desc, [&](CKuvNode*& made) {
        auto* node = new CKuvSubstring;
        made = node;
        KuvDescHolder string_desc, start_desc, length_desc;
        KuvPrepareBothOperands(*this, *node, string_desc, start_desc, context, attrs, false);
        // `length_` is the source's optional FOR operand. When it is absent, the new node's length
        // stays null, which evaluation takes as "to the end of the string".
        if (length_) {
            node->SetLength(KuvPrepareOperandShared(length_, length_desc, context, attrs));
        }
        KuvTypeHolder type(KuvOperandTypeOr(node->GetLeft(), string_desc, KuvIsStringType, KuvNewVarying(false, kKuvLongestText)));
        // A substring can be shorter than its source, so a character result is made varying. This
        // must come before the descriptor and the result value are made from `type`; for a bit
        // string the cast gives null and the type stays as it is.
        if (auto* text = dynamic_cast<CKuvCharString*>(type.get())) text->SetVarying();
        KuvTypeHolder start(KuvOperandTypeOr(node->GetRight(), start_desc, KuvIsNumericType, new_count()));
        if (length_) {
            KuvTypeHolder length(KuvOperandTypeOr(node->GetLength(), length_desc, KuvIsNumericType, new_count()));
        }
        describe_function(desc, *type, "SUBSTRING");
        finish_function(made, node, *type, {node->GetLeft(), node->GetRight(), node->GetLength()},
                        context);
    });
}

CKuvValue* CKuvSubstring::EvaluateValue(CKuvPrepareContext& context) {
    CKuvValue* result = GetResultValue();
    CKuvValue* string = GetLeft()->EvaluateValue(context);
    double start = 0, length = 0;
    const bool whole = !length_;
    // Evaluation stops at the first operand without a value, so the start and length are not
    // evaluated for a NULL string. Because this test comes first, a NULL string with a negative
    // length gives NULL, not an error.
    if (!string || string->IsNull() || !number_of(GetRight()->EvaluateValue(context), &start) ||
        (!whole && !number_of(length_->EvaluateValue(context), &length))) {
        result->SetNull();
        return result;
    }
    if (!whole && length < 0) KuvRaise(kKuvErrSubstring);
    // SQL-92: from max(start, 1) up to start + length - 1.
    const double first = std::max(std::trunc(start), 1.0);
    // `end` is the position just after the last character taken. Start -1 with length 4 gives
    // first 1 and end 3, so two characters; start 3 with length 2 gives end 5. Without a length,
    // the full display length is added to `first`, which may reach past the end: for five
    // characters from position 3, end is 8 although three characters remain.
    const double end = whole ? first + string->GetDisplayLength() : std::trunc(start) + std::trunc(length);
    // An end before `first` counts as 0: start -5 with length 2 gives end -3 and an empty result.
    // The cap of 1e9 keeps the conversion to int in range, as a larger double would be undefined
    // behaviour.
    const int count = static_cast<int>(std::max(0.0, std::min(end - first, 1e9)));
    const int from = static_cast<int>(std::min(first, 1e9));
    if (const auto* text = dynamic_cast<const CKuvCharString*>(string)) {
        CKuvCharString part;
        text->Substring(part, from, count);
        // The cast relies on preparing, which makes the result value from the string operand's
        // type, so a character source has a character result.
        static_cast<CKuvCharString*>(result)->AssignString(part);
    } else if (const auto* bits = dynamic_cast<const CKuvBitString*>(string)) {
        CKuvBitString part;
        bits->Substring(part, from, count);
        result->Assign(part);
    } else {
        KuvRaise(kKuvErrSubstring);
    }
    return result;
}

CKuvNode* CKuvTrim::PrepareValue(CKuvColumnDesc** desc, CKuvPrepareContext& context,
                                 CKuvPrepareAttrs* attrs) {
    return KuvPrepareNode(desc, [&](CKuvNode*& made) {
        auto* node = new CKuvTrim;
        made = node;
        // A side other than LEADING or TRAILING, including an unset one, becomes BOTH, so a
        // prepared node has one of the three sides when evaluated.
        node->SetSide(side_ == kKuvTrimLeading || side_ == kKuvTrimTrailing ? side_ : kKuvTrimBoth);
        KuvDescHolder source_desc, trim_desc;
        // The left operand is the string to trim and the right one the trim character, the reverse
        // of their order in the SQL text.
        node->SetLeft(KuvPrepareOperandShared(GetLeft(), source_desc, context, attrs));
        KuvTypeHolder type(KuvOperandTypeOr(node->GetLeft(), source_desc, KuvIsCharType, KuvNewVarying(false, kKuvLongestText)));
        static_cast<CKuvCharString*>(type.get())->SetVarying();
        if (GetRight()) {
            node->SetRight(KuvPrepareOperandShared(GetRight(), trim_desc, context, attrs));
            // An untyped trim character, such as a parameter, is described as a one-character
            // string.
            auto* blank = new CKuvCharString(1);
            blank->SetString(CKuvUcStr(" "));
            KuvTypeHolder trim(KuvOperandTypeOr(node->GetRight(), trim_desc, KuvIsCharType, blank));
        }
        describe_function(desc, *type, "TRIM");
        finish_function(made, node, *type, {node->GetLeft(), node->GetRight()}, context);
    });
}

CKuvValue* CKuvTrim::EvaluateValue(CKuvPrepareContext& context) {
    auto* result = static_cast<CKuvCharString*>(GetResultValue());
    // A source value that is not a character string casts to null and gives NULL, the same as a
    // missing value.
    const auto* source = dynamic_cast<const CKuvCharString*>(GetLeft()->EvaluateValue(context));
    if (!source || source->IsNull()) {
        result->SetNull();
        return result;
    }
    // Declared outside the branches because `trim` points to it until Trim is called. It is filled
    // with a space only when the node has no trim character.
    CKuvCharString blank(1);
    const CKuvCharString* trim = &blank;
    if (GetRight()) {
        trim = dynamic_cast<const CKuvCharString*>(GetRight()->EvaluateValue(context));
        if (!trim || trim->IsNull()) {
            result->SetNull();
            return result;
        }
    } else {
        blank.SetString(CKuvUcStr(" "));
    }
    // The trimmed text is built in a separate string and then assigned, so the source is not
    // changed while it is read.
    CKuvCharString trimmed;
    source->Trim(trimmed, static_cast<EKuvTrimSpec>(side_), *trim);
    result->AssignString(trimmed);
    return result;
}

CKuvNode* CKuvPosition::PrepareValue(CKuvColumnDesc** desc, CKuvPrepareContext& context,
                                     CKuvPrepareAttrs* attrs) {
    return KuvPrepareNode(desc, [&](CKuvNode*& made) {
        auto* node = new CKuvPosition;
        made = node;
        KuvDescHolder search_desc, searched_desc;
        KuvPrepareBothOperands(*this, *node, search_desc, searched_desc, context, attrs, false);
        // The left operand is the string sought and the right one the string searched. Both
        // holders serve only to check and describe the operands, since the result is a count
        // whatever their types.
        KuvTypeHolder search(KuvOperandTypeOr(node->GetLeft(), search_desc, KuvIsCharType,
                                       new CKuvCharString(kKuvLongestText)));
        KuvTypeHolder searched(KuvOperandTypeOr(node->GetRight(), searched_desc, KuvIsCharType,
                                         new CKuvCharString(kKuvLongestText)));
        const KuvTypeHolder type(new_count());
        describe_function(desc, *type, "POSITION");
        finish_function(made, node, *type, {node->GetLeft(), node->GetRight()}, context);
    });
}

CKuvValue* CKuvPosition::EvaluateValue(CKuvPrepareContext& context) {
    auto* result = static_cast<CKuvNumeric*>(GetResultValue());
    const auto* search = dynamic_cast<const CKuvCharString*>(GetLeft()->EvaluateValue(context));
    // The right operand is evaluated only when the sought string has a value; otherwise `searched`
    // stays null and the result is NULL.
    const auto* searched =
        search && !search->IsNull()
            ? dynamic_cast<const CKuvCharString*>(GetRight()->EvaluateValue(context))
            : nullptr;
    if (!searched) {
        result->SetNull();
        return result;
    }
    // Position is called on the searched string and receives the node's result value to fill; the
    // address of the value it returns is handed on.
    return &searched->Position(*result, *search);
}

CKuvNode* CKuvCharLength::PrepareValue(CKuvColumnDesc** desc, CKuvPrepareContext& context,
                                       CKuvPrepareAttrs* attrs) {
    return prepare_length(*this, KuvIsStringType, "CHAR_LEHGTH", desc, context, attrs);
}

CKuvValue* CKuvCharLength::EvaluateValue(CKuvPrepareContext& context) {
    // The display length is returned unchanged, with no distinction between character and bit
    // strings.
    return evaluate_length(*this, context, [](double length, const CKuvValue&) { return length; });
}

CKuvNode* CKuvOctetLength::PrepareValue(CKuvColumnDesc** desc, CKuvPrepareContext& context,
                                        CKuvPrepareAttrs* attrs) {
    return prepare_length(*this, KuvIsStringType, "OCTET_LEHGTH", desc, context, attrs);
}

CKuvValue* CKuvOctetLength::EvaluateValue(CKuvPrepareContext& context) {
    // For other strings the display length is taken as bits and rounded up to whole octets: 12
    // bits give 2 octets, while 5 characters give 10.
    return evaluate_length(*this, context, [](double length, const CKuvValue& value) {
        // 16-bit characters: two octets each.
        return value.IsCharString() ? 2 * length : std::ceil(length / 8);
    });
}

CKuvNode* CKuvBitLength::PrepareValue(CKuvColumnDesc** desc, CKuvPrepareContext& context,
                                      CKuvPrepareAttrs* attrs) {
    return prepare_length(*this, KuvIsStringType, "BIT_LEHGTH", desc, context, attrs);
}

CKuvValue* CKuvBitLength::EvaluateValue(CKuvPrepareContext& context) {
    return evaluate_length(*this, context, [](double length, const CKuvValue& value) {
        // Each character counts as 16 bits, so 5 characters give 80; a bit string's display length
        // is already its number of bits.
        return value.IsCharString() ? 16 * length : length;
    });
}
