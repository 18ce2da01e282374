#pragma once
// Code pages of the tables' text. Text stays in the table's bytes through
// the rules; it becomes UTF-8 only where a person reads it.
#include <cstdint>
#include <string>
#include <string_view>

namespace quenara {

enum class CodePage { Cp437, Cp850, Cp1252 };

// The code page a table's language-driver byte names. Tables without a mark
// (0) are read as Windows ANSI, the accounting system's character set.
CodePage codePageOf(uint8_t languageDriver);
uint8_t languageDriverOf(CodePage cp);
int codePageNumber(CodePage cp);  // 437, 850, 1252

std::string toUtf8(std::string_view bytes, CodePage cp);
// Characters the code page lacks become '?'.
std::string fromUtf8(std::string_view utf8, CodePage cp);
// Upper case within the code page, accented letters and Ñ included.
std::string upperCase(std::string_view bytes, CodePage cp);

}  // namespace quenara
