/*
 * Builds error texts and throws them as typed exceptions. Raise has FormatErrorText join the kind,
 * messages and site into one string, then chooses the exception class for the kind and throws it
 * wrapped in Exception. A handler can therefore catch the error by its ordinary class or as
 * ExceptionBase. Allocation failures go through RaiseBadAllocation instead, which takes no site or
 * message.
 */
#include "OVFramework/ObjectBase/Exception.h"

#include <cstdio>

namespace OV {

const char* ExceptionBase::What() const {
    // Every thrown object also derives from std::exception.
    const auto* standard = dynamic_cast<const std::exception*>(this);
    // The cast works across to a sibling base of the complete object; an object without a
    // std::exception base gives an empty text.
    return standard ? standard->what() : "";
}

std::string ResultToString(OVRESULT result) {
    char digits[65];
    // The unsigned cast prints a negative code as its bit pattern: E_FAIL gives "OVRESULT =
    // 80004005", S_OK gives "OVRESULT = 0".
    std::snprintf(digits, sizeof digits, "%X", static_cast<uint32_t>(result));
    return std::string("OVRESULT = ") + digits;
}

namespace {

const char* KindText(ErrorKind kind) {
    switch (kind) {
    case ErrorKind::Logic:
        return "Logic Error";
    case ErrorKind::Runtime:
        return "Runtime Error";
    case ErrorKind::OutOfRange:
        return "Out of Range";
    case ErrorKind::Domain:
        return "Domain Error";
    case ErrorKind::InvalidArgument:
        return "Invalid Argument";
    case ErrorKind::FailedResult:
        return "Failed Result";
    }
    // Reached only by a value outside the enumerators; Raise falls back to std::runtime_error in
    // step with this text.
    return "Runtime Error";
}

} // namespace

std::string FormatErrorText(ErrorKind kind, std::initializer_list<std::string_view> messages,
                            const ErrorSite& site) {
    std::string text = KindText(kind);
    for (std::string_view message : messages) {
        text += " : ";
        text += message;
    }
    text += " : ";
    text += site.method;
    text += " : ";
    text += site.source;
    text += " : Line ";
    text += std::to_string(site.line);
    return text;
}

void Raise(ErrorKind kind, std::initializer_list<std::string_view> messages, const ErrorSite& site) {
    const std::string text = FormatErrorText(kind, messages, site);
    switch (kind) {
    case ErrorKind::Logic:
        throw Exception<std::logic_error>(text);
    case ErrorKind::Runtime:
        throw Exception<std::runtime_error>(text);
    case ErrorKind::OutOfRange:
        throw Exception<std::out_of_range>(text);
    case ErrorKind::Domain:
        throw Exception<std::domain_error>(text);
    case ErrorKind::InvalidArgument:
        throw Exception<std::invalid_argument>(text);
    case ErrorKind::FailedResult:
        throw Exception<FailedResultException>(text);
    }
    throw Exception<std::runtime_error>(text);
}

void RaiseBadAllocation() {
    throw Exception<std::bad_alloc>();
}

} // namespace OV
