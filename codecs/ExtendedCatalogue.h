#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "codecs/AudioFormatTable.h"
#include "codecs/VideoCodecTable.h"

// Rows of our own for the codes that today's muxers write and the two original catalogues
// lack. They are looked up only after the original rows, so an original row always wins.
namespace kelvara {

// Company may be empty where no maker is known. A FourCC of "-" ends the table.
extern const VideoCodecEntry ExtendedVideoCodecTable[];
extern const std::size_t kExtendedVideoCodecRows;
// A negative tag ends the table.
extern const AudioFormatEntry ExtendedAudioFormatTable[];
extern const std::size_t kExtendedAudioFormatRows;

// A format that WAVE_FORMAT_EXTENSIBLE names by a vendor's SubFormat GUID, which carries no format
// tag; keyed by its format id (codecs/FormatIdentity.h). An empty id ends the table.
struct SubFormatEntry {
    char formatId[16];
    char name[kCatalogueTextBytes];
    char company[kCatalogueTextBytes];
};
extern const SubFormatEntry ExtendedSubFormatTable[];
extern const std::size_t kExtendedSubFormatRows;

// Which table named a code.
enum class Catalogue { None, Original, Extended };

// "original" or "extended"; none where no table named the code.
inline const char* CatalogueName(Catalogue catalogue) {
    switch (catalogue) {
        case Catalogue::Original: return "original";
        case Catalogue::Extended: return "extended";
        case Catalogue::None: break;
    }
    return nullptr;
}

// The extended rows alone: case folded like the original lookup, but over all four bytes, so
// that a code with NULs inside (FFmpeg's numeric ones) matches only its own row.
// Writes name and company and returns true only when a row matches.
bool LookUpExtendedVideoCodec(const std::uint8_t* code, char* nameBuffer, char* companyBuffer);
bool LookUpExtendedAudioFormat(std::int32_t formatTag, char* nameBuffer, char* companyBuffer);
bool LookUpExtendedSubFormat(std::string_view formatId, char* nameBuffer, char* companyBuffer);

}  // namespace kelvara
