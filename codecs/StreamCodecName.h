#pragma once

#include <cstdint>
#include <optional>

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

// The format tag as the catalogues know it, else "Unknown Wave Format (0xNNNN)". With a
// WAVE_FORMAT_EXTENSIBLE sub-format, that format's row marked "(extensible)".
Catalogue NameAudioFormat(std::uint16_t formatTag, std::optional<std::uint16_t> subFormatTag, char* nameBuffer,
                          char* companyBuffer);

inline constexpr std::uint16_t kWaveFormatExtensible = 0xFFFE;

// Room for any name these write, its NUL included.
inline constexpr std::size_t kCodecNameBytes = 80;

}  // namespace kelvara
