#pragma once

#include <exception>
#include <functional>
#include <string>

namespace TestSupport {

// The text of what the action raises, or "no error".
inline std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "no error";
}

} // namespace TestSupport
