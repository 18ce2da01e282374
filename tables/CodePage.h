#pragma once
// Code pages of the tables' text. Text stays in the table's bytes through
// the rules; it becomes UTF-8 only where a person reads it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quenara {

enum class CodePage { Cp437, Cp850, Cp1252 };

// The code page of the tables that carry no mark (language driver 0): the
// company's, which start-up and every run set from the company's movement
// tables or its layout. Windows ANSI until set.
void setUnmarkedCodePage(CodePage cp);
CodePage unmarkedCodePage();

// The code page a table's language-driver byte names; 0 (no mark) names the
// code page of unmarked tables.
CodePage codePageOf(uint8_t languageDriver);
uint8_t languageDriverOf(CodePage cp);
// The byte a table written from text of `languageDriver` carries: the same,
// or for text without a mark, the mark of the unmarked tables' code page.
uint8_t markOf(uint8_t languageDriver);
int codePageNumber(CodePage cp);  // 437, 850, 1252

std::string toUtf8(std::string_view bytes, CodePage cp);
// Characters the code page lacks, and malformed UTF-8, become '?'.
std::string fromUtf8(std::string_view utf8, CodePage cp);
// The same, or nullopt when a character has no place in the code page (or
// the text is not well-formed UTF-8): for text that must be stored exactly.
std::optional<std::string> fromUtf8Exact(std::string_view utf8, CodePage cp);
// Whether text of `from` changes bytes in `to` (some byte above 0x7F).
bool needsConversion(std::string_view bytes, CodePage from, CodePage to);
// The same characters in another code page, or nullopt when one has no place there.
std::optional<std::string> convertText(std::string_view bytes, CodePage from, CodePage to);
// Upper case within the code page, accented letters and Ñ included.
std::string upperCase(std::string_view bytes, CodePage cp);

}  // namespace quenara
