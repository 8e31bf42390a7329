/*
 * Tests FileTextToUtf8, which turns text bytes read from a file into UTF-8. Each parameterised
 * case pairs input bytes with the exact expected output, and the test names state the rule each
 * case checks. The mixed case shows the choice is made per sequence: a well-formed UTF-8 sequence
 * is kept, while a byte outside one is read as Windows-1252. A separate test checks every single
 * byte from 0x80 to 0xFF for a distinct result of two or three bytes.
 */
#include <ostream>
#include <set>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "platform/FileText.h"

namespace kelvara::platform {
namespace {

using namespace std::string_view_literals;

struct TextCase {
    const char* name;
    std::string_view bytes;
    std::string_view utf8;
};

// Makes gtest print a failing case as its raw input bytes; it is found by argument-dependent
// lookup because it shares TextCase's namespace.
void PrintTo(const TextCase& c, std::ostream* out) { *out << ::testing::PrintToString(std::string(c.bytes)); }

class FileTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(FileTextTest, DecodesAsUtf8ElseAsWindows1252) {
    EXPECT_EQ(FileTextToUtf8(GetParam().bytes), GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, FileTextTest,
    ::testing::Values(
        TextCase{"Empty", ""sv, ""sv},
        TextCase{"AsciiWithItsNulAndControls", "Main video\0\n\x7F"sv, "Main video\0\n\x7F"sv},
        TextCase{"Utf8OfEveryLength", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xAC \xF4\x8F\xBF\xBF"sv,
                 "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xAC \xF4\x8F\xBF\xBF"sv},
        TextCase{"Latin1Letter", "caf\xE9.avi"sv, "caf\xC3\xA9.avi"sv},
        TextCase{"Latin1Upper", "\xA0\xA9\xFF"sv, "\xC2\xA0\xC2\xA9\xC3\xBF"sv},
        TextCase{"Windows1252Punctuation", "\x80\x85\x8A\x91\x92\x96\x99\x9F"sv,
                 "\xE2\x82\xAC\xE2\x80\xA6\xC5\xA0\xE2\x80\x98\xE2\x80\x99\xE2\x80\x93\xE2\x84\xA2\xC5\xB8"sv},
        TextCase{"TheFiveUndefinedBytesKeepTheirNumbers", "\x81\x8D\x8F\x90\x9D"sv,
                 "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"sv},
        TextCase{"Utf8AndLatin1Mixed", "\xC3\xA9\xE9"sv, "\xC3\xA9\xC3\xA9"sv},
        TextCase{"OverlongTwoBytes", "\xC0\xAF"sv, "\xC3\x80\xC2\xAF"sv},
        TextCase{"OverlongThreeBytes", "\xE0\x80\xAF"sv, "\xC3\xA0\xE2\x82\xAC\xC2\xAF"sv},
        TextCase{"OverlongFourBytes", "\xF0\x8F\xBF\xBF"sv, "\xC3\xB0\xC2\x8F\xC2\xBF\xC2\xBF"sv},
        TextCase{"Surrogate", "\xED\xA0\x80"sv, "\xC3\xAD\xC2\xA0\xE2\x82\xAC"sv},
        TextCase{"PastU10FFFF", "\xF4\x90\x80\x80"sv, "\xC3\xB4\xC2\x90\xE2\x82\xAC\xE2\x82\xAC"sv},
        TextCase{"NeverALeadByte", "\xF5\xC1"sv, "\xC3\xB5\xC3\x81"sv},
        TextCase{"SequenceCutByTheEnd", "caf\xC3"sv, "caf\xC3\x83"sv},
        TextCase{"SequenceCutByAnAsciiByte", "\xE2\x82x"sv, "\xC3\xA2\xE2\x80\x9Ax"sv},
        TextCase{"LoneContinuationByte", "a\xA9"sv, "a\xC2\xA9"sv}),
    [](const auto& info) { return std::string{info.param.name}; });

// A lone byte is never valid UTF-8 above 0x7F: each of the 128 decodes to one character of its
// own, so no two names read alike and none reads as the replacement character.
TEST(FileTextBytesTest, EveryHighByteIsOneCharacterOfItsOwn) {
    std::set<std::string> seen;
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        const std::string text = FileTextToUtf8(std::string(1, static_cast<char>(byte)));
        const auto lead = static_cast<unsigned char>(text.at(0));
        // In UTF-8 a lead byte below 0xE0 starts a two-byte sequence and one from 0xE0 up starts a
        // three-byte sequence; no lone byte may grow to four.
        EXPECT_EQ(text.size(), lead < 0xE0 ? 2u : 3u) << byte;
        EXPECT_NE(text, "\xEF\xBF\xBD") << byte;
        seen.insert(text);
    }
    // 128 distinct results mean no two input bytes map to the same text.
    EXPECT_EQ(seen.size(), 128u);
}

}  // namespace
}  // namespace kelvara::platform
