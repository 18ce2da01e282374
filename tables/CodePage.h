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
// Whether every byte of the text is a character of the code page (1252
// leaves 0x81, 0x8D, 0x8F, 0x90 and 0x9D undefined).
bool definesAll(std::string_view bytes, CodePage cp);
// What a failure says of a text that has a character code page `cp` cannot
// hold: "el campo NOMBRE del registro 5 tiene un carácter que el código de
// página 1252 no puede representar: "TEXTO"" (the text in UTF-8).
std::string unheldCharacter(std::string_view field, size_t record, CodePage cp, std::string_view text);
// Whether text of `from` changes bytes in `to` (some byte above 0x7F).
bool needsConversion(std::string_view bytes, CodePage from, CodePage to);
// The same characters in another code page, or nullopt when one has no place there.
std::optional<std::string> convertText(std::string_view bytes, CodePage from, CodePage to);
// The next character of UTF-8 text `s` from `i`, advancing `i`; a malformed
// sequence (a missing or stray continuation byte, an overlong form, a
// surrogate) gives U+FFFD and advances by one byte only, so what follows is
// kept.
char32_t nextUtf8(std::string_view s, size_t& i);
// Upper case within the code page, accented letters and Ñ included.
std::string upperCase(std::string_view bytes, CodePage cp);

}  // namespace quenara
