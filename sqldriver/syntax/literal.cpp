// Literals: their text, their preparing against the session, their value.
#include "sqldriver/syntax/literal.h"

#include <memory>

#include "sqldriver/runtime/identifier.h"
#include "sqldriver/syntax/prepare_context.h"
#include "sqldriver/syntax/prepare_helpers.h"
#include "sqldriver/syntax/session_settings.h"
#include "sqldriver/types/bit_string.h"
#include "sqldriver/types/char_string.h"
#include "sqldriver/types/column_desc.h"
#include "sqldriver/types/double.h"
#include "sqldriver/types/time_value.h"
#include "sqldriver/types/timestamp.h"

namespace {

// Preparing a literal does the work once: PrepareValue clones the node, converts its value by type
// and session, and stores the outcome as the clone's result value, which EvaluateValue then only
// hands back. The original node keeps its own value unchanged. A bound literal answers with a
// pointer to a value owned elsewhere instead. These two constants are the collation derivations: a
// set named by the literal itself gives the first, one taken from the session the second.
constexpr int kCollationImplicit = 1;
constexpr int kCollationCoercible = 0;

// Gives a prepared character literal its character set and collation: those named by the
// literal's introducer, else those of the session's set, else the ones it was assigned.
void set_literal_collation(CKuvCharString& result, const CKuvCharString& literal,
                           CKuvSessionSettings& session) {
    const CKuvUcStr* set = nullptr;
    int derivation = 0;
    if (literal.GetDerivation() == kCollationImplicit) {
        set = &literal.GetCharacterSetName();
        derivation = kCollationImplicit;
    } else if (session.CharSetName().Text().Length() > 0) {
        set = &session.CharSetName().Text();
        derivation = kCollationCoercible;
    } else {
        return;
    }
    result.SetCharacterSet(*set);
    CKuvUcStr collation;
    session.DefaultCollationName(*set, collation);
    // Without a default collation for the set, the result keeps the collation it already has.
    if (collation.Length() > 0) result.SetCollation(collation);
    result.SetDerivation(derivation);
}

// What a literal of `value`'s type evaluates to, new.
CKuvValue* evaluated_literal(const CKuvValue& value, CKuvSessionSettings* session) {
    // A numeric literal such as 3 becomes a double here; when the value gives no double, the new
    // number stays as constructed.
    if (value.IsNumeric()) {
        auto number = std::make_unique<CKuvDouble>();
        double x = 0;
        if (value.GetDouble(&x)) number->SetDouble(x);
        return number.release();
    }
    if (value.IsCharString()) {
        auto text =
            std::make_unique<CKuvCharString>(static_cast<std::uint32_t>(value.GetDisplayLength()));
        text->Assign(value);
        if (session) {
            // IsCharString above is what justifies this unchecked cast.
            set_literal_collation(*text, static_cast<const CKuvCharString&>(value), *session);
        }
        return text.release();
    }
    if (value.IsBitString()) {
        auto bits =
            std::make_unique<CKuvBitString>(static_cast<std::uint32_t>(value.GetDisplayLength()));
        bits->Assign(value);
        return bits.release();
    }
    std::unique_ptr<CKuvValue> copy(value.Clone());
    // Without a session there is no time zone to apply, so the plain clone is the answer.
    if (!session) return copy.release();
    // A value that is neither a time nor a timestamp passes through as the clone.
    if (auto* time = dynamic_cast<CKuvTime*>(copy.get())) {
        time->SetWithTimeZone(1);
        time->SetTimeZone(session->TimeZone());
    } else if (auto* stamp = dynamic_cast<CKuvTimestamp*>(copy.get())) {
        stamp->SetWithTimeZone(1);
        stamp->SetTimeZone(session->TimeZone());
    }
    return copy.release();
}

}  // namespace

// The base copies the result value and extra object; cloning the value as well keeps two
// destructors from deleting one object.
CKuvLiteral::CKuvLiteral(const CKuvLiteral& other)
    : CKuvNode(other), value_(other.value_ ? other.value_->Clone() : nullptr) {}

CKuvLiteral::~CKuvLiteral() {
    delete value_;
}

CKuvLiteral* CKuvLiteral::Clone() const {
    return new CKuvLiteral(*this);
}

int CKuvLiteral::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        if (!value_) {
            out.Append("Literal");
            return;
        }
        CKuvUcStr text;
        value_->GetLiteral(text);
        out.AppendStr(text);
    });
}

CKuvNode* CKuvLiteral::PrepareValue(CKuvColumnDesc** desc, CKuvPrepareContext& context,
                                    CKuvPrepareAttrs*) {
    return KuvPrepareNode(desc, [&](CKuvNode*& node) {
        if (!value_) KuvRaise(kKuvErrFeatureNotSupported);
        CKuvNode* prepared = Clone();
        // Stored before the steps that may raise, so the helper already holds the copy.
        node = prepared;
        CKuvValue* result = evaluated_literal(*value_, context.Session());
        // SetResultValue does not delete what it replaces, so the cloned result would leak without
        // this.
        delete prepared->GetResultValue();  // the copy of a prepared literal's own
        prepared->SetResultValue(result);
        // A null `desc` means that the caller wants no description.
        if (!desc) return;
        *desc = new CKuvColumnDesc;
        // Strings are described from the result, which carries the character set and collation
        // chosen above; setting it null leaves only the type. Other types are described from the
        // literal's own value, so a number keeps its declared type although it computes as a
        // double.
        if (result->IsCharString() || result->IsBitString()) {
            (*desc)->SetType(result);
            (*desc)->GetType()->SetNull();
        } else {
            (*desc)->SetType(value_);
        }
    });
}

CKuvValue* CKuvLiteral::EvaluateValue(CKuvPrepareContext&) {
    // Null while the node has no result value, as before preparing.
    return GetResultValue();
}

int CKuvLiteral::AccessClass(const CKuvIntVector*, CKuvPrepareContext&) {
    return 5;
}

// PrepareValue reaches this through the virtual Clone, so a prepared bound literal is again a
// bound one with the same binding. The inherited Clone would drop it.
CKuvBoundLiteral* CKuvBoundLiteral::Clone() const {
    return new CKuvBoundLiteral(*this);
}

CKuvValue* CKuvBoundLiteral::EvaluateValue(CKuvPrepareContext&) {
    // Read at each evaluation, so a change in the bound value shows without preparing again; the
    // value must outlive its use here.
    return binding_;
}
