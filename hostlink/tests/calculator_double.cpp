// A stand-in for the calculator program "calvex" in the two-process tests, which start it under
// that name (the utilities load the calculator by it): it defines the function CAL, which
// evaluates its one string argument and answers the value, as the utilities expect of the
// calculator. Expressions: numbers, + - * / and parentheses, giving a real; a point [x,y,z] of
// numbers, giving a point. Anything else answers nil.
#include <cctype>
#include <cstdlib>
#include <optional>
#include <string>

#include "hostlink/qel.h"
#include "hostlink/qlk_setup.h"

namespace {

constexpr int kCalFunction = 0;

// Recursive descent over the text; nothing for a malformed expression.
class Expression {
  public:
    explicit Expression(const char* text) : at_(text) {}

    std::optional<double> whole() {
        const auto value = sum();
        skip_blanks();
        return *at_ == '\0' ? value : std::nullopt;
    }

    // "[x,y,z]": the three numbers.
    bool point(double* out) {
        skip_blanks();
        if (*at_ != '[') return false;
        ++at_;
        for (int k = 0; k < 3; ++k) {
            const auto value = sum();
            skip_blanks();
            if (!value || *at_ != (k < 2 ? ',' : ']')) return false;
            out[k] = *value;
            ++at_;
        }
        skip_blanks();
        return *at_ == '\0';
    }

  private:
    void skip_blanks() {
        while (*at_ == ' ') ++at_;
    }
    std::optional<double> sum() {
        auto value = product();
        for (skip_blanks(); value && (*at_ == '+' || *at_ == '-'); skip_blanks()) {
            const char op = *at_++;
            const auto right = product();
            if (!right) return std::nullopt;
            *value = op == '+' ? *value + *right : *value - *right;
        }
        return value;
    }
    std::optional<double> product() {
        auto value = factor();
        for (skip_blanks(); value && (*at_ == '*' || *at_ == '/'); skip_blanks()) {
            const char op = *at_++;
            const auto right = factor();
            if (!right || (op == '/' && *right == 0.0)) return std::nullopt;
            *value = op == '*' ? *value * *right : *value / *right;
        }
        return value;
    }
    std::optional<double> factor() {
        skip_blanks();
        if (*at_ == '-') {
            ++at_;
            const auto value = factor();
            return value ? std::optional<double>(-*value) : std::nullopt;
        }
        if (*at_ == '(') {
            ++at_;
            const auto value = sum();
            skip_blanks();
            if (!value || *at_ != ')') return std::nullopt;
            ++at_;
            return value;
        }
        if (!std::isdigit(static_cast<unsigned char>(*at_)) && *at_ != '.') return std::nullopt;
        char* end = nullptr;
        const double value = std::strtod(at_, &end);
        at_ = end;
        return value;
    }

    const char* at_;
};

int answer_cal() {
    const QelItem* argument = qel_callargs();
    int status = RTNORM;
    if (argument == nullptr || argument->type != RV_STRING || argument->next != nullptr) {
        status = qel_retnil();
    } else {
        double point[3];
        if (Expression(argument->value.string).point(point)) {
            status = qel_retpoint(point);
        } else if (const auto value = Expression(argument->value.string).whole()) {
            status = qel_retreal(*value);
        } else {
            status = qel_retnil();
        }
    }
    return status == RTNORM ? 1 : 3;
}

int calculator_main(int argc, char** argv) {
    qel_init(argc, argv);
    int status = 1;
    for (;;) {
        const int request = qel_link(status);
        if (request < 0) return 2;  // the host is lost
        switch (request) {
            case QEL_LOAD:
                status = qel_definefunc("CAL", kCalFunction) == RTNORM &&
                                 qel_sethandler(answer_cal, kCalFunction) == RTNORM
                             ? -1
                             : -3;
                break;
            case QEL_CALL:
                status = answer_cal();
                break;
            default:
                status = 1;
                break;
        }
    }
}

constexpr const char* kUsage =
    "usage: qel_calculator_double\n\n"
    "The calculator's stand-in in the tests of the host client library, which start it under\n"
    "the name calvex: it adds the function CAL, which evaluates numbers with + - * / and\n"
    "parentheses, and points [x,y,z]. Run alone it waits for a host.\n\n"
    "options:\n  --help   this text\n";

}  // namespace

int main(int argc, char** argv) {
    return qlk_program_entry(argc, argv, kUsage, calculator_main);
}
