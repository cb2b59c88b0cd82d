/*
 * Notes a variable's value before changing it, then restores it or unsets the variable at the end.
 */
#include "tests/Support/ScopedEnvironment.h"

#include <cstdlib>

namespace TestSupport {

ScopedEnvironment::ScopedEnvironment(const char* name, std::optional<std::string> value) : m_name(name) {
    // Copied now, since the setenv below may invalidate the pointer.
    if (const char* old = std::getenv(name))
        m_old = old;
    if (value)
        setenv(name, value->c_str(), 1);
    else
        unsetenv(name);
}

ScopedEnvironment::~ScopedEnvironment() {
    if (m_old)
        setenv(m_name.c_str(), m_old->c_str(), 1);
    else
        unsetenv(m_name.c_str());
}

} // namespace TestSupport
