#pragma once
// Texts of the workbook are UTF-8 in the program and UTF-16 in the file.
#include <string>
#include <string_view>

namespace xls::detail {

// Invalid UTF-8 sequences become U+FFFD, so a stray byte costs one
// character instead of the whole export.
std::u16string utf8ToUtf16(std::string_view utf8);

// True when every code unit fits in one byte: the format then stores the
// text "compressed", one byte per character (ISO-8859-1).
bool fitsInOneByte(std::u16string_view text);

}  // namespace xls::detail
