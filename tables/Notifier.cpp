#include "Notifier.h"

#include "CodePage.h"

namespace quenara {
namespace {

void appendHex(std::string& out, unsigned b) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += "\\x";
    out += kHex[(b >> 4) & 0xF];
    out += kHex[b & 0xF];
}

}  // namespace

std::string escapeControls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t at = i;
        const auto b = static_cast<unsigned char>(text[i]);
        if (b >= 0x80) {
            const char32_t c = nextUtf8(text, i);
            // A byte that begins no UTF-8 character, and a C1 control
            // (U+0080 to U+009F), are written out as the byte or the code.
            if (i - at == 1) appendHex(out, b);
            else if (c <= 0x9F) appendHex(out, static_cast<unsigned>(c));
            else out.append(text.substr(at, i - at));
            continue;
        }
        ++i;
        if (b >= 0x20 && b != 0x7F) {
            out += static_cast<char>(b);
            continue;
        }
        switch (b) {
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default: appendHex(out, b);
        }
    }
    return out;
}

}  // namespace quenara
