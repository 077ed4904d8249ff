#pragma once

#include <stdexcept>
#include <string>

namespace corvale {

// A text that should hold a number does not. Distinct from ArithmeticError so
// that the application's handler can tell the two apart.
class ConversionError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace corvale
