#pragma once

#include <cstdint>

namespace kelvara::platform {

// The runtime library's ASCII case folding, fixed so that neither the locale nor the
// signedness of char changes it: only 'A'..'Z' move, every other byte stays.
constexpr std::uint8_t AsciiToLower(std::uint8_t byte) {
    return byte >= 'A' && byte <= 'Z' ? static_cast<std::uint8_t>(byte + ('a' - 'A')) : byte;
}

constexpr char AsciiToLower(char character) {
    return static_cast<char>(AsciiToLower(static_cast<std::uint8_t>(character)));
}

}  // namespace kelvara::platform
