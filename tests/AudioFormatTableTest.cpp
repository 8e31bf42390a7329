/*
 * Checks LookUpAudioFormat against the AudioFormatTable it reads, and checks the table's own data.
 * Each lookup writes into 255-byte buffers prefilled with a marker byte, so a test sees both the
 * text written and whether anything from kCatalogueTextBytes on changed. Parameterized suites
 * cover chosen hits, such as odd spellings and one name under two tags, and misses, where the name
 * becomes the unknown text and the company buffer keeps what it held. Table tests check every row,
 * the bounds of the texts, the tag order and the sentinel row.
 */
#include "codecs/AudioFormatTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <set>
#include <string>

namespace kelvara {
namespace {

// Callers pass 255-byte buffers; a lookup may only ever use the first 50 of them.
constexpr std::size_t kCallerBufferBytes = 255;
// Outside the printable range that IsStoredText demands, so no stored text can be mistaken for
// untouched buffer.
constexpr char kMarker = '\xA5';

struct Buffers {
    std::array<char, kCallerBufferBytes> name{};
    std::array<char, kCallerBufferBytes> company{};

    explicit Buffers(const char* companyPrefill = "") {
        name.fill(kMarker);
        company.fill(kMarker);
        // The company starts as the prefill, NUL-terminated, with the marker after it. The name
        // holds only the marker, so a lookup must write a terminated name for the string checks to
        // pass.
        std::strcpy(company.data(), companyPrefill);
    }
    void LookUp(std::int32_t tag) { LookUpAudioFormat(tag, name.data(), company.data()); }
};

// Every byte from kCatalogueTextBytes to the end must still be the marker.
bool TailUntouched(const std::array<char, kCallerBufferBytes>& buffer) {
    return std::all_of(buffer.begin() + kCatalogueTextBytes, buffer.end(),
                       [](char c) { return c == kMarker; });
}

struct HitCase {
    const char* label;
    std::int32_t tag;
    const char* name;
    const char* company;
};

// Failure messages name the case instead of dumping its bytes.
void PrintTo(const HitCase& c, std::ostream* os) { *os << c.label; }

class AudioFormatHit : public testing::TestWithParam<HitCase> {};

TEST_P(AudioFormatHit, YieldsNameAndCompany) {
    const HitCase& c = GetParam();
    Buffers buffers;
    buffers.LookUp(c.tag);
    EXPECT_STREQ(buffers.name.data(), c.name);
    EXPECT_STREQ(buffers.company.data(), c.company);
}

// The last argument names each instance by its label, so labels must be unique and usable as test
// names.
INSTANTIATE_TEST_SUITE_P(
    KnownTags, AudioFormatHit,
    testing::Values(
        HitCase{"Pcm", 0x0001, "Microsoft PCM Format", "Microsoft Corporation"},
        // Tag 0 is an ordinary row, distinct from the miss text.
        HitCase{"TagZero", 0x0000, "Microsoft Unknown Wave Format", "Microsoft Corporation"},
        HitCase{"MpegLayer3", 0x0055, "Fraunhofer IIS-A MPEG Layer 3", "Fraunhofer-Gesellschaft"},
        HitCase{"AntexMisspelt", 0x0014, "G.723 ADPCM", "Antex Electronics Coporation"},
        HitCase{"AntexSpelt", 0x0033, "Antex ADPCME", "Antex Electronics Corporation"},
        HitCase{"IsiAudioIterated", 0x0088, "ISIAudio", "Iterated Systems, Inc."},
        HitCase{"IsiAudioAtt", 0x1401, "ISIAudio", "AT&T Labs, Inc."},
        HitCase{"VoxwareNoStop", 0x0062, "Voxware", "Voxware Inc"},
        HitCase{"LernoutUnderVoxware", 0x0070, "Lernout & Hauspie CELP 4.8kBit/s", "Voxware Inc."},
        HitCase{"CirrusUsa", 0x0060, "Cirrus", "Cirrus Logic (USA)"},
        // Out-of-order rows and the last data row must still be reached.
        HitCase{"OggMode1Plus", 0x676F, "Ogg Vorbis (mode 1+)", "Xiph.Org Foundation"},
        HitCase{"OggMode3", 0x6751, "Ogg Vorbis (mode 3)", "Xiph.Org Foundation"},
        HitCase{"LastRow", 0x7A22, "GSM-AMR", "3GPP"}),
    [](const testing::TestParamInfo<HitCase>& info) { return std::string(info.param.label); });

struct MissCase {
    const char* label;
    std::int32_t tag;
};

// Failure messages name the case instead of dumping its bytes.
void PrintTo(const MissCase& c, std::ostream* os) { *os << c.label; }

class AudioFormatMiss : public testing::TestWithParam<MissCase> {};

// The company is empty here only because Buffers prefills it with an empty string; a miss does not
// write it.
TEST_P(AudioFormatMiss, YieldsUnknownAndLeavesCompanyEmpty) {
    Buffers buffers;
    buffers.LookUp(GetParam().tag);
    EXPECT_STREQ(buffers.name.data(), "Unknown Wave Format");
    EXPECT_STREQ(buffers.company.data(), "");
}

// A miss writes only the name, so whatever the caller left in the company buffer survives.
TEST_P(AudioFormatMiss, KeepsPrefilledCompany) {
    Buffers buffers("Previous Company");
    buffers.LookUp(GetParam().tag);
    EXPECT_STREQ(buffers.name.data(), "Unknown Wave Format");
    EXPECT_STREQ(buffers.company.data(), "Previous Company");
}

INSTANTIATE_TEST_SUITE_P(
    UnlistedTags, AudioFormatMiss,
    testing::Values(MissCase{"Gap0008", 0x0008}, MissCase{"Gap0068", 0x0068},
                    MissCase{"Extensible", 0xFFFE},
                    // 0xFFFF is a large positive tag, not the end marker.
                    MissCase{"AllOnes16Bit", 0xFFFF},
                    // The comparison is on all 32 bits, so 0x10001 is not PCM.
                    MissCase{"Above16Bit", 0x10001}, MissCase{"PastLastRow", 0x7A23},
                    MissCase{"SentinelTag", -1}, MissCase{"MostNegative", INT32_MIN}),
    [](const testing::TestParamInfo<MissCase>& info) { return std::string(info.param.label); });

// Each row is looked up by its own tag. Since tags are unique, the first match is that row, and
// both tails must stay marker bytes.
TEST(AudioFormatLookUp, EveryRowIsFoundAndWritesAtMostFiftyBytes) {
    for (std::size_t i = 0; i < kAudioFormatRows; ++i) {
        const AudioFormatEntry& row = AudioFormatTable[i];
        SCOPED_TRACE(testing::Message() << "row " << i << " tag " << row.formatTag);
        Buffers buffers;
        buffers.LookUp(row.formatTag);
        EXPECT_STREQ(buffers.name.data(), row.name);
        EXPECT_STREQ(buffers.company.data(), row.company);
        EXPECT_TRUE(TailUntouched(buffers.name));
        EXPECT_TRUE(TailUntouched(buffers.company));
    }
}

// Accepts 1 to kCatalogueTextBytes - 1 printable ASCII characters followed only by NULs. An empty
// text or one filling the whole field fails.
bool IsStoredText(const char (&text)[kCatalogueTextBytes]) {
    const auto length = static_cast<std::size_t>(std::find(text, text + kCatalogueTextBytes, '\0') - text);
    if (length == 0 || length >= kCatalogueTextBytes) {
        return false;
    }
    const bool printable = std::all_of(text, text + length, [](char c) { return c >= 0x20 && c <= 0x7E; });
    const bool nulPadded = std::all_of(text + length, text + kCatalogueTextBytes, [](char c) { return c == '\0'; });
    return printable && nulPadded;
}

TEST(AudioFormatTableData, EveryDataRowHasPrintableBoundedTexts) {
    for (std::size_t i = 0; i < kAudioFormatRows; ++i) {
        const AudioFormatEntry& row = AudioFormatTable[i];
        SCOPED_TRACE(testing::Message() << "row " << i << " tag " << row.formatTag);
        EXPECT_TRUE(IsStoredText(row.name));
        EXPECT_TRUE(IsStoredText(row.company));
    }
}

TEST(AudioFormatTableData, TagsAreUniqueAndAscendingApartFromOggVorbis) {
    // The Ogg Vorbis rows are grouped by mode; everything else is in tag order.
    constexpr std::array<std::int32_t, 6> kOggOrder = {0x674F, 0x676F, 0x6750, 0x6770, 0x6751, 0x6771};
    // Starts past the end so that a missing 0x674F row fails the assertion below. If the tag
    // occurs more than once, the last one is kept.
    std::size_t oggStart = kAudioFormatRows;
    for (std::size_t i = 0; i < kAudioFormatRows; ++i) {
        if (AudioFormatTable[i].formatTag == kOggOrder[0]) {
            oggStart = i;
        }
    }
    // ASSERT stops the test here, so the indexing below never reads past the data rows.
    ASSERT_LE(oggStart + kOggOrder.size(), kAudioFormatRows);
    for (std::size_t k = 0; k < kOggOrder.size(); ++k) {
        EXPECT_EQ(AudioFormatTable[oggStart + k].formatTag, kOggOrder[k]) << "Ogg row " << k;
    }

    std::set<std::int32_t> seen;
    // Starting at -1 lets tag 0 pass the first greater-than check.
    std::int32_t previous = -1;
    for (std::size_t i = 0; i < kAudioFormatRows; ++i) {
        const std::int32_t tag = AudioFormatTable[i].formatTag;
        EXPECT_TRUE(seen.insert(tag).second) << "repeated tag " << tag;
        EXPECT_GE(tag, 0x0000);
        EXPECT_LE(tag, 0x7A22);
        // Rows inside the Ogg block, after its first row, are checked only against kOggOrder. The
        // first Ogg row, 0x674F, is still compared with the row before it.
        if (i > oggStart && i < oggStart + kOggOrder.size()) {
            continue;
        }
        // The row after the Ogg block is compared with the block's highest tag.
        const std::int32_t floor = (i == oggStart + kOggOrder.size()) ? 0x6771 : previous;
        EXPECT_GT(tag, floor) << "row " << i;
        previous = tag;
    }
}

TEST(AudioFormatTableData, SentinelEndsTheTable) {
    // The row at kAudioFormatRows is one past the data rows; the lookup and data tests never visit
    // it.
    const AudioFormatEntry& sentinel = AudioFormatTable[kAudioFormatRows];
    EXPECT_EQ(sentinel.formatTag, -1);
    EXPECT_STREQ(sentinel.name, "");
    EXPECT_STREQ(sentinel.company, "");
}

}  // namespace
}  // namespace kelvara
