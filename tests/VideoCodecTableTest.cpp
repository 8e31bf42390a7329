#include "codecs/VideoCodecTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>

namespace kelvara {
namespace {

using Code = std::array<std::uint8_t, 4>;

// Callers pass 255-byte buffers; a lookup may only ever use the first 50 of them.
constexpr std::size_t kCallerBufferBytes = 255;
constexpr char kMarker = '\xA5';

Code CodeOf(const char (&text)[5]) {
    Code code{};
    std::copy(text, text + 4, code.begin());
    return code;
}

struct Buffers {
    std::array<char, kCallerBufferBytes> name{};
    std::array<char, kCallerBufferBytes> company{};

    explicit Buffers(const char* companyPrefill = "") {
        name.fill(kMarker);
        company.fill(kMarker);
        std::strcpy(company.data(), companyPrefill);
    }
    // The code sits in an exact four-byte heap block so that the sanitizer flags any fifth read.
    void LookUp(const Code& code) {
        const auto exact = std::make_unique<std::uint8_t[]>(code.size());
        std::copy(code.begin(), code.end(), exact.get());
        LookUpVideoCodec(exact.get(), name.data(), company.data());
    }
};

bool TailUntouched(const std::array<char, kCallerBufferBytes>& buffer) {
    return std::all_of(buffer.begin() + kCatalogueTextBytes, buffer.end(),
                       [](char c) { return c == kMarker; });
}

struct HitCase {
    const char* label;
    Code code;
    const char* name;
    const char* company;
};

// Failure messages name the case instead of dumping its bytes.
void PrintTo(const HitCase& c, std::ostream* os) { *os << c.label; }

class VideoCodecHit : public testing::TestWithParam<HitCase> {};

TEST_P(VideoCodecHit, YieldsNameAndCompany) {
    const HitCase& c = GetParam();
    Buffers buffers;
    buffers.LookUp(c.code);
    EXPECT_STREQ(buffers.name.data(), c.name);
    EXPECT_STREQ(buffers.company.data(), c.company);
}

INSTANTIATE_TEST_SUITE_P(
    KnownCodes, VideoCodecHit,
    testing::Values(
        HitCase{"AllNul", Code{0, 0, 0, 0}, "Uncompressed", ""},
        // Only the first byte decides for the empty key.
        HitCase{"NulThenLetters", Code{0, 'X', 'Y', 'Z'}, "Uncompressed", ""},
        HitCase{"FirstDataRow", CodeOf("ANIM"), "Intel RDX", "Intel Corporation"},
        // The first of the two CVID rows always wins, whatever the case.
        HitCase{"CinepakUpper", CodeOf("CVID"), "Cinepak Codec by Radius", "Radius  (USA)"},
        HitCase{"CinepakLower", CodeOf("cvid"), "Cinepak Codec by Radius", "Radius  (USA)"},
        HitCase{"CinepakMixed", CodeOf("cViD"), "Cinepak Codec by Radius", "Radius  (USA)"},
        HitCase{"DivX3Lower", CodeOf("div3"), "DivX ;-) MPEG-4 Low Motion", "DivXNetworks, Inc."},
        HitCase{"DibUpper", CodeOf("DIB "), "Device Independant Bitmap", "Microsoft Corporation"},
        HitCase{"DibLower", CodeOf("dib "), "Device Independant Bitmap", "Microsoft Corporation"},
        HitCase{"Y8TwoSpaces", CodeOf("Y8  "), "Y8 grayscale (* Bit)", "Lead Technologies, Inc."},
        HitCase{"Yunv", CodeOf("YUNV"), "YUV 4:2:2 (16 Bit)", "NVIDIA Corporation"},
        HitCase{"Y422", CodeOf("Y422"), "YUV 4:2:2 (16 Bit)", "ADS Technologies"},
        HitCase{"X263", CodeOf("X263"), "mmioFOURCC('X','2','6','3')", "Xirlink, Inc."},
        HitCase{"Indeo33", CodeOf("iv33"), "Intel Indeo Video 3.3", "Intel Corporation"},
        HitCase{"SmscOneSpace", CodeOf("SMSC"), "SMSC", "Radius (USA)"},
        HitCase{"Mrca", CodeOf("MRCA"), "MR Codec", "FAST Multimedia AG"}),
    [](const testing::TestParamInfo<HitCase>& info) { return std::string(info.param.label); });

TEST(VideoCodecLookUp, LastDataRowIsReachedInLowerCase) {
    Buffers buffers;
    buffers.LookUp(CodeOf("3iv2"));
    EXPECT_STREQ(buffers.name.data(), "3ivx V2 (MPEG-4)");
    EXPECT_STREQ(buffers.company.data(), VideoCodecTable[kVideoCodecRows - 1].company);
}

struct MissCase {
    const char* label;
    Code code;
};

// Failure messages name the case instead of dumping its bytes.
void PrintTo(const MissCase& c, std::ostream* os) { *os << c.label; }

class VideoCodecMiss : public testing::TestWithParam<MissCase> {};

TEST_P(VideoCodecMiss, YieldsUnknownAndLeavesCompanyEmpty) {
    Buffers buffers;
    buffers.LookUp(GetParam().code);
    EXPECT_STREQ(buffers.name.data(), "Unknown Video Format");
    EXPECT_STREQ(buffers.company.data(), "");
}

TEST_P(VideoCodecMiss, KeepsPrefilledCompany) {
    Buffers buffers("Previous Company");
    buffers.LookUp(GetParam().code);
    EXPECT_STREQ(buffers.name.data(), "Unknown Video Format");
    EXPECT_STREQ(buffers.company.data(), "Previous Company");
}

INSTANTIATE_TEST_SUITE_P(
    UnlistedCodes, VideoCodecMiss,
    testing::Values(
        MissCase{"Dx50", CodeOf("DX50")},
        // A NUL is not a space: these must not match "DIB ", "Y8  " or "CVID".
        MissCase{"DibWithNul", Code{'D', 'I', 'B', 0}}, MissCase{"Y8WithNuls", Code{'Y', '8', 0, 0}},
        MissCase{"CviWithNul", Code{'C', 'V', 'I', 0}},
        MissCase{"SentinelKey", CodeOf("-1  ")}, MissCase{"LeadingHyphen", CodeOf("-ABC")},
        // Only A..Z fold: 0x13 must not turn into '3', and 'D' | 0x80 must not turn into 'D'.
        MissCase{"ControlByteNotFolded", Code{0x13, 'I', 'V', '1'}},
        MissCase{"HighBitNotStripped", Code{0xC4, 'I', 'V', '3'}}),
    [](const testing::TestParamInfo<MissCase>& info) { return std::string(info.param.label); });

// Each key, in upper and lower case, finds its own row, or the earlier row for a repeated key.
TEST(VideoCodecLookUp, EveryKeyFindsItsFirstRowAndWritesAtMostFiftyBytes) {
    std::map<std::string, std::size_t> firstRowOfKey;
    for (std::size_t i = 1; i < kVideoCodecRows; ++i) {
        const VideoCodecEntry& row = VideoCodecTable[i];
        const std::size_t expected = firstRowOfKey.emplace(row.fourCC, i).first->second;
        Code upper{};
        Code lower{};
        for (std::size_t k = 0; k < 4; ++k) {
            const auto byte = static_cast<unsigned char>(row.fourCC[k]);
            upper[k] = byte;
            lower[k] = static_cast<std::uint8_t>(std::tolower(byte));
        }
        for (const Code& code : {upper, lower}) {
            SCOPED_TRACE(testing::Message() << "row " << i << " key '" << row.fourCC << "'");
            Buffers buffers;
            buffers.LookUp(code);
            EXPECT_STREQ(buffers.name.data(), VideoCodecTable[expected].name);
            EXPECT_STREQ(buffers.company.data(), VideoCodecTable[expected].company);
            EXPECT_TRUE(TailUntouched(buffers.name));
            EXPECT_TRUE(TailUntouched(buffers.company));
        }
    }
}

bool IsStoredText(const char (&text)[kCatalogueTextBytes]) {
    const auto length = static_cast<std::size_t>(std::find(text, text + kCatalogueTextBytes, '\0') - text);
    if (length == 0 || length >= kCatalogueTextBytes) {
        return false;
    }
    const bool printable = std::all_of(text, text + length, [](char c) { return c >= 0x20 && c <= 0x7E; });
    const bool nulPadded = std::all_of(text + length, text + kCatalogueTextBytes, [](char c) { return c == '\0'; });
    return printable && nulPadded;
}

bool IsAllNul(const char* bytes, std::size_t count) {
    return std::all_of(bytes, bytes + count, [](char c) { return c == '\0'; });
}

TEST(VideoCodecTableData, FirstRowIsTheUncompressedEmptyKey) {
    const VideoCodecEntry& row = VideoCodecTable[0];
    EXPECT_TRUE(IsAllNul(row.fourCC, sizeof row.fourCC));
    EXPECT_STREQ(row.name, "Uncompressed");
    EXPECT_TRUE(IsStoredText(row.name));
    EXPECT_TRUE(IsAllNul(row.company, sizeof row.company));
}

TEST(VideoCodecTableData, EveryDataRowHasAFourCharacterKeyAndPrintableTexts) {
    for (std::size_t i = 1; i < kVideoCodecRows; ++i) {
        const VideoCodecEntry& row = VideoCodecTable[i];
        SCOPED_TRACE(testing::Message() << "row " << i);
        EXPECT_TRUE(std::all_of(row.fourCC, row.fourCC + 4, [](char c) {
            return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ';
        })) << "key '" << row.fourCC << "'";
        EXPECT_EQ(row.fourCC[4], '\0');
        EXPECT_TRUE(IsStoredText(row.name));
        EXPECT_TRUE(IsStoredText(row.company));
    }
}

TEST(VideoCodecTableData, OnlyCinepakAndIndeo33KeysRepeat) {
    std::set<std::string> seen;
    std::set<std::string> repeated;
    for (std::size_t i = 1; i < kVideoCodecRows; ++i) {
        if (!seen.insert(VideoCodecTable[i].fourCC).second) {
            repeated.insert(VideoCodecTable[i].fourCC);
        }
    }
    EXPECT_EQ(repeated, (std::set<std::string>{"CVID", "IV33"}));
}

TEST(VideoCodecTableData, SentinelEndsTheTable) {
    const VideoCodecEntry& sentinel = VideoCodecTable[kVideoCodecRows];
    EXPECT_EQ(std::memcmp(sentinel.fourCC, "-1  ", sizeof sentinel.fourCC), 0);
    EXPECT_STREQ(sentinel.name, "");
    EXPECT_STREQ(sentinel.company, "");
}

}  // namespace
}  // namespace kelvara
