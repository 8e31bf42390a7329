#include "codecs/ExtendedCatalogue.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "codecs/StreamCodecName.h"

namespace kelvara {
namespace {

using Code = std::array<std::uint8_t, 4>;

Code CodeOf(const char* text) {
    Code code{};
    std::memcpy(code.data(), text, code.size());
    return code;
}

struct Named {
    Catalogue catalogue;
    std::string name;
    std::string company;
};

// As the report names a stream whose handler is the code and whose compression is 0.
Named NameVideo(const Code& handler) {
    const Code noCompression{};
    char name[kCodecNameBytes] = {};
    char company[kCatalogueTextBytes] = {};
    const Catalogue catalogue = NameVideoCodec(handler.data(), noCompression.data(), name, company);
    return {catalogue, name, company};
}

Named NameAudio(std::uint16_t formatTag) {
    char name[kCodecNameBytes] = {};
    char company[kCatalogueTextBytes] = {};
    const Catalogue catalogue = NameAudioFormat(formatTag, nullptr, name, company);
    return {catalogue, name, company};
}

// The row a table holds for a code, found as the lookups find it.
const VideoCodecEntry& VideoRow(Catalogue catalogue, const char* code) {
    const VideoCodecEntry* row = catalogue == Catalogue::Original ? VideoCodecTable : ExtendedVideoCodecTable;
    for (; row->fourCC[0] != '-'; ++row) {
        if (VideoCodeMatches(row->fourCC, CodeOf(code).data())) return *row;
    }
    ADD_FAILURE() << code << " has no row";
    return *row;
}

struct VideoCase {
    const char* label;
    const char* code;  // four bytes
    Catalogue catalogue;
    const char* rowCode;  // the row that answers, as the table spells its code
};

class ExtendedVideoAliasTest : public ::testing::TestWithParam<VideoCase> {};

TEST_P(ExtendedVideoAliasTest, NamesTheCodec) {
    const VideoCase& c = GetParam();
    const Named named = NameVideo(CodeOf(c.code));
    const VideoCodecEntry& row = VideoRow(c.catalogue, c.rowCode);
    EXPECT_EQ(named.catalogue, c.catalogue);
    EXPECT_STREQ(row.fourCC, c.rowCode);
    EXPECT_EQ(named.name, row.name);
    EXPECT_EQ(named.company, row.company);
}

INSTANTIATE_TEST_SUITE_P(
    Aliases, ExtendedVideoAliasTest,
    ::testing::Values(
        VideoCase{"Fmp4", "FMP4", Catalogue::Extended, "FMP4"},
        VideoCase{"Dx50", "DX50", Catalogue::Extended, "DX50"},
        VideoCase{"Vp80", "VP80", Catalogue::Extended, "VP80"},
        // The rows are written as files usually carry them; the lookup folds case both ways.
        VideoCase{"Avc1InCapitals", "AVC1", Catalogue::Extended, "avc1"},
        VideoCase{"TheoInCapitals", "THEO", Catalogue::Extended, "theo"},
        VideoCase{"Ffv1InLowercase", "ffv1", Catalogue::Extended, "FFV1"},
        VideoCase{"Mpg2InLowercase", "mpg2", Catalogue::Extended, "MPG2"},
        VideoCase{"UtVideoRgb", "ULRG", Catalogue::Extended, "ULRG"},
        VideoCase{"PngWithSpace", "png ", Catalogue::Extended, "png "},
        // H.264 has rows of ours (avc1, X264), but the original's H264 row still wins.
        VideoCase{"H264StaysOriginal", "h264", Catalogue::Original, "H264"},
        VideoCase{"DivxStaysOriginal", "DIVX", Catalogue::Original, "DIVX"}),
    [](const auto& info) { return std::string{info.param.label}; });

struct AudioCase {
    const char* label;
    std::uint16_t formatTag;
    Catalogue catalogue;
    const char* name;
    const char* company;
};

class ExtendedAudioTagTest : public ::testing::TestWithParam<AudioCase> {};

TEST_P(ExtendedAudioTagTest, NamesTheFormat) {
    const AudioCase& c = GetParam();
    const Named named = NameAudio(c.formatTag);
    EXPECT_EQ(named.catalogue, c.catalogue);
    EXPECT_EQ(named.name, c.name);
    EXPECT_EQ(named.company, c.company);
}

INSTANTIATE_TEST_SUITE_P(
    Tags, ExtendedAudioTagTest,
    ::testing::Values(AudioCase{"Aac", 0x00FF, Catalogue::Extended, "AAC", ""},
                      AudioCase{"Vorbis", 0x566F, Catalogue::Extended, "Vorbis", "Xiph.Org Foundation"},
                      AudioCase{"Flac", 0xF1AC, Catalogue::Extended, "FLAC", "Xiph.Org Foundation"},
                      AudioCase{"Extensible", 0xFFFE, Catalogue::Extended, "Extensible Wave Format",
                                "Microsoft Corporation"},
                      // Asked for among the new tags, but the original rows already name them.
                      AudioCase{"WmaV2StaysOriginal", 0x0161, Catalogue::Original, "Windows Media Audio V2",
                                "Microsoft Corporation"},
                      AudioCase{"VorbisModeStaysOriginal", 0x674F, Catalogue::Original, "Ogg Vorbis (mode 1)",
                                "Xiph.Org Foundation"}),
    [](const auto& info) { return std::string{info.param.label}; });

// An original row for the same code, or an earlier row of ours, would hide a row for good.
TEST(ExtendedCatalogueTest, EveryVideoRowIsReached) {
    ASSERT_GT(kExtendedVideoCodecRows, 0u);
    EXPECT_EQ(ExtendedVideoCodecTable[kExtendedVideoCodecRows].fourCC[0], '-');
    for (std::size_t i = 0; i < kExtendedVideoCodecRows; ++i) {
        const VideoCodecEntry& row = ExtendedVideoCodecTable[i];
        SCOPED_TRACE(row.fourCC);
        EXPECT_NE(row.name[0], '\0');
        EXPECT_LT(::strnlen(row.name, kCatalogueTextBytes), kCatalogueTextBytes);
        EXPECT_LT(::strnlen(row.company, kCatalogueTextBytes), kCatalogueTextBytes);
        const Named named = NameVideo(CodeOf(row.fourCC));
        EXPECT_EQ(named.catalogue, Catalogue::Extended);
        EXPECT_EQ(named.name, row.name);
        EXPECT_EQ(named.company, row.company);
    }
}

TEST(ExtendedCatalogueTest, EveryAudioRowIsReached) {
    ASSERT_GT(kExtendedAudioFormatRows, 0u);
    EXPECT_LT(ExtendedAudioFormatTable[kExtendedAudioFormatRows].formatTag, 0);
    for (std::size_t i = 0; i < kExtendedAudioFormatRows; ++i) {
        const AudioFormatEntry& row = ExtendedAudioFormatTable[i];
        SCOPED_TRACE(row.formatTag);
        ASSERT_GE(row.formatTag, 0);
        ASSERT_LE(row.formatTag, 0xFFFF);
        EXPECT_NE(row.name[0], '\0');
        EXPECT_LT(::strnlen(row.name, kCatalogueTextBytes), kCatalogueTextBytes);
        EXPECT_LT(::strnlen(row.company, kCatalogueTextBytes), kCatalogueTextBytes);
        const Named named = NameAudio(static_cast<std::uint16_t>(row.formatTag));
        EXPECT_EQ(named.catalogue, Catalogue::Extended);
        EXPECT_EQ(named.name, row.name);
        EXPECT_EQ(named.company, row.company);
    }
}

}  // namespace
}  // namespace kelvara
