#include "codecs/ExtendedCatalogue.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <map>
#include <set>
#include <vector>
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

// Companies and names are compared by their first word, case folded, letters and digits only:
// "LEAD Technologies" and "Lead Technologies, Inc." are one maker.
std::string FirstWord(const char* text) {
    std::string word;
    for (; std::isalnum(static_cast<unsigned char>(*text)) != 0; ++text) {
        word += static_cast<char>(std::tolower(static_cast<unsigned char>(*text)));
    }
    return word;
}

// Makers whose name changed so that the first word no longer ties its spellings together.
std::string MakerWord(const char* text) {
    const std::string word = FirstWord(text);
    return word == "divx" ? "divxnetworks" : word;
}

struct Row {
    const char* code;  // for messages
    const char* name;
    const char* company;
};

std::vector<Row> OurRows() {
    std::vector<Row> rows;
    for (std::size_t i = 0; i < kExtendedVideoCodecRows; ++i) {
        const VideoCodecEntry& row = ExtendedVideoCodecTable[i];
        rows.push_back({row.fourCC, row.name, row.company});
    }
    for (std::size_t i = 0; i < kExtendedAudioFormatRows; ++i) {
        rows.push_back({"audio", ExtendedAudioFormatTable[i].name, ExtendedAudioFormatTable[i].company});
    }
    for (std::size_t i = 0; i < kExtendedSubFormatRows; ++i) {
        rows.push_back({ExtendedSubFormatTable[i].formatId, ExtendedSubFormatTable[i].name,
                        ExtendedSubFormatTable[i].company});
    }
    return rows;
}

std::vector<Row> OriginalRows() {
    std::vector<Row> rows;
    for (std::size_t i = 0; i < kVideoCodecRows; ++i) {
        rows.push_back({VideoCodecTable[i].fourCC, VideoCodecTable[i].name, VideoCodecTable[i].company});
    }
    for (std::size_t i = 0; i < kAudioFormatRows; ++i) {
        rows.push_back({"audio", AudioFormatTable[i].name, AudioFormatTable[i].company});
    }
    return rows;
}

// A maker has one spelling: the original catalogue's where it has one (it has several of its
// own, which stay), else the one our rows agree on.
TEST(CatalogueCompanyTest, EachMakerIsSpelledOneWay) {
    std::map<std::string, std::set<std::string>> originalSpellings;
    for (const Row& row : OriginalRows()) originalSpellings[MakerWord(row.company)].insert(row.company);
    std::map<std::string, std::string> ourSpelling;
    for (const Row& row : OurRows()) {
        if (row.company[0] == '\0') continue;
        SCOPED_TRACE(std::string(row.code) + ": " + row.company);
        const std::string maker = MakerWord(row.company);
        if (const auto found = originalSpellings.find(maker); found != originalSpellings.end()) {
            EXPECT_EQ(found->second.count(row.company), 1u) << "the original spells it " << *found->second.begin();
        }
        const auto [spelling, added] = ourSpelling.emplace(maker, row.company);
        EXPECT_EQ(spelling->second, row.company);
    }
    EXPECT_GT(ourSpelling.size(), 50u);
}

// A row named after a maker that the tables know (a row whose name and company begin alike, as
// "Matrox MPEG-2" by "Matrox") has a company; it may be the maker's successor ("On2 VP8" by Google).
TEST(CatalogueCompanyTest, RowsNamedAfterAKnownMakerHaveItsCompany) {
    std::set<std::string> makers;
    for (const auto& rows : {OriginalRows(), OurRows()}) {
        for (const Row& row : rows) {
            const std::string word = MakerWord(row.name);
            if (!word.empty() && word == MakerWord(row.company)) makers.insert(word);
        }
    }
    EXPECT_TRUE(makers.count("matrox") == 1 && makers.count("intel") == 1);
    for (const Row& row : OurRows()) {
        if (makers.count(MakerWord(row.name)) == 0) continue;
        SCOPED_TRACE(std::string(row.code) + ": " + row.name);
        EXPECT_NE(row.company[0], '\0');
    }
}

// Where a catalogue name is a standard rather than a product, the company is the body behind
// it: the H.26x rows are ITU-T's recommendations, not any vendor's.
TEST(CatalogueCompanyTest, TheHRecommendationsAreItuT) {
    int checked = 0;
    for (const Row& row : OriginalRows()) {
        const std::string name = row.name;
        if (name.size() != 5 || name.rfind("H.26", 0) != 0 || std::isdigit(static_cast<unsigned char>(name[4])) == 0) continue;
        EXPECT_STREQ(row.company, "ITU-T") << row.code;
        ++checked;
    }
    EXPECT_EQ(checked, 10);
}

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
