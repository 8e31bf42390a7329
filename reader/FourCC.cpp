#include "reader/FourCC.h"

#include "platform/AsciiCase.h"

namespace kelvara {

bool FourCC::MatchesIgnoringCase(const FourCC& other) const {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::uint8_t mine = platform::AsciiToLower(bytes[i]);
        if (mine != platform::AsciiToLower(other.bytes[i])) {
            return false;
        }
        if (mine == 0) {
            return true;
        }
    }
    return true;
}

}  // namespace kelvara
