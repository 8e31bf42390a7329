/*
 * Checks AviHeaderReader::FormatDuration against a table of running times. Each case writes its
 * rate, scale and frame count little-endian into an otherwise zeroed stream header record. The
 * text is then formatted into a 10-byte buffer that has a guard block right after it. The cases
 * expect whole seconds of length × scale / rate, rounded down, or "Unknown".
 */
#include <cstring>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "reader/AviHeaderReader.h"

namespace kelvara {
namespace {

// name becomes the test's name; text is the exact output expected.
struct DurationCase {
    const char* name;
    std::uint32_t rate, scale, length;
    const char* text;
};

// gtest looks up PrintTo by argument-dependent lookup, so failure messages show the case as
// rate/scale and frame count.
void PrintTo(const DurationCase& c, std::ostream* out) {
    *out << c.rate << "/" << c.scale << ", " << c.length << " frames";
}

class FormatDurationTest : public ::testing::TestWithParam<DurationCase> {};

TEST_P(FormatDurationTest, GivesWholeSecondsAtTheTrueRateWithinNineCharacters) {
    const DurationCase& c = GetParam();
    StreamHeaderRecord header{};
    // Writes value low byte first into the four bytes starting at offset at.
    auto put = [&header](std::size_t at, std::uint32_t value) {
        for (std::size_t i = 0; i < 4; ++i) header[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    put(kDwRate, c.rate);
    put(kDwScale, c.scale);
    put(kDwLength, c.length);
    // guard sits directly after text, and both are filled with '#', so any write past the 10 bytes
    // changes it.
    struct {
        // Ten bytes hold the longest expected text, "999:59:59", plus its terminator.
        char text[10];
        char guard[6];
    } destination;
    std::memset(&destination, '#', sizeof destination);
    AviHeaderReader::FormatDuration(header, destination.text);
    EXPECT_STREQ(destination.text, c.text);
    EXPECT_EQ(std::string(destination.guard, sizeof destination.guard), "######");
}

// For NtscOneHour, 107893 × 1001 / 30000 = 3600.03, giving 1:00:00. One frame fewer gives
// 3599.996, which rounds down to 0:59:59.
INSTANTIATE_TEST_SUITE_P(
    RunningTimes, FormatDurationTest,
    // Whole seconds at the true rate, rounded down. Where the time at the whole frame rate
    // (the fraction of dwRate / dwScale dropped) gave something else, it stands in the comment.
    ::testing::Values(DurationCase{"OneHourAt25", 25, 1, 90000, "1:00:00"},
                      DurationCase{"NtscJustUnderAnHour", 30000, 1001, 107892, "0:59:59"},  // was 1:02:00
                      DurationCase{"NtscOneHour", 30000, 1001, 107893, "1:00:00"},         // was 1:02:00
                      DurationCase{"NtscOneMinute", 30000, 1001, 1799, "0:01:00"},         // was 0:01:02
                      DurationCase{"FractionalRate", 1000000, 66667, 900, "0:01:00"},      // was 0:01:04
                      DurationCase{"Ntsc60TwoHours", 60000, 1001, 431568, "1:59:59"},      // was 2:01:54
                      DurationCase{"OneMinute", 25, 1, 1500, "0:01:00"},
                      DurationCase{"HourAndAHalf", 25, 1, 135000, "1:30:00"},
                      DurationCase{"UnderOneSecond", 25, 1, 24, "0:00:00"},
                      DurationCase{"EmptyStream", 25, 1, 0, "0:00:00"},
                      DurationCase{"MixedParts", 25, 1, 25 * (2 * 3600 + 3 * 60 + 4) + 7, "2:03:04"},
                      DurationCase{"WholeRateAsAFraction", 50, 2, 1500, "0:01:00"},
                      DurationCase{"LongestThatFits", 1, 1, 3599999, "999:59:59"},
                      DurationCase{"ThousandHours", 1, 1, 3600000, "Unknown"},
                      DurationCase{"LengthOf2To31AndMore", 25, 1, 0xFFFFFFFF, "Unknown"},
                      DurationCase{"LongLengthAtHighRate", 1000, 1, 0x80000000, "596:31:23"},
                      DurationCase{"ProductNeeds64Bits", 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, "Unknown"},
                      DurationCase{"ProductNeeds64BitsAndFits", 0xFFFFFFFF, 0x00100000, 0x00100000, "0:04:16"},
                      DurationCase{"RateAboveWhatTimesThirtySixHundredFits", 1000000, 1, 3600000000u, "1:00:00"},
                      DurationCase{"ZeroScale", 25, 0, 100, "Unknown"},
                      DurationCase{"ZeroRate", 0, 1, 100, "Unknown"},
                      DurationCase{"BelowOneFramePerSecond", 1, 2, 10, "0:00:20"},
                      DurationCase{"BelowOneFramePerSecondLonger", 1, 2, 100, "0:03:20"},
                      DurationCase{"BelowOneFramePerSecondTooLong", 1, 0xFFFFFFFF, 0xFFFFFFFF, "Unknown"}),
    [](const auto& info) { return std::string{info.param.name}; });

}  // namespace
}  // namespace kelvara
