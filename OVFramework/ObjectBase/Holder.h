/*
 * Puts one heap-allocated value inside a reference-counted object, so that all holders of the
 * RCPtr see and change the same value.
 */
#pragma once

#include "OVFramework/ObjectBase/RefCountedObject.h"

#include <memory>

namespace OV {

// A shared box around one value.
template <class T>
class LHolder : public virtual LRefCountedObject {
public:
    // Needs a T that can be value-initialised; an int starts at 0.
    static RCPtr<LHolder> Create() { return RCPtr<LHolder>(new LHolder(T{})); }
    static RCPtr<LHolder> Create(const T& value) { return RCPtr<LHolder>(new LHolder(value)); }

    T& Value() { return *m_value; }
    const T& Value() const { return *m_value; }

private:
    explicit LHolder(const T& value) : m_value(std::make_unique<T>(value)) {}

    std::unique_ptr<T> m_value;
};

template <class T>
struct TypeName<LHolder<T>> {
    // For int this gives "class OV::LHolder<int>".
    static std::string Get() { return "class " + TemplateTypeName("OV::LHolder", {TypeName<T>::Get()}); }
};

} // namespace OV
