#include "report/ReportWriter.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "report/RichTextDocument.h"
#include "report/Texts.h"
#include "tests/StreamRecords.h"

namespace kelvara {
namespace {

enum class Kind { Heading, Label, Value };

const CharFormat& FormatOf(const ReportFormats& formats, Kind kind) {
    return kind == Kind::Heading ? formats.HeadingFormat : kind == Kind::Label ? formats.LabelFormat : formats.ValueFormat;
}

StreamInfo Video(std::int32_t width, std::int32_t height, double rate, const char* duration, const char* name,
                 const char* company) {
    return testing::VideoRecord(width, height, rate, duration, name, company);
}

StreamInfo Audio(std::int32_t rate, std::int32_t channels, const char* name, const char* company) {
    return testing::AudioRecord(rate, channels, name, company);
}

// The format a report's text should have, character by character.
void ExpectRuns(const RichTextDocument& document, const std::vector<std::pair<Kind, std::string>>& expected) {
    const ReportFormats formats = BuildReportFormats();
    std::string text;
    for (const auto& [kind, run] : expected) text += run;
    ASSERT_EQ(document.PlainText(), text);
    std::size_t at = 0;
    for (const auto& [kind, run] : expected) {
        for (std::size_t i = 0; i < run.size(); ++i, ++at) {
            CharFormat want = FormatOf(formats, kind);
            want.cbSize = kCharFormatSize;
            ASSERT_EQ(document.FormatAt(at), want) << "character " << at << " of run \"" << run << "\"";
        }
    }
}

TEST(ReportFormatsTest, ValuesOfTheThreeFormats) {
    const ReportFormats formats = BuildReportFormats();
    struct Expected {
        const CharFormat& format;
        std::uint32_t effects;
        std::int32_t height;
        std::uint32_t colour;
    };
    for (const Expected& e : {Expected{formats.HeadingFormat, 7, 300, 255}, Expected{formats.LabelFormat, 3, 250, 65280},
                              Expected{formats.ValueFormat, 2, 250, 657930}}) {
        EXPECT_EQ(e.format.dwMask, 0xE0000007u);
        EXPECT_EQ(e.format.dwEffects, e.effects);
        EXPECT_EQ(e.format.yHeight, e.height);
        EXPECT_EQ(e.format.crTextColor, e.colour);
        EXPECT_EQ(e.format.bPitchAndFamily, 32);
        EXPECT_EQ(e.format.FaceName(), "Times New Roman");
    }
}

TEST(ReportWriterTest, TwoStreamExampleByteForByteInItsFormats) {
    RichTextDocument document;
    ReportFormats formats = BuildReportFormats();
    ReportWriter writer(document);
    const StreamInfo video = Video(320, 240, 2997.0 / 100.0, "0:01:30", "Intel Indeo Video 5.0", "Intel Corporation");
    const StreamInfo audio = Audio(22050, 1, "Microsoft PCM Format", "Microsoft Corporation");
    writer.WriteGeneralSection(2, &video, formats);
    writer.WriteVideoSection(0, video, formats);
    writer.WriteAudioSection(1, audio, formats);

    using enum Kind;
    ExpectRuns(document, {
        {Value, "  "}, {Heading, "General:"}, {Value, "\n\t"},
        {Label, "Type:"}, {Value, "\t\t\tAVI\n\t"},
        {Label, "Streams:"}, {Value, "\t\t2\n\t"},
        {Label, "Time:"}, {Value, "\t\t\t0:01:30\n\t"},
        {Value, "\n  "}, {Heading, "Stream 1:"}, {Value, "\n\t"},
        {Label, "Type:"}, {Value, "\t\t\tVideo\n\t"},
        {Label, "Frame Size:"}, {Value, "\t\t320x240\n\t"},
        {Label, "Fps:"}, {Value, "\t\t\t29.970\n\t"},
        {Label, "Compression:"}, {Value, "\tIntel Indeo Video 5.0\n\t"},
        {Label, "Company:"}, {Value, "\t\tIntel Corporation\n\t"},
        {Value, "\n  "}, {Heading, "Stream 2:"}, {Value, "\n\t"},
        {Label, "Type:"}, {Value, "\t\t\tAudio\n\t"},
        {Label, "Sampling Rate:"}, {Value, "\t22050 Hz\n\t"},
        {Label, "Channels:"}, {Value, "\t\t1\n\t"},
        {Label, "Compression:"}, {Value, "\tMicrosoft PCM Format\n\t"},
        {Label, "Company:"}, {Value, "\t\tMicrosoft Corporation\n\t"},
    });
    std::int32_t start = -5, end = -5;
    document.GetSel(start, end);
    EXPECT_EQ(start, static_cast<std::int32_t>(document.PlainText().size()));
    EXPECT_EQ(end, start);
}

// A window that speaks another language installs a table: the report's words change, each
// value moves by the tabs the table gives for its label, and without the table it is English
// again, byte for byte, as the command-line tool and the library always write it.
TEST(ReportWriterTest, InstalledTextsTranslateTheWordsAndSetTheTabs) {
    TextTable table;
    table.texts = {{"General:", "Allgemein:"}, {"Type:", "Typ:"}, {"Time:", "Dauer:"}, {"Unknown", "Unbekannt"},
                   {"Stream %1:", "Datenstrom %1:"}, {"Audio", "Ton"}, {"Sampling Rate:", "Rate:"},
                   {"Can't open the AVI file!", "Die AVI-Datei kann nicht ge\xF6" "ffnet werden!"}};
    table.tabsAfter = {{"Time:", 2}, {"Sampling Rate:", 3}};
    const StreamInfo audio = Audio(8000, 2, "PCM", "Microsoft Corporation");
    const auto write = [&audio] {
        RichTextDocument document;
        ReportFormats formats = BuildReportFormats();
        ReportWriter writer(document);
        writer.WriteGeneralSection(1, nullptr, formats);
        writer.WriteAudioSection(6, audio, formats);
        return document.PlainText();
    };
    const std::string english = write();
    InstallTexts(&table);
    const std::string translated = write();
    EXPECT_STREQ(Localized("Can't open the AVI file!"), "Die AVI-Datei kann nicht ge\xF6" "ffnet werden!");
    EXPECT_EQ(TabsAfter("Type:"), 3);  // a label without a count of its own keeps the English one
    InstallTexts(nullptr);
    EXPECT_EQ(translated,
              "  Allgemein:\n\tTyp:\t\t\tAVI\n\tStreams:\t\t1\n\tDauer:\t\tUnbekannt\n\t"
              "\n  Datenstrom 7:\n\tTyp:\t\t\tTon\n\tRate:\t\t\t8000 Hz\n\tChannels:\t\t2\n\t"
              "Compression:\tPCM\n\tCompany:\t\tMicrosoft Corporation\n\t");
    EXPECT_EQ(write(), english);
}

// Logs the operations a writer makes, passing them on to a document.
class RecordingSurface : public ReportSurface {
public:
    void GetSel(std::int32_t& start, std::int32_t& end) const override {
        document.GetSel(start, end);
        log.push_back("GetSel");
    }
    void SetSel(std::int32_t start, std::int32_t end) override {
        document.SetSel(start, end);
        log.push_back("SetSel " + std::to_string(start) + "," + std::to_string(end));
    }
    void SetSelectionCharFormat(CharFormat& format) override {
        document.SetSelectionCharFormat(format);
        log.push_back("Format " + std::to_string(format.crTextColor) + " size " + std::to_string(format.cbSize));
    }
    void ReplaceSel(const char* text) override {
        document.ReplaceSel(text);
        log.push_back(std::string("Replace ") + text);
    }
    RichTextDocument document;
    mutable std::vector<std::string> log;
};

TEST(ReportWriterTest, SurfaceOperationsInOrder) {
    RecordingSurface surface;
    ReportFormats formats = BuildReportFormats();
    ReportWriter(surface).WriteGeneralSection(0, nullptr, formats);
    const std::vector<std::string> head(surface.log.begin(), surface.log.begin() + 7);
    EXPECT_EQ(head, (std::vector<std::string>{"SetSel 0,-1", "Format 657930 size 60", "Replace   ", "GetSel",
                                              "SetSel 2,-1", "Format 255 size 60", "Replace General:"}));
    EXPECT_EQ(surface.log.size(), 3u + 8u * 4u);
}

TEST(ReportWriterTest, NoStreamsAndNoTimeStream) {
    RichTextDocument document;
    ReportFormats formats = BuildReportFormats();
    ReportWriter(document).WriteGeneralSection(0, nullptr, formats);
    EXPECT_EQ(document.PlainText(), "  General:\n\tType:\t\t\tAVI\n\tStreams:\t\t0\n\tTime:\t\t\tUnknown\n\t");
}

TEST(ReportWriterTest, FrameRateSpelling) {
    const std::vector<std::pair<double, const char*>> cases = {
        {25.0, "25"},
        {29.97, "29.970"},
        {30000.0 / 1001.0, "29.970"},
        {24000.0 / 1001.0, "23.976"},
        {3000000000.0, "3000000000.000"},
        {2147483647.0, "2147483647"},
        {0.0, "0"},
        {0.5, "0.500"},
        {std::numeric_limits<double>::infinity(), "Unknown"},
        {std::numeric_limits<double>::quiet_NaN(), "Unknown"},
    };
    for (const auto& [rate, text] : cases) {
        SCOPED_TRACE(text);
        RichTextDocument document;
        ReportFormats formats = BuildReportFormats();
        ReportWriter(document).WriteVideoSection(0, Video(1, 1, rate, "", "", ""), formats);
        EXPECT_NE(document.PlainText().find(std::string("Fps:\t\t\t") + text + "\n\t"), std::string::npos)
            << document.PlainText();
    }
}

TEST(ReportWriterTest, NumbersAndTextsAtTheirLimits) {
    const std::string longest(49, 'W');
    RichTextDocument document;
    ReportFormats formats = BuildReportFormats();
    ReportWriter writer(document);
    writer.WriteAudioSection(2147483646, Audio(-1, 65535, longest.c_str(), longest.c_str()), formats);
    writer.WriteVideoSection(2147483647, Video(-2147483647 - 1, 0, 1.0, "", "Unknown Video Format", ""), formats);
    const std::string& text = document.PlainText();
    EXPECT_NE(text.find("Stream 2147483647:"), std::string::npos);
    EXPECT_NE(text.find("Sampling Rate:\t-1 Hz\n\t"), std::string::npos);
    EXPECT_NE(text.find("Channels:\t\t65535\n\t"), std::string::npos);
    EXPECT_NE(text.find("Compression:\t" + longest + "\n\tCompany:\t\t" + longest + "\n\t"), std::string::npos);
    EXPECT_NE(text.find("Stream -2147483648:"), std::string::npos);
    EXPECT_NE(text.find("Frame Size:\t\t-2147483648x0\n\t"), std::string::npos);
    EXPECT_TRUE(text.ends_with("Compression:\tUnknown Video Format\n\tCompany:\t\t\n\t"));
}

TEST(ReportWriterTest, SecondReportReplacesTheFirstWhateverIsSelected) {
    RichTextDocument document;
    ReportFormats formats = BuildReportFormats();
    ReportWriter writer(document);
    const StreamInfo video = Video(640, 480, 25.0, "1:00:00", "Motion JPEG DIB", "Paradigm Matrix");
    writer.WriteGeneralSection(1, &video, formats);
    writer.WriteVideoSection(0, video, formats);
    document.SetSel(5, 12);  // the user selected part of the first report

    writer.WriteGeneralSection(0, nullptr, formats);
    using enum Kind;
    ExpectRuns(document, {{Value, "  "}, {Heading, "General:"}, {Value, "\n\t"}, {Label, "Type:"},
                          {Value, "\t\t\tAVI\n\t"}, {Label, "Streams:"}, {Value, "\t\t0\n\t"}, {Label, "Time:"},
                          {Value, "\t\t\tUnknown\n\t"}});
}

// Each run carries what it is beside how it looks: the roles stay right when the formats no
// longer tell headings from labels (the same colour for both, as a themed view might give).
TEST(ReportWriterTest, EveryRunCarriesItsRoleWhateverItsFormat) {
    RichTextDocument document;
    ReportFormats formats = BuildReportFormats();
    formats.LabelFormat = formats.HeadingFormat;
    ReportWriter writer(document);
    const StreamInfo video = Video(320, 240, 25.0, "0:01:00", "Video", "Company");
    const StreamInfo audio = Audio(44100, 2, "Audio", "Company");
    writer.WriteGeneralSection(2, &video, formats);
    writer.WriteVideoSection(0, video, formats);
    writer.WriteAudioSection(1, audio, formats);
    std::vector<std::pair<RunRole, std::string>> roles;
    for (const RichTextDocument::Run& run : document.Runs()) {
        if (!roles.empty() && roles.back().first == run.role) {
            roles.back().second += run.text;  // one role, two formats: runs split by either
        } else {
            roles.emplace_back(run.role, run.text);
        }
    }
    using enum RunRole;
    const std::vector<std::pair<RunRole, std::string>> expected = {
        {Value, "  "}, {Heading, "General:"}, {Value, "\n\t"}, {Label, "Type:"}, {Value, "\t\t\tAVI\n\t"},
        {Label, "Streams:"}, {Value, "\t\t2\n\t"}, {Label, "Time:"}, {Value, "\t\t\t0:01:00\n\t\n  "},
        {Heading, "Stream 1:"}, {Value, "\n\t"}, {Label, "Type:"}, {Value, "\t\t\tVideo\n\t"},
        {Label, "Frame Size:"}, {Value, "\t\t320x240\n\t"}, {Label, "Fps:"}, {Value, "\t\t\t25\n\t"},
        {Label, "Compression:"}, {Value, "\tVideo\n\t"}, {Label, "Company:"}, {Value, "\t\tCompany\n\t\n  "},
        {Heading, "Stream 2:"}, {Value, "\n\t"}, {Label, "Type:"}, {Value, "\t\t\tAudio\n\t"},
        {Label, "Sampling Rate:"}, {Value, "\t44100 Hz\n\t"}, {Label, "Channels:"}, {Value, "\t\t2\n\t"},
        {Label, "Compression:"}, {Value, "\tAudio\n\t"}, {Label, "Company:"}, {Value, "\t\tCompany\n\t"}};
    EXPECT_EQ(roles, expected);
    // A role set on a selection marks its characters; the next insertion there takes it.
    document.SetSel(2, 10);
    document.SetSelectionRole(Label);
    EXPECT_EQ(document.RoleAt(2), Label);
    EXPECT_EQ(document.RoleAt(10), Value);
}

}  // namespace
}  // namespace kelvara
