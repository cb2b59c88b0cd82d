/*
 * Holds the process-wide choice of clipboard and converts its text between UTF-16 and the two byte
 * forms. Callers reach the installed clipboard through GetSystemClipboard, which falls back to one
 * that refuses to open, so they need no null check. Outgoing text passes through one
 * surrogate-aware walk that both encoders share; incoming bytes are first cut at their NUL and
 * then decoded. Malformed input does not stop a conversion: a replacement takes its place.
 */
#include "Platform/Window/Clipboard.h"

namespace Platform::Window {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The clipboard of a run without a display: it never opens and holds nothing.
class NoClipboard final : public Clipboard {
public:
    bool Open(WindowId) override { return false; }
    bool Empty() override { return false; }
    bool PlaceText(std::u16string_view) override { return false; }
    bool PlaceMarker() override { return false; }
    void Close() override {}
    uint32_t GetSequenceNumber() override { return 0; }
    bool IsTextAvailable() override { return false; }
    bool IsMarkerAvailable() override { return false; }
    std::optional<std::u16string> ReadText() override { return std::nullopt; }
};

// Not owned: whoever installs a clipboard keeps it alive until it is replaced or removed with
// null.
Clipboard* g_installed = nullptr;

// Calls the visitor with each code point of the UTF-16 text, lone surrogates as U+FFFD.
template <class Visitor>
void ForEachCodePoint(std::u16string_view text, Visitor visit) {
    for (size_t i = 0; i < text.size(); ++i) {
        const char32_t unit = text[i];
        // The bound on i + 1 comes before the read of the next unit, so a high surrogate at the
        // very end counts as lone.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // For D83D DE00 this is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            visit(0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            // The low surrogate is used up with its partner; without this step it would be visited
            // again as a lone one.
            ++i;
        } else {
            visit(unit >= 0xD800 && unit <= 0xDFFF ? kReplacement : unit);
        }
    }
}

void AppendUtf16(std::u16string& out, char32_t point) {
    if (point < 0x10000) {
        out.push_back(static_cast<char16_t>(point));
    } else {
        // The reverse of the pairing above: 0x1F600 leaves 0xF600, whose top bits 0x3D give D83D
        // and low ten bits 0x200 give DE00.
        point -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (point >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (point & 0x3FF)));
    }
}

std::string_view UpToNul(std::string_view bytes) {
    // Without a NUL, find gives npos and substr keeps the whole text.
    return bytes.substr(0, bytes.find('\0'));
}

} // namespace

void SetSystemClipboard(Clipboard* clipboard) {
    g_installed = clipboard;
}

Clipboard& GetSystemClipboard() {
    static NoClipboard none;
    return g_installed ? *g_installed : none;
}

std::string ToClipboardUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    ForEachCodePoint(text, [&](char32_t point) {
        // Each further byte carries six bits, the lead byte the rest: U+20AC becomes E2 82 AC.
        if (point < 0x80) {
            out.push_back(static_cast<char>(point));
        } else if (point < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (point >> 6)));
            out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
        } else if (point < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (point >> 12)));
            out.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (point >> 18)));
            out.push_back(static_cast<char>(0x80 | ((point >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
        }
    });
    return out;
}

std::string ToClipboardLatin1(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    // Working by code point makes a surrogate pair one '?' rather than two.
    ForEachCodePoint(text,
                     [&](char32_t point) { out.push_back(point < 0x100 ? static_cast<char>(point) : '?'); });
    return out;
}

std::u16string FromClipboardUtf8(std::string_view bytes) {
    bytes = UpToNul(bytes);
    std::u16string out;
    out.reserve(bytes.size());
    size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        size_t length = 0;
        char32_t point = 0;
        char32_t least = 0;
        // Bytes that cannot lead a sequence, such as 0x80, C0 or F5, match no branch and keep
        // length 0, which marks them invalid.
        if (lead < 0x80) {
            length = 1;
            point = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            point = lead & 0x1F;
            least = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            point = lead & 0x0F;
            least = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            point = lead & 0x07;
            least = 0x10000;
        }
        // A bad sequence gives one replacement for its longest valid beginning (or the lone byte).
        size_t taken = 1;
        bool valid = length != 0;
        for (; valid && taken < length; ++taken) {
            if (i + taken >= bytes.size() || (static_cast<unsigned char>(bytes[i + taken]) & 0xC0) != 0x80) {
                // The byte that broke the sequence is not counted in taken, so it is decoded
                // afresh: E2 82 41 gives U+FFFD and then 'A'.
                valid = false;
                break;
            }
            point = (point << 6) | (static_cast<unsigned char>(bytes[i + taken]) & 0x3F);
        }
        // The least value rejects overlong forms: E0 80 80 decodes to 0, below 0x800. Encoded
        // surrogates and values past U+10FFFF fail here too, each complete sequence giving one
        // replacement.
        if (valid && (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)))
            valid = false;
        AppendUtf16(out, valid ? point : kReplacement);
        i += taken;
    }
    return out;
}

std::u16string FromClipboardLatin1(std::string_view bytes) {
    bytes = UpToNul(bytes);
    std::u16string out;
    out.reserve(bytes.size());
    // Latin-1 bytes equal their code points; the unsigned cast keeps E9 from being sign-extended
    // to FFE9 where char is signed.
    for (const char byte : bytes)
        out.push_back(static_cast<unsigned char>(byte));
    return out;
}

} // namespace Platform::Window
