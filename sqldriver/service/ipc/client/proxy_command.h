// The frame that every request operation of the client proxy runs in: its request context is
// the thread's current one meanwhile, with statement code 0, the operation's command code and
// (for most operations) its conditions cleared; the previous context is restored at the end.
#pragma once

#include <cstdint>

#include "sqldriver/runtime/error_codes.h"

class CKuvRequestContext;
class CKuvRequestContextBase;

class KuvProxyCommand {
  public:
    enum class Conditions {
        kClear,             // cleared
        kClearUnlessNested  // cleared only when the context was not current already (an
                            // operation called from another of the proxy's)
    };
    // KuvBeginCommand. `context` is never null: the proxy refuses a null one (40971) first, since
    // a raise with no frame open returns and a constructor cannot.
    KuvProxyCommand(CKuvRequestContext* context, std::int32_t command, Conditions conditions);
    // Only makes `context` current (Initialize).
    explicit KuvProxyCommand(CKuvRequestContext* context);
    ~KuvProxyCommand();  // the previous context is current again
    KuvProxyCommand(const KuvProxyCommand&) = delete;
    KuvProxyCommand& operator=(const KuvProxyCommand&) = delete;

    // Sets the command code again, the conditions kept.
    void SetCommand(std::int32_t command);
    // A failure of the operation: its code becomes the context's first condition when it has
    // none yet.
    void Failed(EKuvErrorCode code);

  private:
    CKuvRequestContext* context_;
    CKuvRequestContextBase* previous_;
};

// Adds `code` as a condition of `context`.
void KuvAddProxyCondition(CKuvRequestContext& context, EKuvErrorCode code);
