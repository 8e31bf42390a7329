/*
 * Three linear lookups over the extended tables. Each stops at its table's own end row (a FourCC
 * starting with '-', a negative tag, an empty id), and on the first match copies name and company
 * into the caller's buffers and returns true.
 */
#include "codecs/ExtendedCatalogue.h"

#include "codecs/CatalogueChecks.h"
#include "codecs/CatalogueText.h"

namespace kelvara {

bool LookUpExtendedVideoCodec(const std::uint8_t* code, char* nameBuffer, char* companyBuffer) {
    for (const VideoCodecEntry* row = ExtendedVideoCodecTable; row->fourCC[0] != '-'; ++row) {
        // `code` must point at four readable bytes; all four are compared case folded, so "fmp4"
        // finds the "FMP4" row.
        if (catalogue_checks::SameExtendedKey(row->fourCC, code)) {
            CopyCatalogueText(nameBuffer, row->name);
            CopyCatalogueText(companyBuffer, row->company);
            return true;
        }
    }
    // With no match, neither buffer is written.
    return false;
}

bool LookUpExtendedAudioFormat(std::int32_t formatTag, char* nameBuffer, char* companyBuffer) {
    for (const AudioFormatEntry* row = ExtendedAudioFormatTable; row->formatTag >= 0; ++row) {
        if (row->formatTag == formatTag) {
            CopyCatalogueText(nameBuffer, row->name);
            CopyCatalogueText(companyBuffer, row->company);
            return true;
        }
    }
    return false;
}

bool LookUpExtendedSubFormat(std::string_view formatId, char* nameBuffer, char* companyBuffer) {
    for (const SubFormatEntry* row = ExtendedSubFormatTable; row->formatId[0] != '\0'; ++row) {
        // The comparison is exact and case sensitive: "AC3" does not match the "ac3" row.
        if (formatId == row->formatId) {
            CopyCatalogueText(nameBuffer, row->name);
            CopyCatalogueText(companyBuffer, row->company);
            return true;
        }
    }
    return false;
}

}  // namespace kelvara
