/*
 * Rewrites control bytes as visible text in one pass, copying other bytes unchanged.
 */
#include "Notifier.h"

namespace quenara {

std::string escapeControls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Unsigned, or UTF-8 bytes from 0x80 up could compare as negative and be escaped.
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b != 0x7F) {
            out += c;
            continue;
        }
        switch (c) {
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default: {
                static constexpr char kHex[] = "0123456789abcdef";
                out += "\\x";
                // High half first: 0x07 gives 0 then 7, two digits even below 0x10.
                out += kHex[b >> 4];
                out += kHex[b & 0xF];
            }
        }
    }
    return out;
}

}  // namespace quenara
