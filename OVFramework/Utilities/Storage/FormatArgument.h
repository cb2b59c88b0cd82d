#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

namespace OV {

// One argument of the system's printf-style formatting: a number or UTF-16 text.
class FormatArgument {
public:
    enum class Kind { Integer, Unsigned, Floating, Text };

    template <class T>
    FormatArgument(const T& value) {
        if constexpr (std::is_same_v<T, const char16_t*> || std::is_same_v<T, char16_t*>) {
            m_kind = Kind::Text;
            m_text = value ? std::u16string_view(value) : std::u16string_view(u"(null)");
        } else if constexpr (std::is_convertible_v<const T&, std::u16string_view>) {
            m_kind = Kind::Text;
            m_text = value;
        } else if constexpr (std::is_enum_v<T>) {
            SetInteger(static_cast<std::underlying_type_t<T>>(value));
        } else if constexpr (std::is_integral_v<T>) {
            SetInteger(value);
        } else if constexpr (std::is_floating_point_v<T>) {
            m_kind = Kind::Floating;
            m_floating = static_cast<double>(value);
        } else {
            // Narrow text has no directive: %s takes UTF-16.
            static_assert(sizeof(T) == 0, "a format argument is a number or UTF-16 text");
        }
    }

    Kind GetKind() const { return m_kind; }
    // An integer as its 64-bit pattern.
    uint64_t GetBits() const { return m_bits; }
    double GetFloating() const;
    std::u16string_view GetText() const { return m_text; }

private:
    template <class T>
    void SetInteger(T value) {
        m_kind = std::is_signed_v<T> ? Kind::Integer : Kind::Unsigned;
        m_bits = static_cast<uint64_t>(
            static_cast<std::conditional_t<std::is_signed_v<T>, int64_t, uint64_t>>(value));
    }

    Kind m_kind = Kind::Integer;
    uint64_t m_bits = 0;
    double m_floating = 0;
    std::u16string_view m_text;
};

// The longest text that formatting gives; longer output is cut.
inline constexpr size_t kFormatLimit = 16383;

// Formats as the C runtime's wide printf does, over UTF-16: flags "-+ 0#", width, precision, the lengths
// h, l (32 bits) and ll, and the directives d i u x X o c s f F %. A directive without an argument, or with
// an argument of the wrong kind (text for a number, a number for %s), raises "Invalid Argument".
std::u16string FormatUTF16(const char16_t* format, std::initializer_list<FormatArgument> arguments);

} // namespace OV
