/*
 * Holds the catalogue of video codes, each a four-character key with a display name and company,
 * and finds a code's row by a linear scan from the first row. The scan stops at the first match or
 * at the sentinel row whose key begins with '-'. Matching folds ASCII case and treats a NUL in key
 * or code as the end of the text, which lets the empty key at row 0 stand for an all-NUL code. A
 * compile-time check keeps the table in the shape the scan depends on. FindVideoCodec always
 * writes a default name first and reports whether a row matched; LookUpVideoCodec drops that
 * report.
 */
#include "codecs/VideoCodecTable.h"

#include <cstring>

#include "codecs/CatalogueText.h"
#include "platform/AsciiCase.h"

namespace kelvara {

// The earlier extern declaration gives this constexpr definition external linkage.
constexpr VideoCodecEntry VideoCodecTable[kVideoCodecRows + 1] = {
    {"", "Uncompressed", ""},
    {"ANIM", "Intel RDX", "Intel Corporation"},
    {"AP41", "AngelPotion Definitive", "AngelPotion"},
    {"ASV1", "ASUS Video Compressor", "ASUSTeK COMPUTER INC."},
    {"ASV2", "ASUS ASV2 Codec", "ASUSTeK COMPUTER INC."},
    {"AUR2", "AuraVision Aura 2", "Fast Multimedia"},
    {"AURA", "AuraVision Aura 1", "Fast Multimedia"},
    {"BT20", "Brooktree MediaStream", "Brooktree Corporation"},

    {"BTCV", "Brooktree Composite Video", "Brooktree Corporation"},
    {"CC12", "Intel YUV12", "Intel Corporation"},
    {"CDVC", "Canopus DV", "Canopus, Co., Ltd."},
    // This first CVID row shadows the second one below.
    {"CVID", "Cinepak Codec by Radius", "Radius  (USA)"},
    {"CHAM", "Winnov Caviara Cham", "Winnov, Inc."},
    {"CLJR", "Proprietary YUV 4 pixels", "Cirrus Logic"},
    {"CMYK", "Common Data Format in Printing 32bits", "Colorgraph"},
    {"CPLA", "Weitek 4:2:0 YUV Planar", "Weitek"},

    {"CVID", "Cinepak by Supermac", "Supermac"},
    {"CWLT", "Microsoft Color WLT DIB (24 Bit)", "Microsoft Corporation"},
    {"CYUV", "Creative Labs YUV", "Creative Labs, Inc."},
    {"D261", "H.261 Video Format (24 Bit)", "Digital Equipment Corporation"},
    {"D263", "H.263 Video Format (24 Bit)", "Digital Equipment Corporation"},
    {"DIB ", "Device Independant Bitmap", "Microsoft Corporation"},
    {"DIV3", "DivX ;-) MPEG-4 Low Motion", "DivXNetworks, Inc."},
    {"DIV4", "DivX ;-) MPEG-4 Fast Motion", "DivXNetworks, Inc."},

    {"DIVF", "DivX MPEG-4 version 4.xx", "DivXNetworks, Inc."},
    {"DIVX", "DivX MPEG-4 version 5.xx", "DivXNetworks, Inc."},
    {"DUCK", "True Motion 1.0", "The Duck Corporation"},
    {"DVE2", "DVE-2 Videoconferencing", "InSoft, Inc."},
    {"DVSD", "miroVIDEO DV 300", "miro Computer Products AG"},
    {"FLJP", "Field Encoded Motion JPEG", "D-Vision Systems"},
    {"FVF1", "Fractal Video Frame", "Iterated Systems, Inc."},
    {"GWLT", "Microsoft Greyscale WLT DIB (8 Bit)", "Microsoft Corporation"},

    {"HFYU", "Huffyuv Lossless", "Ben Rudiak-Gould"},
    // Where a name is a standard, not a product, the company is its body: ITU-T for H.26x.
    {"H260", "H.260", "ITU-T"},
    {"H261", "H.261", "ITU-T"},
    {"H262", "H.262", "ITU-T"},
    {"H263", "H.263", "ITU-T"},
    {"H264", "H.264", "ITU-T"},
    {"H265", "H.265", "ITU-T"},
    {"H266", "H.266", "ITU-T"},

    {"H267", "H.267", "ITU-T"},
    {"H268", "H.268", "ITU-T"},
    {"H269", "H.269", "ITU-T"},
    {"I263", "Intel I263", "Intel Corporation"},
    {"I420", "Intel Indeo 4", "Intel Corporation"},
    {"IAN ", "Intel RDX", "Intel Corporation"},
    {"ICLB", "CellB Videoconferencing Codec", "InSoft, Inc."},
    {"ILVC", "Intel Layered Video", "Intel Corporation"},

    {"ILVR", "ITU-T H.263+", "ITU-T"},
    {"IRAW", "Intel YUV uncompressed", "Intel Corporation"},
    {"IUYV", "Interlaced YUV 4:2:2", "Lead Technologies, Inc."},
    {"IV30", "Intel Indeo Video 3", "Intel Corporation"},
    {"IV31", "Intel Indeo Video 3.1", "Intel Corporation"},
    {"IV32", "Intel Indeo Video 3.2", "Intel Corporation"},
    {"IV33", "Intel Indeo Video 3.3", "Intel Corporation"},
    {"IV33", "Intel Indeo Video 3.3", "Intel Corporation"},

    {"IV34", "Intel Indeo Video 3.4", "Intel Corporation"},
    {"IV35", "Intel Indeo Video 3.5", "Intel Corporation"},
    {"IV36", "Intel Indeo Video 3.6", "Intel Corporation"},
    {"IV37", "Intel Indeo Video 3.7", "Intel Corporation"},
    {"IV38", "Intel Indeo Video 3.8", "Intel Corporation"},
    {"IV39", "Intel Indeo Video 3.9", "Intel Corporation"},
    {"IV40", "Intel Indeo Video 4.0", "Intel Corporation"},
    {"IV41", "Intel Indeo Video 4.1", "Intel Corporation"},

    {"IV42", "Intel Indeo Video 4.2", "Intel Corporation"},
    {"IV43", "Intel Indeo Video 4.3", "Intel Corporation"},
    {"IV44", "Intel Indeo Video 4.4", "Intel Corporation"},
    {"IV45", "Intel Indeo Video 4.5", "Intel Corporation"},
    {"IV46", "Intel Indeo Video 4.6", "Intel Corporation"},
    {"IV47", "Intel Indeo Video 4.7", "Intel Corporation"},
    {"IV48", "Intel Indeo Video 4.8", "Intel Corporation"},
    {"IV49", "Intel Indeo Video 4.9", "Intel Corporation"},

    {"IV50", "Intel Indeo Video 5.0", "Intel Corporation"},
    {"IY41", "Interlaced YUV 4:1:1 (IY41)", "Lead Technologies, Inc."},
    {"IYU1", "YUV 4:1:1 (12 Bit)", "1394 Trade Association"},
    {"IYU2", "YUV 4:4:4 (24 Bit)", "1394 Trade Association"},
    {"JPEG", "Still Image JPEG DIB", "Microsoft Corporation"},
    {"MJPG", "Motion JPEG DIB", "Microsoft Corporation"},
    {"MPV4", "Microsoft MPEG-4 Video Codec V1", "Microsoft Corporation"},
    {"MP4S", "ISO MPEG-4 Stream V1", "Microsoft Corporation"},

    {"MP42", "Microsoft MPEG-4 Video Codec V2", "Microsoft Corporation"},
    {"MP43", "Microsoft MPEG-4 Video Codec V3", "Microsoft Corporation"},
    {"MPEG", "MPEG 1 Video I Frame", "ISO/IEC"},
    {"MPG4", "Microsoft MPEG-4 Video Codec V1", "Microsoft Corporation"},
    {"MRCA", "MR Codec", "FAST Multimedia AG"},
    {"MRLE", "Microsoft Run Length Encoding", "Microsoft Corporation"},
    {"MSVC", "Microsoft Video 1", "Microsoft Corporation"},
    {"M261", "Microsoft H.261 Video Codec", "Microsoft Corporation"},

    {"M263", "Microsoft H.263 Video Codec", "Microsoft Corporation"},
    {"M4S2", "ISO MPEG-4 Stream V2", "Microsoft Corporation"},
    {"PHMO", "Photomotion", "IBM Corporation"},
    {"QPEQ", "QPEG 1.1 Format Video", "Q-Team"},
    {"RGBA", "Raw RGB with alpha channel", "Microsoft Corporation"},
    {"RGBT", "RGBT", "Computer Concepts Ltd"},
    {"RGB2", "Basic Windows Bitmap Format", "Microsoft Corporation"},
    {"RLE ", "Run Length Encoding", "Microsoft Corporation"},

    {"RLE4", "Run Length Encoded 4", "Microsoft Corporation"},
    {"RLE8", "Run Length Encoded 8", "Microsoft Corporation"},
    {"RT21", "Indeo 2.1", "Intel Corporation"},
    {"RVX ", "Intel RDX", "Intel Corporation"},
    {"SDCC", "Sun Digital Camera Codec", "Sun Communications, Inc."},
    {"SFMC", "Crystal Net SFM Codec", "Crystal Net Corporation"},
    {"SMSC", "SMSC", "Radius (USA)"},
    {"SMSD", "SMSD", "Radius (USA)"},

    {"SPLC", "Splash Studios ACM Audio Codec", "Splash Studios"},
    {"SQZ2", "Microsoft VXtreme Video Codec", "Microsoft Corporation"},
    {"SV10", "Sorenson Video R1", "Sorenson Vision, Inc."},
    {"TLMS", "TeraLogic Motion Infraframe Codec A", "TeraLogic, Inc."},
    {"TLST", "TeraLogic Motion Infraframe Codec B", "TeraLogic, Inc."},
    {"TM20", "TrueMotion 2.0", "The Duck Corporation"},
    {"TMIC", "TeraLogic Motion Intraframe Codec 2", "TeraLogic, Inc."},
    {"TMOT", "TrueMotion Video Compression", "Horizons Technology, Inc."},

    {"TR20", "TrueMotion RT 2.0", "The Duck Corporation"},
    {"ULTI", "Ultimotion", "IBM Corporation"},
    {"UYNV", "UYNV 4:2:2 byte ordering", "NVIDIA Corporation"},
    {"UYVY", "UYVY 4:2:2 byte ordering (16 Bit)", "Microsoft Corporation"},
    {"V422", "24 bit YUV 4:2:2 Format", "Vitec Multimedia"},
    {"V655", "16 bit YUV 4:2:2 Format", "Vitec Multimedia"},
    {"VCR1", "ATI VCR 1.0", "ATI Technologies Inc."},
    {"VCR2", "ATI VCR 2.0", "ATI Technologies Inc."},

    {"VCR3", "ATI VCR 3.0", "ATI Technologies Inc."},
    {"VCR4", "ATI VCR 4.0", "ATI Technologies Inc."},
    {"VCR5", "ATI VCR 5.0", "ATI Technologies Inc."},
    {"VCR6", "ATI VCR 6.0", "ATI Technologies Inc."},
    {"VCR7", "ATI VCR 7.0", "ATI Technologies Inc."},
    {"VCR8", "ATI VCR 8.0", "ATI Technologies Inc."},
    {"VCR9", "ATI VCR 9.0", "ATI Technologies Inc."},
    {"VDCT", "Video Maker Pro DIB", "Vitec Multimedia"},

    {"VDOM", "VDOnet VDOWave", "VDOnet Corporation"},
    {"VIDS", "YUV 4:2:2 CCIR 601 for V422", "Vitec Multimedia"},
    {"VIFP", "VFAPI Reader Codec 1.03", "VFAPI Project"},
    {"VIVO", "Vivo H.263", "Vivo Software"},
    {"VIXL", "VIXL", "Pinnacle Systems, Inc."},
    {"VLV1", "VLCAP.DRV", "VideoLogic Systems Ltd"},
    {"WBVC", "W9960", "Winbond Electronics Corporation"},
    {"WMV1", "Windows Media Video 7", "Microsoft Corporation"},

    {"WMV2", "Windows Media Video 8", "Microsoft Corporation"},
    {"X263", "mmioFOURCC('X','2','6','3')", "Xirlink, Inc."},
    {"XLV0", "XL Video Decoder", "NetXL, Inc."},
    {"XVID", "XviD MPEG-4 Codec", "Xvid Development Team"},
    {"Y211", "YUV 2:1:1 Packed (8 Bit)", "Microsoft Corporation"},
    {"Y411", "YUV 4:1:1 Packed (16 Bit)", "Microsoft Corporation"},
    {"Y41B", "YUV 4:1:1 Planar", "Weitek (USA)"},
    {"Y41P", "PC1 4:1:1 (12 Bit)", "Brooktree Corporation"},

    {"Y41T", "PC1 4:1:1 with transparency (12 Bit)", "Brooktree Corporation"},
    {"Y42B", "YUV 4:2:2 Planar", "Weitek (USA)"},
    {"Y42T", "PCI 4:2:2 with transparency (12 Bit)", "Brooktree Corporation"},
    {"Y422", "YUV 4:2:2 (16 Bit)", "ADS Technologies"},
    {"YC12", "Intel YUV12 Codec", "Intel Corporation"},
    {"YUNV", "YUV 4:2:2 (16 Bit)", "NVIDIA Corporation"},
    {"YUVP", "YCbCr 4:2:2 (24 Bit)", "Evans & Sutherland Computer Corporation"},
    {"YUV8", "Winnov Caviar YUV8", "Winnov, Inc."},

    {"YUV9", "YUV9", "Intel Corporation"},
    {"YUY2", "YUYV 4:2:2 byte ordering (16 Bit)", "Microsoft Corporation"},
    {"YUYV", "BI_YUYV, Canopus (16 Bit)", "Canopus, Co., Ltd."},
    {"YV12", "YVU12 Planar (12 Bit)", "Weitek"},
    {"YVU9", "Intel Indeo Video Raw R1.1 (9 Bit)", "Intel Corporation"},
    {"YVYU", "YVYU 4:2:2 byte ordering (16 Bit)", "Microsoft Corporation"},
    {"Y8  ", "Y8 grayscale (* Bit)", "Lead Technologies, Inc."},
    {"Y800", "Y8 grayscale (* Bit)", "Lead Technologies, Inc."},

    {"ZPEG", "Video Zipper", "Metheus Corporation"},
    {"3IV1", "3ivx V1 (MPEG-4)", "3ivx Technologies Pty. Ltd."},
    {"3IV2", "3ivx V2 (MPEG-4)", "3ivx Technologies Pty. Ltd."},

    {"-1  ", "", ""},
};

namespace {

// A short initialiser list would leave all-NUL rows before the sentinel, so check that
// every data row after the empty key is filled and only the last row ends the table.
constexpr bool HasExactlyTheDataRows() {
    // Starts at 1 because row 0 is the empty key, whose key and company are empty by design. Stops
    // before index kVideoCodecRows, which holds the sentinel.
    for (std::size_t i = 1; i < kVideoCodecRows; ++i) {
        const VideoCodecEntry& row = VideoCodecTable[i];
        // A data row whose key starts with '-' would end FindVideoCodec's scan there and hide
        // every row after it. One starting with NUL would act as a second empty key and match any
        // code whose first byte is 0. An empty name or company marks a row that the initialiser
        // left zeroed.
        if (row.fourCC[0] == '\0' || row.fourCC[0] == '-' || row.name[0] == '\0' ||
            row.company[0] == '\0') {
            return false;
        }
    }
    // Checks both ends. The empty key must come first, so an all-NUL code finds "Uncompressed" at
    // row 0. The last entry must be the sentinel, so the scan stops inside the array.
    return VideoCodecTable[0].fourCC[0] == '\0' && VideoCodecTable[kVideoCodecRows].fourCC[0] == '-';
}
// Adding or removing a row means changing kVideoCodecRows as well. Too many initialisers fail to
// compile, and too few leave zeroed rows that fail this check.
static_assert(HasExactlyTheDataRows(), "video table must hold 163 filled rows and then the sentinel");

// This text is copied with its NUL by sizeof, 21 bytes, so any name buffer passed to
// FindVideoCodec must hold at least that much.
constexpr char kUnknownVideoFormat[] = "Unknown Video Format";

}  // namespace

// Compares at most four bytes, position by position; the key's fifth byte, its NUL, is never read.
bool VideoCodeMatches(const char (&key)[5], const std::uint8_t* code) {
    for (std::size_t i = 0; i < 4; ++i) {
        const auto keyByte = static_cast<std::uint8_t>(key[i]);
        const std::uint8_t codeByte = code[i];
        // A NUL ends the comparison: both ending at the same place is a match, and one ending
        // earlier is not. For example, key "Y8  " against code 'y','8',0,0 fails at the third
        // byte, since a space is not a NUL. Key "" against a code starting with 0 matches at once,
        // whatever the next three bytes hold.
        if (keyByte == 0 || codeByte == 0) {
            return keyByte == codeByte;
        }
        // Both bytes go through platform::AsciiToLower, so code "cvid" meets key "CVID".
        if (platform::AsciiToLower(keyByte) != platform::AsciiToLower(codeByte)) {
            return false;
        }
    }
    // All four bytes were equal with no NUL among them; the key holds exactly four characters, so
    // nothing beyond code[3] is read.
    return true;
}

// Serves callers that want only the text. On a miss, nameBuffer still holds "Unknown Video Format"
// and companyBuffer is untouched.
void LookUpVideoCodec(const std::uint8_t* code, char* nameBuffer, char* companyBuffer) {
    FindVideoCodec(code, nameBuffer, companyBuffer);
}

// The first matching row wins, so of two rows with the same key only the earlier one is ever
// returned.
bool FindVideoCodec(const std::uint8_t* code, char* nameBuffer, char* companyBuffer) {
    // Written before the scan so that nameBuffer holds text on a miss; on a hit, the row's name
    // replaces it.
    std::memcpy(nameBuffer, kUnknownVideoFormat, sizeof kUnknownVideoFormat);
    // No row count bounds this loop. It ends only at the sentinel, which the static_assert above
    // places at index kVideoCodecRows.
    for (const VideoCodecEntry* row = VideoCodecTable; row->fourCC[0] != '-'; ++row) {
        if (VideoCodeMatches(row->fourCC, code)) {
            // The company is written only here, on a match, and row 0 gives an empty one.
            CopyCatalogueText(nameBuffer, row->name);
            CopyCatalogueText(companyBuffer, row->company);
            return true;
        }
    }
    // A miss leaves companyBuffer as the caller gave it, so a caller that needs a defined company
    // must set one before calling.
    return false;
}

}  // namespace kelvara
