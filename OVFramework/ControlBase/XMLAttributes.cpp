/*
 * Keeps an element's attributes as text and converts a value only when a getter asks for it. The
 * number getters share GetNumber, which joins the lookup with one of the ValueForms readers and
 * turns an empty result into the error. Booleans and colours have no failing form, so their
 * getters never raise it.
 */
#include "OVFramework/ControlBase/XMLAttributes.h"

#include "OVFramework/ControlBase/ValueForms.h"
#include "OVFramework/ObjectBase/Exception.h"

#include <string>
#include <utility>

namespace OV {

XMLAttributes::XMLAttributes(const WString& element, std::vector<std::pair<WString, WString>> values)
    : m_element(element), m_values(std::move(values)) {}

// The pointer leads into m_values and lives no longer than this object.
const WString* XMLAttributes::Find(const char16_t* name) const {
    for (const auto& [attribute, value] : m_values) {
        if (attribute == name)
            return &value;
    }
    return nullptr;
}

// The destination is written only after the check, so it keeps its old value when the error is
// raised as well as when the attribute is absent.
template <class T, class Reader>
bool XMLAttributes::GetNumber(const char16_t* name, Reader read, T& out) const {
    const WString* value = Find(name);
    if (!value)
        return false;
    const auto number = read(value->GetView());
    if (!number)
        RaiseOutOfRange(name);
    out = *number;
    return true;
}

void XMLAttributes::RaiseOutOfRange(const char16_t* name) const {
    const WString* value = Find(name);
    // The value is looked up again for the message; an attribute that is absent shows as an empty
    // value.
    const std::string text = "the value \"" + std::string(value ? value->ToUTF8().GetBuffer() : "") +
                             "\" of attribute " + WString(name).ToUTF8().GetBuffer() + " of element " +
                             m_element.ToUTF8().GetBuffer() + " is out of range";
    throw Exception<std::out_of_range>(text);
}

bool XMLAttributes::GetString(const char16_t* name, WString& out) const {
    const WString* value = Find(name);
    if (value)
        out = *value;
    return value != nullptr;
}

bool XMLAttributes::GetBoolean(const char16_t* name, bool& out) const {
    const WString* value = Find(name);
    // A present value other than "True" stores false, even over a default of true.
    if (value)
        out = ReadBooleanValue(value->GetView());
    return value != nullptr;
}

bool XMLAttributes::GetReal(const char16_t* name, float& out) const {
    return GetNumber(name, ReadRealValue, out);
}

// Knows no hexadecimal: "0x10" gives 0 here and 16 through GetInteger.
bool XMLAttributes::GetWhole(const char16_t* name, int32_t& out) const {
    return GetNumber(name, ReadWholeValue, out);
}

bool XMLAttributes::GetInteger(const char16_t* name, int32_t& out) const {
    return GetNumber(name, ReadIntegerValue, out);
}

bool XMLAttributes::GetCoordinate(const char16_t* name, double& out) const {
    return GetNumber(name, ReadCoordinateValue, out);
}

bool XMLAttributes::GetColor(const char16_t* name, ColorT<float>& out) const {
    const WString* value = Find(name);
    // Malformed colour text still counts as present and replaces the caller's default.
    if (value)
        out = ReadColorValue(value->GetView());
    return value != nullptr;
}

} // namespace OV
