/*
 * Expands a printf-style format into UTF-16 text. Run copies plain units and gives each percent
 * sign to Parse, which fills a Directive; Write then takes the argument through Next, turns it
 * into a prefix and a body, and Pad lays these out within the width. Arguments are used strictly
 * in order, and surplus ones are ignored. All output goes through Put, which holds it to
 * kFormatLimit.
 */
#include "OVFramework/Utilities/Storage/FormatArgument.h"

#include "OVFramework/ObjectBase/Exception.h"

#include <charconv>
#include <cmath>
#include <string>

namespace OV {

// The same bits read differently by kind: all ones is -1.0 for Integer but about 1.8e19 for
// Unsigned. Next keeps Text from getting here.
double FormatArgument::GetFloating() const {
    switch (m_kind) {
    case Kind::Floating:
        return m_floating;
    case Kind::Integer:
        return static_cast<double>(static_cast<int64_t>(m_bits));
    default:
        return static_cast<double>(m_bits);
    }
}

namespace {

// One directive: %[flags][width][.precision][length]type.
struct Directive {
    // Outranks zeros in Pad, just as plus outranks space when the sign is chosen.
    bool left = false;
    bool plus = false;
    bool space = false;
    bool alternate = false;
    bool zeros = false;
    size_t width = 0;
    // Differs from a given 0: without a precision, f prints six decimals and integers may be
    // filled with zeros.
    int precision = -1; // none given
    int bits = 32;      // of an integer argument: h 16, hh 8, none and l 32, ll 64
    char16_t type = 0;
};

// Good for one Run, which uses up the format and argument positions and moves the output out. It
// borrows the format and the argument list, so both must outlive it.
class Formatter {
public:
    Formatter(const char16_t* format, std::initializer_list<FormatArgument> arguments)
        : m_format(format ? format : u""), m_next(arguments.begin()), m_end(arguments.end()) {}

    std::u16string Run() {
        // Once the limit is reached the rest of the format is not parsed, so a missing argument
        // there raises nothing.
        while (*m_format != 0 && m_output.size() < kFormatLimit) {
            if (*m_format != u'%') {
                Put(*m_format++);
                continue;
            }
            const char16_t* start = m_format++;
            Directive directive;
            // On failure Parse has stopped at the unit it could not use, and the loop copies that
            // one next: "%5q" writes "%5" here, then "q". No argument is consumed.
            if (!Parse(directive)) {
                // Not a directive the system uses: written as it stands.
                Put(std::u16string_view(start, m_format - start));
                continue;
            }
            Write(directive);
        }
        // The cut never leaves the first half of a surrogate pair behind.
        if (m_output.size() == kFormatLimit && m_output.back() >= 0xD800 && m_output.back() <= 0xDBFF)
            m_output.pop_back();
        return std::move(m_output);
    }

private:
    static bool IsDigit(char16_t unit) { return unit >= u'0' && unit <= u'9'; }

    // Without digits the result is 0, so "%.f" means precision 0. Capping at every step keeps the
    // product from overflowing however many digits follow: 99999 gives 16383.
    size_t Number() {
        size_t value = 0;
        while (IsDigit(*m_format)) {
            value = std::min<size_t>(value * 10 + (*m_format++ - u'0'), kFormatLimit);
        }
        return value;
    }

    // Flags may come in any order and repeat. Zeros before the width are taken as flags, so "%08d"
    // sets zeros and then reads width 8.
    bool Parse(Directive& directive) {
        for (;; ++m_format) {
            switch (*m_format) {
            case u'-':
                directive.left = true;
                continue;
            case u'+':
                directive.plus = true;
                continue;
            case u' ':
                directive.space = true;
                continue;
            case u'#':
                directive.alternate = true;
                continue;
            case u'0':
                directive.zeros = true;
                continue;
            default:
                break;
            }
            break;
        }
        directive.width = Number();
        if (*m_format == u'.') {
            ++m_format;
            directive.precision = static_cast<int>(Number());
        }
        if (*m_format == u'h') {
            ++m_format;
            directive.bits = 16;
            if (*m_format == u'h') {
                ++m_format;
                directive.bits = 8;
            }
        } else if (*m_format == u'l') {
            // A single l leaves bits at 32; only ll widens the argument to 64.
            ++m_format;
            if (*m_format == u'l') {
                ++m_format;
                directive.bits = 64;
            }
        } else if (*m_format == u'L') {
            ++m_format;
        }
        directive.type = *m_format;
        // The view leaves out the literal's terminator, so a format that ends inside a directive
        // fails here with m_format still on its zero, where Run stops.
        if (std::u16string_view(u"diuoxXcsfF%").find(directive.type) == std::u16string_view::npos)
            return false;
        ++m_format;
        return true;
    }

    // What a directive takes: text, an integer, or any number (a floating directive widens integers).
    enum class Wanted { Text, Integer, Number };

    // Signed and unsigned integers both fit an integer directive, because the directive and not
    // the argument decides how the bits are read.
    const FormatArgument& Next(Wanted wanted) {
        if (m_next == m_end)
            Raise(ErrorKind::InvalidArgument, {"a format directive has no argument"}, kSite);
        const FormatArgument& argument = *m_next++;
        const FormatArgument::Kind kind = argument.GetKind();
        const bool fits = wanted == Wanted::Text     ? kind == FormatArgument::Kind::Text
                          : wanted == Wanted::Number ? kind != FormatArgument::Kind::Text
                                                     : kind == FormatArgument::Kind::Integer ||
                                                           kind == FormatArgument::Kind::Unsigned;
        if (!fits)
            Raise(ErrorKind::InvalidArgument, {"a format argument does not fit its directive"}, kSite);
        return argument;
    }

    void Write(const Directive& directive) {
        switch (directive.type) {
        case u'%':
            Put(u'%');
            return;
        case u'c': {
            // Keeps the low 16 bits, so a character is one UTF-16 unit.
            const char16_t unit = static_cast<char16_t>(Next(Wanted::Integer).GetBits());
            Pad(directive, u"", std::u16string_view(&unit, 1), false);
            return;
        }
        case u's': {
            std::u16string_view text = Next(Wanted::Text).GetText();
            // Precision counts UTF-16 units, and substr stops by itself at the end of shorter
            // text.
            if (directive.precision >= 0)
                text = text.substr(0, static_cast<size_t>(directive.precision));
            Pad(directive, u"", text, false);
            return;
        }
        case u'f':
        case u'F':
            WriteFloating(directive, Next(Wanted::Number).GetFloating());
            return;
        default:
            WriteInteger(directive, Next(Wanted::Integer).GetBits());
        }
    }

    // Cuts the argument to the directive's size before printing. With 200, "%hhd" moves 0xC8 to
    // the top byte and back with its sign, giving -56, while "%hhu" of -1 gives 255.
    void WriteInteger(const Directive& directive, uint64_t bits) {
        const bool isSigned = directive.type == u'd' || directive.type == u'i';
        const int shift = 64 - directive.bits;
        uint64_t magnitude = directive.bits == 64 ? bits : (bits << shift) >> shift;
        std::u16string prefix;
        if (isSigned) {
            const int64_t value = directive.bits == 64 ? static_cast<int64_t>(bits)
                                                       : static_cast<int64_t>(bits << shift) >> shift;
            // Negating as unsigned also works for the lowest 64-bit value, whose magnitude does
            // not fit in int64_t.
            magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
            if (value < 0)
                prefix = u"-";
            else if (directive.plus)
                prefix = u"+";
            else if (directive.space)
                prefix = u" ";
        }
        const int base = directive.type == u'o'                             ? 8
                         : directive.type == u'x' || directive.type == u'X' ? 16
                                                                            : 10;
        char digits[64];
        char* end = std::to_chars(digits, digits + sizeof digits, magnitude, base).ptr;
        std::u16string body;
        // Zero with an explicit precision of 0 prints no digits.
        if (!(magnitude == 0 && directive.precision == 0)) {
            for (const char* digit = digits; digit != end; ++digit)
                body += static_cast<char16_t>(directive.type == u'X' ? std::toupper(*digit) : *digit);
        }
        // Precision is a minimum digit count that leaves out the sign: "%.3d" of -5 gives -005.
        if (directive.precision > 0 && body.size() < static_cast<size_t>(directive.precision))
            body.insert(0, directive.precision - body.size(), u'0');
        if (directive.alternate && magnitude != 0 && base == 16)
            prefix = directive.type == u'X' ? u"0X" : u"0x";
        // Comes after the precision zeros, so that a leading zero already there is enough: 8 gives
        // 010 for both "%#o" and "%#.3o". Zero under "%#.0o" gets its only digit here.
        if (directive.alternate && base == 8 && (body.empty() || body[0] != u'0'))
            body.insert(0, 1, u'0');
        // An explicit precision turns zero filling off, leaving blanks to make up the width.
        Pad(directive, prefix, body, directive.precision < 0);
    }

    void WriteFloating(const Directive& directive, double value) {
        const bool upper = directive.type == u'F';
        std::u16string prefix;
        // The sign bit is tested, not value < 0, so that negative zero keeps its minus; the digits
        // below come from the absolute value.
        if (std::signbit(value))
            prefix = u"-";
        else if (directive.plus)
            prefix = u"+";
        else if (directive.space)
            prefix = u" ";
        std::u16string body;
        if (!std::isfinite(value)) {
            body = std::isnan(value) ? (upper ? u"NAN" : u"nan") : (upper ? u"INF" : u"inf");
            // Zeros never fill up an infinity or NaN, even when the directive asks for them.
            Pad(directive, prefix, body, false);
            return;
        }
        const int precision = directive.precision < 0 ? 6 : directive.precision;
        // The largest double has 309 digits before the point, so 320 plus the precision holds any
        // finite value.
        std::string digits(320 + precision, '\0');
        char* end = std::to_chars(digits.data(), digits.data() + digits.size(), std::fabs(value),
                                  std::chars_format::fixed, precision)
                        .ptr;
        body.assign(digits.data(), end);
        // "%#.0f" of 3 gives "3.".
        if (directive.alternate && precision == 0)
            body += u'.';
        Pad(directive, prefix, body, true);
    }

    // Writes prefix and body within the directive's width: blanks on the left (or right with '-'), or
    // zeros between prefix and body when the directive asks for them and zeros apply.
    void Pad(const Directive& directive, std::u16string_view prefix, std::u16string_view body,
             bool zerosApply) {
        const size_t length = prefix.size() + body.size();
        const size_t fill = directive.width > length ? directive.width - length : 0;
        if (directive.left) {
            Put(prefix);
            Put(body);
            Put(std::u16string(fill, u' '));
        } else if (directive.zeros && zerosApply) {
            // The sign or 0x must precede the zeros: "%06d" of -42 gives -00042.
            Put(prefix);
            Put(std::u16string(fill, u'0'));
            Put(body);
        } else {
            Put(std::u16string(fill, u' '));
            Put(prefix);
            Put(body);
        }
    }

    void Put(char16_t unit) {
        if (m_output.size() < kFormatLimit)
            m_output += unit;
    }
    // The output never exceeds the limit, so the subtraction cannot wrap; text that does not fit
    // is cut.
    void Put(std::u16string_view units) { m_output += units.substr(0, kFormatLimit - m_output.size()); }

    static constexpr ErrorSite kSite{"OV::StringT<wchar_t,char>::Format", "utilities\\Storage/StringT", 0};

    const char16_t* m_format;
    const FormatArgument* m_next;
    const FormatArgument* m_end;
    std::u16string m_output;
};

} // namespace

// Building and running in one expression keeps the borrowed format and argument list alive for the
// whole run.
std::u16string FormatUTF16(const char16_t* format, std::initializer_list<FormatArgument> arguments) {
    return Formatter(format, arguments).Run();
}

} // namespace OV
