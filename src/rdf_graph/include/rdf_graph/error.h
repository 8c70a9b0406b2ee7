#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace rdf {

// Every error the library raises.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A Turtle text that could not be read. line and column count from 1; the column
// counts characters (code points), not bytes. what() is "line L, column C: message".
class ParseError : public Error {
public:
    ParseError(std::string message, std::size_t line, std::size_t column);

    const std::string &message() const noexcept { return message_; }
    std::size_t line() const noexcept { return line_; }
    std::size_t column() const noexcept { return column_; }

private:
    std::string message_;
    std::size_t line_;
    std::size_t column_;
};

} // namespace rdf
