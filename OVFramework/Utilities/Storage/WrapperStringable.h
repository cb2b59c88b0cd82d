#pragma once

#include "OVFramework/ObjectBase/TaggableObject.h"
#include "OVFramework/Utilities/Storage/StringT.h"

namespace OV {

// A shared object that is a value of type V and prints it with ToStringFunction: text where a counted
// object is expected (clipboard text, the text of status notifications).
template <class V, StringT<char16_t, char> (*ToStringFunction)(const V&), class Base>
class LWrapperStringable : public V, public virtual Base {
public:
    static RCPtr<LWrapperStringable> Create(const V& value) {
        return RCPtr<LWrapperStringable>(new LWrapperStringable(value));
    }

    StringT<char16_t, char> ToString() const override { return ToStringFunction(*this); }

private:
    explicit LWrapperStringable(const V& value) : V(value) {}
};

inline StringT<char16_t, char> StringToString(const StringT<char16_t, char>& text) {
    return text;
}

} // namespace OV
