/*
 * Chooses the name and company shown for a stream's codec, trying each code first in the original
 * catalogue and then in the extended one, and returning which table matched. Video tries the
 * handler, then the bitmap header's compression, then the empty-key row. Audio tries an extensible
 * header's SubFormat before the plain format tag. A miss returns Catalogue::None with an "Unknown
 * ..." name formatted into nameBuffer.
 */
#include "codecs/StreamCodecName.h"

#include <cstdio>
#include <cstring>

#include "codecs/FormatIdentity.h"
#include "reader/AviRecords.h"
#include "reader/FourCC.h"

namespace kelvara {

namespace {

// Where both tables know a code, the original table's row wins.
Catalogue FindVideo(const std::uint8_t* code, char* nameBuffer, char* companyBuffer) {
    if (FindVideoCodec(code, nameBuffer, companyBuffer)) return Catalogue::Original;
    if (LookUpExtendedVideoCodec(code, nameBuffer, companyBuffer)) return Catalogue::Extended;
    return Catalogue::None;
}

Catalogue FindAudio(std::uint16_t formatTag, char* nameBuffer, char* companyBuffer) {
    if (FindAudioFormat(formatTag, nameBuffer, companyBuffer)) return Catalogue::Original;
    if (LookUpExtendedAudioFormat(formatTag, nameBuffer, companyBuffer)) return Catalogue::Extended;
    return Catalogue::None;
}

}  // namespace

Catalogue NameVideoCodec(const std::uint8_t* handler, const std::uint8_t* compression, char* nameBuffer,
                         char* companyBuffer) {
    // A handler whose text is empty matches the catalogue's "Uncompressed" row, but many muxers
    // write 0 there whatever the codec: the compression says more, when a table knows it.
    const bool noHandler = handler[0] == 0;
    if (!noHandler) {
        const Catalogue found = FindVideo(handler, nameBuffer, companyBuffer);
        if (found != Catalogue::None) return found;
    }
    // An empty compression is the "Uncompressed" row again, not a code of its own.
    if (compression[0] != 0) {
        // The compression is looked up into local buffers and reaches the caller's only on a
        // match. The memcpy copies kCatalogueTextBytes, so both caller buffers must hold at least
        // that much.
        char name[kCatalogueTextBytes] = {};
        char company[kCatalogueTextBytes] = {};
        const Catalogue found = FindVideo(compression, name, company);
        if (found != Catalogue::None) {
            std::memcpy(nameBuffer, name, sizeof name);
            // A matched row with an empty company leaves companyBuffer as it was.
            if (company[0] != '\0') std::memcpy(companyBuffer, company, sizeof company);
            return found;
        }
    }
    // With handler[0] zero, VideoCodeMatches pairs it with the empty key at row 0, so this returns
    // Catalogue::Original with "Uncompressed".
    if (noHandler) return FindVideo(handler, nameBuffer, companyBuffer);
    // This overwrites whatever the failed handler lookups left in nameBuffer, capped at
    // kCodecNameBytes with its NUL. companyBuffer is not touched.
    std::snprintf(nameBuffer, kCodecNameBytes, "Unknown Video Format (%s)", FourCCText(handler).c_str());
    return Catalogue::None;
}

Catalogue NameAudioFormat(std::uint16_t formatTag, const std::uint8_t* subFormatGuid, char* nameBuffer,
                          char* companyBuffer) {
    if (formatTag == kWaveFormatExtensible && subFormatGuid != nullptr) {
        // The matched name lands here so it can be formatted into nameBuffer with the suffix. The
        // company goes straight to companyBuffer.
        char name[kCatalogueTextBytes] = {};
        if (const auto subFormatTag = SubFormatGuidTag(subFormatGuid)) {
            const Catalogue found = FindAudio(*subFormatTag, name, companyBuffer);
            if (found != Catalogue::None) {
                std::snprintf(nameBuffer, kCodecNameBytes, "%s (extensible)", name);
            } else {
                std::snprintf(nameBuffer, kCodecNameBytes, "Unknown Wave Format (0x%04X) (extensible)",
                              unsigned{*subFormatTag});
            }
            // A tag carried by the GUID decides the result even when neither table knows it, and
            // the 0xFFFE row is not tried then.
            return found;
        }
        const auto vendor = VendorSubFormat(subFormatGuid);
        if (vendor && LookUpExtendedSubFormat(vendor->id, name, companyBuffer)) {
            std::snprintf(nameBuffer, kCodecNameBytes, "%s (extensible)", name);
            return Catalogue::Extended;
        }
    }
    // Reached for plain tags, for a null GUID, and for a GUID that neither carries a tag nor has a
    // vendor row. For example, tag 0x1234, unknown to both tables, gives "Unknown Wave Format
    // (0x1234)".
    const Catalogue found = FindAudio(formatTag, nameBuffer, companyBuffer);
    if (found == Catalogue::None) {
        std::snprintf(nameBuffer, kCodecNameBytes, "Unknown Wave Format (0x%04X)", unsigned{formatTag});
    }
    return found;
}

}  // namespace kelvara
