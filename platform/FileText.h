#pragma once

#include <string>
#include <string_view>

namespace kelvara::platform {

// Texts that come from files and the file system (INFO and strn texts, file names) carry no
// word about their encoding: newer tools write UTF-8, older ones the Windows code page. Every
// front end shows them through this one decoding, so that a name reads the same everywhere.
//
// Each well-formed UTF-8 sequence is kept as it is. Every other byte is taken as Windows-1252
// and given in UTF-8: 0xE9 is "é", 0x80 is "€". The five bytes that Windows-1252 leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the control characters of the same number,
// as web browsers decode them, so that no byte is lost. Overlong forms, surrogates and code
// points past U+10FFFF are not well-formed UTF-8, so their bytes are decoded one by one.
std::string FileTextToUtf8(std::string_view bytes);

}  // namespace kelvara::platform
