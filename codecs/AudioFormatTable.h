#pragma once

#include <cstddef>
#include <cstdint>

namespace kelvara {

// Both catalogues store their texts in fixed 50-byte fields: at most 49 characters and a NUL.
inline constexpr std::size_t kCatalogueTextBytes = 50;

struct AudioFormatEntry {
    std::int32_t formatTag;  // any negative tag ends the table
    char name[kCatalogueTextBytes];
    char company[kCatalogueTextBytes];
};

inline constexpr std::size_t kAudioFormatRows = 115;
extern const AudioFormatEntry AudioFormatTable[kAudioFormatRows + 1];

// Always writes the name; writes the company only when the tag is found.
// Both buffers must hold at least kCatalogueTextBytes characters.
void LookUpAudioFormat(std::int32_t formatTag, char* nameBuffer, char* companyBuffer);
// The same, telling whether a row matched.
bool FindAudioFormat(std::int32_t formatTag, char* nameBuffer, char* companyBuffer);

}  // namespace kelvara
