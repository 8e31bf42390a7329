#include "reader/FourCC.h"

namespace kelvara {

namespace {

constexpr std::uint8_t FoldAscii(std::uint8_t byte) {
    return byte >= 'A' && byte <= 'Z' ? static_cast<std::uint8_t>(byte + ('a' - 'A')) : byte;
}

}  // namespace

bool FourCC::MatchesIgnoringCase(const FourCC& other) const {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::uint8_t mine = FoldAscii(bytes[i]);
        if (mine != FoldAscii(other.bytes[i])) {
            return false;
        }
        if (mine == 0) {
            return true;
        }
    }
    return true;
}

}  // namespace kelvara
