/*
 * Compares four-byte identifiers case-blind, as zero-terminated text, and renders one as printable
 * text with escapes.
 */
#include "reader/FourCC.h"

#include <cstdio>

#include "platform/AsciiCase.h"

namespace kelvara {

bool FourCC::MatchesIgnoringCase(const FourCC& other) const {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::uint8_t mine = platform::AsciiToLower(bytes[i]);
        if (mine != platform::AsciiToLower(other.bytes[i])) {
            return false;
        }
        // Both lowered bytes are equal here, so a NUL in one is a NUL in the other and both texts
        // end together; "ab\0x" matches "AB\0y".
        if (mine == 0) {
            return true;
        }
    }
    return true;
}

std::string FourCCText(const std::uint8_t* bytes) {
    std::string text;
    for (int i = 0; i < 4; ++i) {
        if (bytes[i] >= 0x20 && bytes[i] < 0x7F && bytes[i] != '\\') {
            text += static_cast<char>(bytes[i]);
        } else {
            char escaped[5];
            // The buffer holds the four characters of \xNN and a NUL; a backslash is escaped too,
            // so 0x5C prints as \x5C and a literal backslash never looks like an escape.
            std::snprintf(escaped, sizeof escaped, "\\x%02X", bytes[i]);
            text += escaped;
        }
    }
    return text;
}

}  // namespace kelvara
