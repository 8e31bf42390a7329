#pragma once

#include <cstdint>
#include <string_view>

namespace kelvara::platform {

// The runtime library's ASCII case folding, fixed so that neither the locale nor the
// signedness of char changes it: only 'A'..'Z' move, every other byte stays.
constexpr std::uint8_t AsciiToLower(std::uint8_t byte) {
    return byte >= 'A' && byte <= 'Z' ? static_cast<std::uint8_t>(byte + ('a' - 'A')) : byte;
}

constexpr char AsciiToLower(char character) {
    return static_cast<char>(AsciiToLower(static_cast<std::uint8_t>(character)));
}

constexpr bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (AsciiToLower(text[i]) != AsciiToLower(prefix[i])) return false;
    }
    return true;
}

}  // namespace kelvara::platform
