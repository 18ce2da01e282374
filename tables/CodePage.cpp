/*
 * Translates table text between three single-byte code pages and UTF-8, with Unicode code points
 * as the common ground. Bytes below 0x80 are the same in all three pages, so only the upper half
 * needs the 128-entry tables, read forwards to decode and searched to encode. Direct conversion
 * between two pages uses byte maps built from those tables on first use. The one mutable state is
 * the code page of unmarked tables, an atomic that codePageOf and markOf consult, so it must be
 * set before such tables are interpreted.
 */
#include "CodePage.h"

#include <array>
#include <atomic>

namespace quenara {
namespace {

// In each of the three tables, entry k is the Unicode character of byte 0x80 + k. The order is the
// data: an entry moved or dropped changes how stored text reads.
const char16_t kCP437[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};
const char16_t kCP850[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x00C1, 0x00C2, 0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x00A4, 0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE, 0x00CF, 0x2518, 0x250C,
    0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580, 0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4, 0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6,
    0x00A7, 0x00F7, 0x00B8, 0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0};
const char16_t kCP1252[128] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152,
    0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122,
    0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, 0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6,
    0x00A7, 0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF, 0x00B0, 0x00B1, 0x00B2, 0x00B3,
    0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF, 0x00C0,
    0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7, 0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD,
    0x00CE, 0x00CF, 0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7, 0x00D8, 0x00D9, 0x00DA,
    0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF, 0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7,
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF, 0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4,
    0x00F5, 0x00F6, 0x00F7, 0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF};

const char16_t* tableOf(CodePage cp) {
    switch (cp) {
        case CodePage::Cp437: return kCP437;
        case CodePage::Cp850: return kCP850;
        case CodePage::Cp1252: return kCP1252;
    }
    return kCP1252;
}

// Upper case of one code point, for the letters the three tables can hold; anything else comes
// back unchanged.
char16_t upperOf(char16_t c) {
    if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 32);
    // Latin-1 capitals lie 32 below their small letters, as 0xF1 - 32 = 0xD1. The division sign
    // 0xF7 sits inside the range and would otherwise become the multiplication sign 0xD7.
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return static_cast<char16_t>(c - 32);
    // The capital of this letter lies outside Latin-1, and the three letters of the next line have
    // theirs one code below, so neither follows the rule of 32.
    if (c == 0xFF) return 0x178;
    if (c == 0x161 || c == 0x153 || c == 0x17E) return static_cast<char16_t>(c - 1);
    return c;
}

// Three bytes at most are enough, because the callers pass 16-bit table entries and no table holds
// a surrogate. U+00F1 gives 0xC3 0xB1; U+20AC gives 0xE2 0x82 0xAC.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) out += static_cast<char>(c);
    else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Whether the byte above 0x7F of a table names a character: code page
// 1252 leaves five bytes undefined, kept in its table as C1 controls.
bool defined(char16_t c) { return c < 0x80 || c > 0x9F; }

// The byte of `cp` that holds `c`, or -1.
int byteOf(char32_t c, CodePage cp) {
    if (c < 0x80) return static_cast<int>(c);
    const char16_t* t = tableOf(cp);
    // A linear search, which is cheap for single characters; whole texts going from page to page
    // use the maps of translation() instead.
    for (int k = 0; k < 128; ++k)
        if (t[k] == c) return 0x80 + k;
    return -1;
}

// Byte-for-byte translation between two code pages; -1 where the target
// lacks the character.
struct Translation {
    // Wider than a byte so that -1 can stand beside the values 0 to 255.
    int16_t to[256];
};

const Translation& translation(CodePage from, CodePage to) {
    // Built once, on the first call, and the language makes that initialization safe between
    // threads. The index is from * 3 + to, so Cp850 to Cp1252 is 1 * 3 + 2 = 5. It relies on the
    // enumerators being 0, 1 and 2 in the order declared: a new code page changes the 3s and the
    // 9.
    static const auto tables = [] {
        std::array<Translation, 9> all{};
        for (int f = 0; f < 3; ++f)
            for (int t = 0; t < 3; ++t) {
                Translation& tr = all[static_cast<size_t>(f * 3 + t)];
                for (int b = 0; b < 256; ++b)
                    tr.to[b] = static_cast<int16_t>(
                        b < 0x80 ? b : byteOf(tableOf(static_cast<CodePage>(f))[b - 0x80], static_cast<CodePage>(t)));
            }
        return all;
    }();
    return tables[static_cast<size_t>(static_cast<int>(from) * 3 + static_cast<int>(to))];
}

// Atomic because it is shared by the whole process and may be read in one thread while another
// sets it.
std::atomic<CodePage> gUnmarked{CodePage::Cp1252};

}  // namespace

// The caller must pass i < s.size(), as the first byte is read without a test. Each path advances
// i by at least one, so a loop over the text ends.
char32_t nextUtf8(std::string_view s, size_t& i) {
    const auto at = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b = at(i);
    size_t n;
    // min is the smallest code point that needs a sequence of this length. It exposes overlong
    // forms: 0xC0 0x80 decodes to 0, below 0x80, and is refused.
    char32_t c, min;
    if (b < 0x80) {
        ++i;
        return b;
    }
    if ((b & 0xE0) == 0xC0) {
        n = 2;
        c = b & 0x1F;
        min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        n = 3;
        c = b & 0x0F;
        min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
        n = 4;
        c = b & 0x07;
        min = 0x10000;
    } else {
        ++i;
        return 0xFFFD;
    }
    // A sequence cut off by the end of the text. Testing here keeps the loop below inside the
    // string.
    if (i + n > s.size()) {
        ++i;
        return 0xFFFD;
    }
    // Each continuation byte adds six bits: 0xC3 0xB1 starts as 3, then (3 << 6) | 0x31 = 0xF1.
    // When one is wrong, only the lead byte is skipped, so 0xE2 0x82 0x41 gives U+FFFD twice and
    // then the letter A.
    for (size_t k = 1; k < n; ++k) {
        if ((at(i + k) & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        c = (c << 6) | (at(i + k) & 0x3F);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += n;
    return c;
}

void setUnmarkedCodePage(CodePage cp) { gUnmarked.store(cp); }
CodePage unmarkedCodePage() { return gUnmarked.load(); }

CodePage codePageOf(uint8_t ld) {
    switch (ld) {
        // The answer for an unmarked table follows the current setting, so the same byte can name
        // another code page after setUnmarkedCodePage.
        case 0x00: return unmarkedCodePage();
        // The national OEM drivers of MS-DOS name code page 437 or 850 too;
        // 0x18 (Spanish OEM) is common among older accounting data.
        case 0x01:
        case 0x09:
        case 0x0B:
        case 0x0D:
        case 0x0F:
        case 0x11:
        case 0x15:
        case 0x18:
        case 0x19:
        case 0x1B: return CodePage::Cp437;
        case 0x02:
        case 0x0A:
        case 0x0E:
        case 0x10:
        case 0x12:
        case 0x14:
        case 0x16:
        case 0x1A:
        case 0x1D:
        case 0x25:
        case 0x37:
        case 0x55:
        case 0x56: return CodePage::Cp850;
        // Takes in 0x03, the mark languageDriverOf gives for 1252, and every value not listed
        // above.
        default: return CodePage::Cp1252;
    }
}

// One mark per code page, chosen so that codePageOf turns it back into the same page. It is never
// 0, which would mean no mark.
uint8_t languageDriverOf(CodePage cp) {
    switch (cp) {
        case CodePage::Cp437: return 0x01;
        case CodePage::Cp850: return 0x02;
        case CodePage::Cp1252: return 0x03;
    }
    return 0x03;
}

uint8_t markOf(uint8_t languageDriver) {
    // A mark already there is kept as it is: 0x18 stays 0x18 and is not reduced to the 0x01 of its
    // code page.
    return languageDriver ? languageDriver : languageDriverOf(unmarkedCodePage());
}

int codePageNumber(CodePage cp) {
    switch (cp) {
        case CodePage::Cp437: return 437;
        case CodePage::Cp850: return 850;
        case CodePage::Cp1252: return 1252;
    }
    return 1252;
}

std::string toUtf8(std::string_view bytes, CodePage cp) {
    const char16_t* t = tableOf(cp);
    std::string out;
    // A lower bound only: a byte above 0x7F grows to two or three.
    out.reserve(bytes.size());
    for (unsigned char b : bytes) {
        if (b < 0x80) out += static_cast<char>(b);
        else appendUtf8(out, t[b - 0x80]);
    }
    return out;
}

std::string fromUtf8(std::string_view s, CodePage cp) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        // U+FFFD is in none of the tables, so malformed input also ends as '?', one for each byte
        // skipped.
        const int b = byteOf(nextUtf8(s, i), cp);
        out += b < 0 ? '?' : static_cast<char>(b);
    }
    return out;
}

std::optional<std::string> fromUtf8Exact(std::string_view s, CodePage cp) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const size_t at = i;
        const char32_t c = nextUtf8(s, i);
        // A U+FFFD that was not written as such is a malformed sequence.
        if (c == 0xFFFD && s.substr(at, 3) != "\xEF\xBF\xBD") return std::nullopt;
        const int b = byteOf(c, cp);
        if (b < 0) return std::nullopt;
        out += static_cast<char>(b);
    }
    return out;
}

// The conversions let the undefined bytes of 1252 through as C1 controls; this is the test that
// tells them apart. Empty text passes.
bool definesAll(std::string_view bytes, CodePage cp) {
    const char16_t* t = tableOf(cp);
    for (unsigned char b : bytes)
        if (b >= 0x80 && !defined(t[b - 0x80])) return false;
    return true;
}

std::string unheldCharacter(std::string_view field, size_t record, CodePage cp, std::string_view text) {
    return "el campo " + std::string(field) + " del registro " + std::to_string(record) +
           " tiene un carácter que el código de página " + std::to_string(codePageNumber(cp)) +
           " no puede representar: \"" + std::string(text) + "\"";
}

bool needsConversion(std::string_view bytes, CodePage from, CodePage to) {
    // Plain ASCII needs no conversion between any two of the pages, which spares the caller a
    // copy.
    if (from == to) return false;
    for (unsigned char b : bytes)
        if (b >= 0x80) return true;
    return false;
}

// Each byte becomes exactly one byte, so the length never changes and converted text fits the same
// field width. One character without a place discards the whole result.
std::optional<std::string> convertText(std::string_view bytes, CodePage from, CodePage to) {
    std::string out(bytes);
    if (from == to) return out;
    const Translation& tr = translation(from, to);
    for (char& ch : out) {
        const int16_t b = tr.to[static_cast<unsigned char>(ch)];
        if (b < 0) return std::nullopt;
        ch = static_cast<char>(b);
    }
    return out;
}

// Goes from byte to code point, to its capital, and back to a byte of the same page. Where the
// page lacks the capital the byte stays: á has none in 437, while 850 and 1252 have Á. The length
// is kept.
std::string upperCase(std::string_view bytes, CodePage cp) {
    const char16_t* t = tableOf(cp);
    std::string out(bytes);
    for (char& ch : out) {
        // char may be signed; without the cast, bytes above 0x7F could turn negative and miss both
        // the comparison and the table index.
        unsigned char b = static_cast<unsigned char>(ch);
        if (b >= 'a' && b <= 'z') {
            ch = static_cast<char>(b - 32);
            continue;
        }
        if (b < 0x80) continue;
        char16_t u = upperOf(t[b - 0x80]);
        if (u == t[b - 0x80]) continue;
        for (int k = 0; k < 128; ++k)
            if (t[k] == u) {
                ch = static_cast<char>(0x80 + k);
                break;
            }
    }
    return out;
}

}  // namespace quenara
