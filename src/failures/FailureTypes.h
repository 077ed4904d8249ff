#pragma once
// The kinds of failure the program tells apart. Every layer throws these and
// the application's one handler sorts them, so they live below everything,
// in plain C++: the loan mathematics may use them without Qt.

#include <stdexcept>

namespace corvale {

enum class ArithmeticErrorKind { DivisionByZero, Overflow, InvalidOperation };

// A calculation has no finite answer. Only these disallow printing the grid.
class ArithmeticError final : public std::runtime_error {
public:
    ArithmeticError(ArithmeticErrorKind kind, const char *what) : std::runtime_error(what), m_kind(kind) {}
    ArithmeticErrorKind kind() const noexcept { return m_kind; }

private:
    ArithmeticErrorKind m_kind;
};

// A text that should hold a number does not.
class ConversionError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The version page or a download could not be read as promised.
class EHttpException final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The print system refused a job (no valid printer, an output file that
// cannot be written, a page that cannot be started).
class PrintError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A file could not be written or a folder could not be trusted; what() is the
// reason in words ("it is a FIFO", "No space left on device"), ready to follow
// the file's name in a message.
class FileError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace corvale
