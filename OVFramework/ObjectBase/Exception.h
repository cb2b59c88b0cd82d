#pragma once

#include "OVFramework/ObjectBase/Result.h"

#include <exception>
#include <initializer_list>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

namespace OV {

// Mixed into every exception the system raises, so that any of them can give its text.
class ExceptionBase {
public:
    virtual ~ExceptionBase() = default;
    virtual const char* What() const;
};

// A failed result code; deliberately not a std::runtime_error.
class FailedResultException : public std::exception {
public:
    explicit FailedResultException(std::string text) : m_text(std::move(text)) {}
    const char* what() const noexcept override { return m_text.c_str(); }

private:
    std::string m_text;
};

template <class X>
class Exception : public X, public ExceptionBase {
public:
    explicit Exception(const char* text) : X(text) {}
    explicit Exception(const std::string& text) : X(text) {}
};

template <>
class Exception<FailedResultException> : public FailedResultException, public ExceptionBase {
public:
    explicit Exception(const char* text) : FailedResultException(text) {}
    explicit Exception(const std::string& text) : FailedResultException(text) {}
};

// Raised when a raw memory request returns nothing.
template <>
class Exception<std::bad_alloc> : public std::bad_alloc, public ExceptionBase {
public:
    Exception() = default;
    const char* what() const noexcept override { return "bad allocation"; }
};

enum class ErrorKind { Logic, Runtime, OutOfRange, Domain, InvalidArgument, FailedResult };

// Where an error is raised: the qualified method name, the source path as the system names it, the line.
struct ErrorSite {
    std::string_view method;
    std::string_view source;
    int line;
};

// "<kind> : <message> : ... : <method> : <source> : Line <n>".
std::string FormatErrorText(ErrorKind kind, std::initializer_list<std::string_view> messages,
                            const ErrorSite& site);

// Throws the exception type of the kind with the system's text layout.
[[noreturn]] void Raise(ErrorKind kind, std::initializer_list<std::string_view> messages,
                        const ErrorSite& site);
[[noreturn]] void RaiseBadAllocation();

// Throws "Failed Result" with the code's text when the code is negative.
inline void ThrowIfFailed(OVRESULT result, const ErrorSite& site) {
    if (Failed(result))
        Raise(ErrorKind::FailedResult, {ResultToString(result)}, site);
}

} // namespace OV
