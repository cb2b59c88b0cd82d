#pragma once

#include "OVFramework/Utilities/Graphics/ColorT.h"
#include "OVFramework/Utilities/Storage/StringT.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace OV {

// The attributes of one element of a skin or string-table document, read in the value forms of the documents.
// A getter answers whether the attribute is present and leaves its destination untouched when it is not. A
// number that does not fit its form raises an out-of-range error that names the element, the attribute and
// the value: the reader stops the document there rather than take a cut or infinite number.
class XMLAttributes {
public:
    // The names and values as the element gives them; an element names each attribute once.
    XMLAttributes(const WString& element, std::vector<std::pair<WString, WString>> values);

    const WString& GetElementName() const { return m_element; }

    bool Has(const char16_t* name) const { return Find(name) != nullptr; }
    // Raises the out-of-range error for the attribute's value.
    [[noreturn]] void RaiseOutOfRange(const char16_t* name) const;

    bool GetString(const char16_t* name, WString& out) const;
    bool GetBoolean(const char16_t* name, bool& out) const;
    bool GetReal(const char16_t* name, float& out) const;
    bool GetWhole(const char16_t* name, int32_t& out) const;
    bool GetInteger(const char16_t* name, int32_t& out) const;
    bool GetCoordinate(const char16_t* name, double& out) const;
    bool GetColor(const char16_t* name, ColorT<float>& out) const;

private:
    const WString* Find(const char16_t* name) const;
    template <class T, class Reader>
    bool GetNumber(const char16_t* name, Reader read, T& out) const;

    WString m_element;
    // An element has a handful of attributes: a search through them beats a tree of them.
    std::vector<std::pair<WString, WString>> m_values;
};

} // namespace OV
