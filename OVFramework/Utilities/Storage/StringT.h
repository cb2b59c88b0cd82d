#pragma once

#include "OVFramework/ObjectBase/RefCountedObject.h"
#include "OVFramework/Utilities/Storage/ConvertUTF.h"
#include "OVFramework/Utilities/Storage/FormatArgument.h"
#include "OVFramework/Utilities/Storage/StringBuffer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

namespace OV {

template <class C, class O>
class StringArrayT;

// The system's text: C is the code unit (char16_t for UTF-16, char for UTF-8), O the other width.
//
// A string is a handle on a shared, counted buffer. Shareable buffers hold exactly the text and one zero
// unit and are never written. Lock makes the buffer private (copying it when others share it) and marks it
// unshareable, so that any other pointer that takes it gets its own copy; the locked buffer's length is its
// capacity and the text ends at the first zero unit. Unlock makes it shareable and exactly sized again.
template <class C, class O>
class StringT {
    static_assert((std::is_same_v<C, char16_t> && std::is_same_v<O, char>) ||
                  (std::is_same_v<C, char> && std::is_same_v<O, char16_t>));
    static constexpr bool kWide = std::is_same_v<C, char16_t>;

public:
    using View = std::basic_string_view<C>;

    // Asks for the whole of a zero-terminated text.
    static constexpr int32_t kWhole = 0x7FFFFFFE;

    StringT() : m_representation(EmptyStringRepresentation<C>()) {}

    explicit StringT(C unit) : m_representation(CreateStringBuffer<C>(unit == 0 ? 1 : 2)) {
        WritableUnits()[0] = unit;
    }

    // Shares a shareable buffer; copies only the text out of a locked one.
    StringT(const StringT& other) : m_representation(other.IsLocked() ? nullptr : other.m_representation) {
        if (other.IsLocked())
            Assign(other.GetBuffer(), other.GetLength());
    }

    StringT(const C* text) { Assign(text, kWhole); }

    // The other width's text, converted; a count below 0 takes the whole zero-terminated text. Ill-formed
    // input keeps what was converted before it: callers that must know use ConvertUTF8ToUTF16 and
    // ConvertUTF16ToUTF8 on a string, which report it.
    StringT(const O* text, int32_t count = -1) { Convert(m_representation, text, count); }
    // The whole zero-terminated text, so that a lone surrogate at its end is converted too.
    StringT(const StringT<O, C>& other) : StringT(other.GetBuffer()) {}

    virtual ~StringT() = default;

    // Takes the other's buffer; a locked string receives a copy of the other's text in its own buffer.
    StringT& operator=(const StringT& other) {
        if (IsLocked() || other.IsLocked())
            return Assign(other.GetBuffer(), other.GetLength());
        if (m_representation != other.m_representation)
            m_representation = other.m_representation;
        return *this;
    }

    // At most count units of text, up to its first zero. A locked string keeps its buffer and takes as much
    // as its capacity holds.
    StringT& Assign(const C* text, int32_t count) {
        if (!text || text[0] == 0 || count == 0) {
            Empty();
            return *this;
        }
        const uint32_t length = UnitsBefore(text, count < 0 ? kWhole : count);
        if (IsLocked()) {
            WriteLocked(0, text, length);
        } else {
            RCPtr<LIBuffer> buffer = CreateStringBuffer<C>(int64_t{length} + 1);
            std::memcpy(buffer->GetData(), text, length * sizeof(C));
            m_representation = buffer;
        }
        return *this;
    }

    // At most count bytes of UTF-8 text, converted; answers the conversion's result.
    OVRESULT AssignNarrow(const O* text, int32_t count) requires kWide {
        return AssignConverted(text, count);
    }

    // At most count units of the other width's text (all of it when count is below 0), converted. E_FAIL
    // when the text is ill-formed or does not fit a locked string; the string then holds what came before.
    OVRESULT AssignConverted(const O* text, int32_t count) {
        if (!text || text[0] == 0 || count == 0) {
            Empty();
            return S_OK;
        }
        ConstRCPtr<LIBuffer> converted;
        const int32_t units = count < 0 ? -1 : static_cast<int32_t>(UnitsBefore(text, count));
        OVRESULT result = Convert(converted, text, units);
        const uint32_t length = converted->GetLength() / sizeof(C) - 1;
        if (IsLocked()) {
            if (!WriteLocked(0, static_cast<const C*>(converted->GetData()), length))
                result = E_FAIL;
        } else if (length == 0) {
            Empty();
        } else {
            m_representation = converted;
        }
        return result;
    }

    // A locked string keeps its buffer with an empty text; any other shares the empty buffer.
    void Empty() {
        if (IsLocked())
            WritableUnits()[0] = 0;
        else
            m_representation = EmptyStringRepresentation<C>();
    }

    // A writable buffer of units units (0: the length + 1), the last one zero; null when locked already.
    C* Lock(int32_t units = 0) {
        if (IsLocked() || units < 0)
            return nullptr;
        const uint32_t capacity = units == 0 ? GetLength() + 1 : static_cast<uint32_t>(units);
        if (m_representation->GetReferenceCount() > 1) {
            m_representation = m_representation->CopyRange(capacity * sizeof(C), 0);
            if (!m_representation)
                Raise(ErrorKind::Runtime, {},
                      {TypeName<StringT>::Method("Lock"), "utilities\\Storage/StringT", 751});
        }
        LIBuffer* buffer = WritableBuffer();
        const uint32_t oldBytes = buffer->GetLength();
        buffer->SetLength(capacity * sizeof(C));
        if (buffer->GetLength() > oldBytes)
            buffer->Fill8(0, oldBytes, -1);
        buffer->SetUnshareable(true);
        WritableUnits()[capacity - 1] = 0;
        return WritableUnits();
    }

    // Ends a lock: 1 when the string was not locked, else 0.
    int32_t Unlock() {
        if (!IsLocked())
            return 1;
        const uint32_t length = GetLength();
        if (length == 0) {
            m_representation = EmptyStringRepresentation<C>();
            return 0;
        }
        LIBuffer* buffer = WritableBuffer();
        buffer->SetUnshareable(false);
        buffer->SetLength((length + 1) * sizeof(C));
        WritableUnits()[length] = 0; // the writer may have filled the whole capacity
        return 0;
    }

    const C* GetBuffer() const { return static_cast<const C*>(m_representation->GetData()); }

    int32_t GetLength() const {
        if (IsLocked())
            return static_cast<int32_t>(UnitsBefore(GetBuffer(), Capacity()));
        return static_cast<int32_t>(Capacity() - 1);
    }

    bool IsEmpty() const { return GetBuffer()[0] == 0; }

    View GetView() const { return View(GetBuffer(), GetLength()); }

    bool operator==(const StringT& other) const {
        return m_representation == other.m_representation || GetView() == other.GetView();
    }
    bool operator==(const C* text) const {
        if (!text || text[0] == 0)
            return IsEmpty();
        return GetView() == View(text);
    }
    // Ill-formed text of the other width equals nothing.
    bool operator==(const O* text) const {
        StringT converted;
        return Succeeded(converted.AssignConverted(text, -1)) && *this == converted;
    }

    // As _wcsicmp compares: ASCII letters folded to lower case, then unit by unit; below, at or above 0.
    int32_t CompareWithoutCase(const StringT& other) const {
        const View a = GetView();
        const View b = other.GetView();
        const size_t common = std::min(a.size(), b.size());
        for (size_t index = 0; index < common; ++index) {
            const auto x = static_cast<std::make_unsigned_t<C>>(FoldedToLower(a[index]));
            const auto y = static_cast<std::make_unsigned_t<C>>(FoldedToLower(b[index]));
            if (x != y)
                return x < y ? -1 : 1;
        }
        return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
    }

    // Code-unit order without case folding: the key order of every map keyed by text.
    bool operator<(const StringT& other) const {
        return m_representation != other.m_representation && GetView() < other.GetView();
    }

    // count units from start. A start below 0 counts from the end; a negative count means to the end.
    StringT Mid(int32_t start, int32_t count) const {
        const View range = RangeView(Range(start, count));
        StringT result;
        result.Assign(range.data(), static_cast<int32_t>(range.size()));
        return result;
    }
    // To the end (as Mid(start, length - start)).
    StringT Mid(int32_t start) const { return Mid(start, -1); }
    StringT Left(int32_t count) const { return Mid(0, count); }
    StringT Right(int32_t count) const {
        return count <= 0 ? StringT() : Mid(GetLength() - std::min(count, GetLength()));
    }

    // The index in the whole text of the first occurrence of what in Mid(start), or -1; an empty what is
    // found at once. A negative start counts back from the end, as Mid does (-3 searches the last three
    // units); one that reaches before the text searches the whole text.
    int32_t Find(const StringT& what, int32_t start = 0) const {
        const TextRange range = Range(start, -1);
        const size_t found = RangeView(range).find(what.GetView());
        return found == View::npos ? -1 : static_cast<int32_t>(range.first + found);
    }

    // The byte as UTF-8 text of its own: a byte of 0x80 or above is no character and is never found.
    int32_t Find(char byte, int32_t start) const requires kWide {
        return IsAscii(byte) ? Find(StringT(C(byte)), start) : -1;
    }
    // A UTF-16 unit would be cut to its low byte: search for a string instead.
    int32_t Find(char16_t unit, int32_t start) const requires kWide = delete;

    // E_INVALIDARG and no change when position is past the end.
    OVRESULT Insert(int32_t position, const StringT& other) {
        if (static_cast<uint32_t>(position) > static_cast<uint32_t>(GetLength()))
            return E_INVALIDARG;
        const StringT source(other); // keeps the units alive when other is this string
        InsertUnits(static_cast<uint32_t>(position), source.GetBuffer(),
                    static_cast<uint32_t>(source.GetLength()));
        return S_OK;
    }
    // The first count units of text, or all of it.
    OVRESULT Insert(int32_t position, const C* text, int32_t count = kWhole) {
        StringT inserted;
        inserted.Assign(text, count < 0 ? kWhole : count);
        return Insert(position, inserted);
    }
    OVRESULT Insert(int32_t position, const O* text) { return Insert(position, StringT(text)); }

    // A zero unit appends nothing.
    StringT& Append(C unit) {
        InsertUnits(static_cast<uint32_t>(GetLength()), &unit, unit == 0 ? 0 : 1);
        return *this;
    }
    StringT& operator+=(C unit) { return Append(unit); }

    // The byte as UTF-8 text of its own: a byte of 0x80 or above appends nothing.
    StringT& AppendChar(char byte) requires kWide { return IsAscii(byte) ? Append(C(byte)) : *this; }
    // A UTF-16 unit would be cut to its low byte: use Append.
    StringT& AppendChar(char16_t unit) requires kWide = delete;

    StringT& operator+=(const StringT& other) {
        const StringT source(other); // keeps the units alive when other is this string
        InsertUnits(static_cast<uint32_t>(GetLength()), source.GetBuffer(),
                    static_cast<uint32_t>(source.GetLength()));
        return *this;
    }
    StringT operator+(const StringT& other) const {
        StringT result(*this);
        result += other;
        return result;
    }

    // Every unit that occurs in set becomes replacement; a zero replacement changes nothing.
    void ReplaceAny(const StringT& set, C replacement) {
        const View text = GetView();
        if (replacement == 0 || text.find_first_of(set.GetView()) == View::npos)
            return;
        const bool wasLocked = IsLocked();
        if (!wasLocked)
            Lock();
        C* units = WritableUnits();
        for (size_t index = 0; index < text.size(); ++index) {
            if (set.GetView().find(units[index]) != View::npos)
                units[index] = replacement;
        }
        if (!wasLocked)
            Unlock();
    }

    // Copies with the ASCII letters changed; every other unit stays.
    StringT ToUpper() const {
        return Mapped([](C unit) { return unit >= 'a' && unit <= 'z' ? C(unit - 32) : unit; });
    }
    StringT ToLower() const { return Mapped(&FoldedToLower); }

    // Copies without the leading (trailing) units that occur in set.
    StringT TrimLeft(const StringT& set = Blanks()) const {
        const size_t skip = GetView().find_first_not_of(set.GetView());
        return skip == View::npos ? StringT() : Mid(static_cast<int32_t>(skip));
    }
    StringT TrimRight(const StringT& set = Blanks()) const {
        const size_t last = GetView().find_last_not_of(set.GetView());
        return last == View::npos ? StringT() : Left(static_cast<int32_t>(last + 1));
    }
    StringT Trim() const { return TrimLeft().TrimRight(); }

    // The pieces between separator units: consecutive separators give empty pieces, a trailing one none.
    // Every piece is returned; maxCount has no effect.
    StringArrayT<C, O> Split(const StringT& separators, int32_t maxCount = -1) const;

    StringT Copy() const { return *this; }

    StringT<O, C> ToUTF8() const requires kWide { return StringT<O, C>(*this); }

    // The leading number as _wtoi and _wtof read it: blanks, a sign, digits; 0 when there is none.
    int32_t ToInt() const;
    double ToDouble() const;

    // printf-style formatting over UTF-16 (%s takes UTF-16 text); the result is cut at 16383 units.
    template <class... Arguments>
    static StringT Format(const C* format, const Arguments&... arguments) requires kWide {
        return StringT(FormatUTF16(format, {MakeArgument(arguments)...}).c_str());
    }

    // The representation, for code that tells strings apart by their buffer.
    const ConstRCPtr<LIBuffer>& GetRepresentation() const { return m_representation; }

private:
    template <class, class>
    friend class StringT;

    static FormatArgument MakeArgument(const StringT& text) { return FormatArgument(text.GetView()); }
    template <class T>
    static FormatArgument MakeArgument(const T& value) {
        return FormatArgument(value);
    }

    static const StringT& Blanks() {
        static const C blanks[] = {' ', '\t', '\r', '\n', 0};
        static const StringT set(blanks);
        return set;
    }

    static bool IsAscii(char byte) { return static_cast<unsigned char>(byte) < 0x80; }
    static C FoldedToLower(C unit) { return unit >= 'A' && unit <= 'Z' ? C(unit + 32) : unit; }

    static OVRESULT Convert(ConstRCPtr<LIBuffer>& representation, const O* text, int32_t count) {
        if constexpr (kWide)
            return ConvertUTF8ToUTF16(representation, text, count);
        else
            return ConvertUTF16ToUTF8(representation, text, count);
    }

    // The units of text before its first zero, at most limit.
    template <class U>
    static uint32_t UnitsBefore(const U* text, uint32_t limit) {
        uint32_t length = 0;
        while (length < limit && text[length] != 0)
            ++length;
        return length;
    }

    bool IsLocked() const { return m_representation && !m_representation->IsShareable(); }

    // The buffer's length in units: the capacity of a locked buffer, the length + 1 of a shareable one.
    uint32_t Capacity() const { return m_representation->GetLength() / sizeof(C); }

    // Only a string's own buffer is ever written: a private locked one, or a new one not yet shared.
    LIBuffer* WritableBuffer() { return const_cast<LIBuffer*>(m_representation.Get()); }
    C* WritableUnits() { return static_cast<C*>(WritableBuffer()->GetData()); }

    // Writes into the locked buffer from index, cut so that the text and its zero fit the capacity; false
    // when it was cut.
    bool WriteLocked(uint32_t index, const C* units, uint32_t count) {
        const uint32_t capacity = Capacity();
        const uint32_t written = index + 1 >= capacity ? 0 : std::min(count, capacity - 1 - index);
        std::memmove(WritableUnits() + index, units, written * sizeof(C));
        WritableUnits()[std::min(index + written, capacity - 1)] = 0;
        return written == count;
    }

    // Opens room for count units at index and copies them there; a locked buffer grows to hold them, and
    // never shrinks below the room its writer was given. The units must not lie in this string's buffer.
    void InsertUnits(uint32_t index, const C* units, uint32_t count) {
        if (count == 0)
            return;
        const uint32_t length = static_cast<uint32_t>(GetLength());
        const int64_t capacity = int64_t{length} + count + 1;
        if (capacity > kWhole)
            RaiseBadAllocation();
        const bool wasLocked = IsLocked();
        if (wasLocked) {
            if (capacity > Capacity())
                WritableBuffer()->SetLength(static_cast<uint32_t>(capacity * sizeof(C)));
        } else
            Lock(static_cast<int32_t>(capacity));
        C* text = WritableUnits();
        std::memmove(text + index + count, text + index, (length - index) * sizeof(C));
        std::memcpy(text + index, units, count * sizeof(C));
        text[length + count] = 0;
        if (!wasLocked)
            Unlock();
    }

    // Where a range starts (which may lie past the end when it is empty) and how many units it holds.
    struct TextRange {
        int64_t first;
        int64_t size;
    };

    // start and count as Mid takes them, made into the range of the text they name.
    TextRange Range(int32_t start, int32_t count) const {
        const int64_t length = GetLength();
        int64_t first = start;
        int64_t size = count;
        if (first < 0) {
            first += length;
            if (first < 0) {
                // The part before the text is cut off; when nothing of the range is left, the result is
                // empty.
                if (size >= 0 && (size += first) <= 0)
                    return {0, 0};
                first = 0;
            }
        }
        if (first >= length || size == 0)
            return {first, 0};
        if (size < 0 || first + size > length)
            size = length - first;
        return {first, size};
    }

    View RangeView(const TextRange& range) const {
        return range.size == 0
                   ? View()
                   : GetView().substr(static_cast<size_t>(range.first), static_cast<size_t>(range.size));
    }

    // The text up to its first unit outside ASCII, where every number ends, for the C runtime's readers.
    std::string LeadingAscii() const {
        const View text = GetView();
        const auto end = std::find_if(text.begin(), text.end(), [](C unit) {
            return static_cast<std::make_unsigned_t<C>>(unit) > 0x7F;
        });
        return std::string(text.begin(), end);
    }

    template <class Map>
    StringT Mapped(Map map) const {
        std::basic_string<C> units(GetView());
        for (C& unit : units)
            unit = map(unit);
        return StringT(units.c_str());
    }

    ConstRCPtr<LIBuffer> m_representation;
};

template <class C, class O>
int32_t StringT<C, O>::ToInt() const {
    const long long value = std::strtoll(LeadingAscii().c_str(), nullptr, 10);
    return static_cast<int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

template <class C, class O>
double StringT<C, O>::ToDouble() const {
    return std::strtod(LeadingAscii().c_str(), nullptr);
}

using WString = StringT<char16_t, char>;
using UTF8String = StringT<char, char16_t>;

// Checked conversions into a string: E_FAIL when the text is ill-formed or ends inside a character (the
// string then holds what came before). Text from argv and the file system goes through these.
OVRESULT ConvertUTF8ToUTF16(WString& out, const char* text, int32_t count);
OVRESULT ConvertUTF16ToUTF8(UTF8String& out, const char16_t* text, int32_t count);

// value as decimal digits with a point before the last decimals of them: 123, 2 gives "1.23", 5, 2 ".05".
WString FormatFixedPoint(int32_t value, int32_t decimals);
// x with decimals decimals; below 0, six.
WString FormatDouble(double x, int32_t decimals);

template <class C, class O>
struct TypeName<StringT<C, O>> {
    static std::string Get() { return "class " + Plain(); }
    static std::string Plain() {
        return TemplateTypeName("OV::StringT", {TypeName<C>::Get(), TypeName<O>::Get()});
    }
    static std::string Method(std::string_view method) { return Plain() + "::" + std::string(method); }
};

// The text of a value that has none of its own: the name of its type.
template <class T>
WString ToString(const T&) {
    return WString(TypeName<T>::Get().c_str());
}
// The object's own text; empty for an empty pointer.
template <class T>
WString ToString(const ConstRCPtr<T>& pointer) {
    return pointer ? pointer->ToString() : WString();
}
template <class T>
WString ToString(const RCPtr<T>& pointer) {
    return ToString(static_cast<const ConstRCPtr<T>&>(pointer));
}

} // namespace OV

#include "OVFramework/Utilities/Storage/StringArrayT.h"
