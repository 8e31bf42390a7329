#include "codecs/ExtendedCatalogue.h"

#include "codecs/CatalogueText.h"

namespace kelvara {

bool LookUpExtendedVideoCodec(const std::uint8_t* code, char* nameBuffer, char* companyBuffer) {
    for (const VideoCodecEntry* row = ExtendedVideoCodecTable; row->fourCC[0] != '-'; ++row) {
        if (VideoCodeMatches(row->fourCC, code)) {
            CopyCatalogueText(nameBuffer, row->name);
            CopyCatalogueText(companyBuffer, row->company);
            return true;
        }
    }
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

}  // namespace kelvara
