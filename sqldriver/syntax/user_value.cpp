// The user-value functions and the VALUE keyword.
#include "sqldriver/syntax/user_value.h"

#include <memory>

#include "sqldriver/runtime/identifier.h"
#include "sqldriver/syntax/prepare_context.h"
#include "sqldriver/syntax/prepare_helpers.h"
#include "sqldriver/syntax/session_settings.h"
#include "sqldriver/types/char_string.h"
#include "sqldriver/types/column_desc.h"

namespace {

// Prints, prepares and evaluates the user-value functions, and prints the VALUE keyword. The
// selector in which_ drives everything: one lookup gives both the SQL text and the column name,
// and preparing copies the selector into a new node. Evaluation overwrites the result value that
// preparing attached, so it needs a prepared node and a session; lacking either, it leaves the
// answer to the base class.
constexpr std::uint32_t kUserValueLength = 32;

// The SQL text and the result column's name of a user value.
struct UserValueForm {
    const char* sql;
    const char* column;
};

UserValueForm user_value_form(int which) {
    switch (which) {
        case kKuvUser:
            return {" USER ", "User"};
        case kKuvCurrentUser:
            return {" CURRENT_USER ", "User"};
        case kKuvSessionUser:
            return {" SESSION_USER ", "Session User"};
        case kKuvSystemUser:
            return {" SYSTEM_USER ", "System User"};
        default:
            // An unknown selector gives empty strings, not null pointers, so printing appends
            // nothing and the column name still starts from a valid C string.
            return {"", ""};
    }
}

}  // namespace

CKuvUserValue* CKuvUserValue::Clone() const {
    return new CKuvUserValue(*this);
}

int CKuvUserValue::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] { out.Append(user_value_form(which_).sql); });
}

CKuvNode* CKuvUserValue::PrepareValue(CKuvColumnDesc** desc, CKuvPrepareContext&,
                                      CKuvPrepareAttrs*) {
    return KuvPrepareNode(desc, [&](CKuvNode*& node) {
        auto* prepared = new CKuvUserValue;
        // Handed out through the reference first, so KuvPrepareNode already holds the node if a
        // later step raises.
        node = prepared;
        prepared->SetWhich(which_);
        prepared->SetResultValue(new CKuvCharString(kUserValueLength));
        // The node is complete at this point; a null desc only means that the caller wants no
        // descriptor.
        if (!desc) return;
        CKuvIdentifier name(user_value_form(which_).column);
        // The names are in mixed case and two contain a blank, which a regular SQL identifier
        // cannot carry.
        name.MarkDelimited();
        const CKuvCharString type(kUserValueLength);
        *desc = new CKuvColumnDesc(name, &type);
    });
}

CKuvValue* CKuvUserValue::EvaluateValue(CKuvPrepareContext& context) {
    CKuvValue* result = GetResultValue();
    CKuvSessionSettings* session = context.Session();
    if (!result || !session) return CKuvNode::EvaluateValue(context);
    switch (which_) {
        case kKuvUser:
        case kKuvCurrentUser:
            result->SetString(session->Authorization());
            break;
        case kKuvSessionUser:
            result->SetString(session->UserName());
            break;
        case kKuvSystemUser:
            result->SetString(CKuvUcStr("SYSTEM_USER"));
            break;
        default:
            result->SetNull();
    }
    // The node's own value: the next evaluation overwrites it.
    return result;
}

int CKuvUserValue::AccessClass(const CKuvIntVector*, CKuvPrepareContext&) {
    return 5;
}

CKuvDomainValue* CKuvDomainValue::Clone() const {
    return new CKuvDomainValue(*this);
}

int CKuvDomainValue::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] { out.Append(" VALUE "); });
}
