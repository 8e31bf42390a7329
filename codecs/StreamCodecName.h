#pragma once

#include <cstdint>

#include "codecs/ExtendedCatalogue.h"

// The compression name and company the report shows for a stream, from the original
// catalogues first and then from the rows of our own.
namespace kelvara {

// The handler as the catalogues know it; where neither table knows it (or it is 0) but one
// knows the bitmap header's compression, the compression; else "Unknown Video Format (CODE)"
// with the handler's printable form. Both codes point at four bytes, not terminated. Writes
// the company only where a row matched, as the original lookup does.
Catalogue NameVideoCodec(const std::uint8_t* handler, const std::uint8_t* compression, char* nameBuffer,
                         char* companyBuffer);

// The format tag as the catalogues know it, else "Unknown Wave Format (0xNNNN)". For
// WAVE_FORMAT_EXTENSIBLE, `subFormatGuid` points at the SubFormat's 16 bytes as stored (null where
// the header has none): a KSDATAFORMAT GUID names its tag's row, a vendor GUID that FFmpeg knows
// names its format's row, each marked "(extensible)"; any other GUID gets the 0xFFFE row.
Catalogue NameAudioFormat(std::uint16_t formatTag, const std::uint8_t* subFormatGuid, char* nameBuffer,
                          char* companyBuffer);

inline constexpr std::uint16_t kWaveFormatExtensible = 0xFFFE;

// Room for any name these write, its NUL included.
inline constexpr std::size_t kCodecNameBytes = 80;

}  // namespace kelvara
