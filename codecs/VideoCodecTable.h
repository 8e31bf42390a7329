#pragma once

#include <cstddef>
#include <cstdint>

#include "codecs/AudioFormatTable.h"

namespace kelvara {

struct VideoCodecEntry {
    char fourCC[5];  // four characters and a NUL; all NUL for the empty key; "-..." ends the table
    char name[kCatalogueTextBytes];
    char company[kCatalogueTextBytes];
};

inline constexpr std::size_t kVideoCodecRows = 163;
extern const VideoCodecEntry VideoCodecTable[kVideoCodecRows + 1];

// `code` points at four bytes, not terminated, possibly holding NULs; at most four are read.
// Always writes the name; writes the company only when the code is found.
void LookUpVideoCodec(const std::uint8_t* code, char* nameBuffer, char* companyBuffer);
// The same, telling whether a row matched.
bool FindVideoCodec(const std::uint8_t* code, char* nameBuffer, char* companyBuffer);

// A table key against a code: ASCII case folded, a NUL in either ends the text.
bool VideoCodeMatches(const char (&key)[5], const std::uint8_t* code);

}  // namespace kelvara
