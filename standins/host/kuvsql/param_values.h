// The values of kuvsql's \params directive: each literal read into a value of the literal's own
// type through that type's text input, as the driver receives a host program's values; the
// driver converts it to the type it described for the parameter (14087 when that type refuses
// it). The forms, case aside:
//   5  -3  +2.50             exact numbers, NUMERIC(digits, digits after the point)
//   1.5E3  -2e-1             approximate numbers, DOUBLE PRECISION
//   'it''s'                  a character string, CHARACTER VARYING of its length (at most 256)
//   DATE '1995-06-08'  TIME '12:30:00'  TIMESTAMP '1995-06-08 12:30:00.5'
//   NULL                     the null value of the type described for the parameter
#pragma once

#include <memory>
#include <string>
#include <vector>

class CKuvValue;

// The value of `literal` for a parameter described as `described`; null, with the reason in
// `error`, when `literal` is no literal of these forms or its text is no value of its type.
std::unique_ptr<CKuvValue> KuvParamValue(const std::string& literal, const CKuvValue& described,
                                         std::string& error);

class CKuvRequestContext;

// The values of one \params given to the parameters described in a request context's value
// area, for the requests that send them (Execute, OpenCursor); the area's references to them are
// taken back when the binding goes.
class KuvParamBinding {
  public:
    KuvParamBinding() = default;
    KuvParamBinding(const KuvParamBinding&) = delete;
    KuvParamBinding& operator=(const KuvParamBinding&) = delete;
    ~KuvParamBinding();

    // Gives value i of `literals` to parameter i of `context`; false, with the reason in
    // `error`, when the counts differ or a literal is refused (then nothing is given).
    bool Bind(CKuvRequestContext& context, const std::vector<std::string>& literals,
              std::string& error);

  private:
    CKuvRequestContext* context_ = nullptr;
    std::vector<std::unique_ptr<CKuvValue>> values_;
};
