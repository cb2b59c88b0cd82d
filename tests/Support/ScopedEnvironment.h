#pragma once

#include <optional>
#include <string>

namespace TestSupport {

// Sets (or unsets, with nullopt or a null text) an environment variable for the scope, then puts the old
// value back.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, std::optional<std::string> value);
    ScopedEnvironment(const char* name, const char* value)
        : ScopedEnvironment(name, value ? std::optional<std::string>(value) : std::nullopt) {}
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

} // namespace TestSupport
