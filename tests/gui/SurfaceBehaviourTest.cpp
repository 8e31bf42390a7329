// One table of operation sequences run against both report surfaces: the in-memory document
// and the dialog's rich-text view. Where they disagree, one of them is wrong.
#include <QFontInfo>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform-qt/DialogTemplate.h"
#include "platform-qt/RichEditCtrl.h"
#include "report/ReportFormats.h"
#include "report/ReportWriter.h"
#include "report/RichTextDocument.h"
#include "tests/StreamRecords.h"

namespace kelvara {
namespace {

using platform::qt::RichEditCtrl;

// The report view's style: multi-line, both scroll bars, read-only.
constexpr std::uint32_t kReportViewStyle = 0x50B108C4;

// What a reader sees of a character's format.
struct Shown {
    std::string face;
    std::int32_t height;
    std::uint32_t colour;
    std::uint32_t effects;
    // The defaulted comparison needs all four fields to match, so one differing attribute makes
    // two characters unequal, both in EXPECT_EQ and in the heading and label counts below.
    bool operator==(const Shown&) const = default;
};

// Gives gtest a readable form of a Shown in failure messages; the colour prints in hex, and
// std::dec then resets the stream so later numbers print in decimal.
std::ostream& operator<<(std::ostream& out, const Shown& shown) {
    return out << shown.face << " " << shown.height << " #" << std::hex << shown.colour << " effects " << shown.effects
               << std::dec;
}

// Keeps only face, height, colour and effects and drops the mask and the rest of the structure, so
// the two surfaces are compared on what shows and not on how each fills the other fields.
Shown ShownOf(const CharFormat& format) {
    return {std::string(format.FaceName()), format.yHeight, format.crTextColor, format.dwEffects};
}

// One test body drives either surface through the same ReportSurface and reads back its plain text
// and the format at each character.
struct Surface {
    virtual ~Surface() = default;
    virtual ReportSurface& surface() = 0;
    virtual std::string Text() const = 0;
    virtual Shown At(std::size_t position) const = 0;
};

struct DocumentSurface : Surface {
    RichTextDocument document;
    ReportSurface& surface() override { return document; }
    std::string Text() const override { return document.PlainText(); }
    Shown At(std::size_t position) const override { return ShownOf(document.FormatAt(position)); }
};

struct ViewSurface : Surface {
    RichEditCtrl view{kReportViewStyle};
    ReportSurface& surface() override { return view; }
    std::string Text() const override { return view.PlainText(); }
    // The view takes a 32-bit position, so the size_t index is narrowed here.
    Shown At(std::size_t position) const override {
        return ShownOf(view.FormatAt(static_cast<std::int32_t>(position)));
    }
};

// The mask decides which of the other fields count. The face name is always Times New Roman, but
// only kAll carries kCfmFace, so kPlain is the only format here that sets it.
CharFormat Format(std::uint32_t mask, std::uint32_t effects, std::int32_t height, std::uint32_t colour) {
    CharFormat format;
    format.dwMask = mask;
    format.dwEffects = effects;
    format.yHeight = height;
    format.crTextColor = colour;
    format.SetFaceName("Times New Roman");
    return format;
}

// Because kAll masks every attribute the table touches, kPlain sets size 240, black and the face,
// and its zero effects clear bold, italic and underline.
constexpr std::uint32_t kAll = kCfmSize | kCfmColor | kCfmFace | kCfmBold | kCfmItalic | kCfmUnderline;
const CharFormat kPlain = Format(kAll, 0, 240, Rgb(0, 0, 0));
// These mask one or two attributes each. The zero height and colour they carry are masked out, and
// SelectionFormatChangesOnlyMaskedAttributes layers them over plain text to show it.
const CharFormat kRed = Format(kCfmColor, 0, 0, Rgb(255, 0, 0));
const CharFormat kBold = Format(kCfmBold, kCfeBold, 0, 0);
const CharFormat kBigUnderlined = Format(kCfmSize | kCfmUnderline, kCfeUnderline, 400, 0);

// One step plus the text and selection expected after it. start and end are read only for Select,
// format only for SetFormat, and text only for Replace.
struct Op {
    enum Kind { Select, SetFormat, Replace } kind;
    std::int32_t start = 0, end = 0;
    const CharFormat* format = nullptr;
    const char* text = "";
    // Expected afterwards
    const char* plainText;
    std::int32_t selStart, selEnd;
};

// An end of -1 reaches the end of the text, a reversed range is put in order, and an end past the
// text is clamped. For example, Select(6, -1) on "Hello world" leaves 6..11, and Select(4, 1) on
// "abcdef" leaves 1..4.
Op Select(std::int32_t start, std::int32_t end, const char* text, std::int32_t selStart, std::int32_t selEnd) {
    return {Op::Select, start, end, nullptr, "", text, selStart, selEnd};
}
Op Apply(const CharFormat& format, const char* text, std::int32_t selStart, std::int32_t selEnd) {
    return {Op::SetFormat, 0, 0, &format, "", text, selStart, selEnd};
}
// After a replacement the caret stands just past the inserted text. Replacing 6..11 of "Hello
// world" with "there" gives "Hello there" with the caret at 11.
Op Replace(const char* inserted, const char* text, std::int32_t selStart, std::int32_t selEnd) {
    return {Op::Replace, 0, 0, nullptr, inserted, text, selStart, selEnd};
}

struct Sequence {
    const char* name;
    std::vector<Op> ops;
};

// Every sequence starts by giving the empty surface a whole format, so neither surface's own
// default shows.
const std::vector<Sequence> kSequences = {
    {"ReplaceAndSelect",
     {Replace("Hello world", "Hello world", 11, 11), Select(6, -1, "Hello world", 6, 11),
      Replace("there", "Hello there", 11, 11), Select(3, 99, "Hello there", 3, 11), Select(0, -1, "Hello there", 0, 11),
      Replace("", "", 0, 0), Select(3, 99, "", 0, 0)}},
    {"ReversedAndNegativeRanges",
     {Replace("abcdef", "abcdef", 6, 6), Select(4, 1, "abcdef", 1, 4), Select(-1, 2, "abcdef", 2, 2),
      Select(-5, -1, "abcdef", 6, 6), Select(2, 2, "abcdef", 2, 2), Replace("XY", "abXYcdef", 4, 4)}},
    {"EmptySelectionFormatGovernsTheNextInsertion",
     {Replace("ab", "ab", 2, 2), Apply(kRed, "ab", 2, 2), Replace("cd", "abcd", 4, 4), Replace("ef", "abcdef", 6, 6),
      Select(0, 1, "abcdef", 0, 1), Replace("X", "Xbcdef", 1, 1), Select(6, 6, "Xbcdef", 6, 6),
      Replace("!", "Xbcdef!", 7, 7)}},
    {"SelectingDropsAPendingFormat",
     {Replace("ab", "ab", 2, 2), Apply(kRed, "ab", 2, 2), Select(2, -1, "ab", 2, 2), Replace("c", "abc", 3, 3)}},
    {"SelectionFormatChangesOnlyMaskedAttributes",
     {Replace("abcdef", "abcdef", 6, 6), Select(1, 4, "abcdef", 1, 4), Apply(kBold, "abcdef", 1, 4),
      Select(2, 5, "abcdef", 2, 5), Apply(kRed, "abcdef", 2, 5), Select(3, -1, "abcdef", 3, 6),
      Apply(kBigUnderlined, "abcdef", 3, 6)}},
    {"ReplacementTakesTheFirstSelectedCharactersFormat",
     {Replace("abcd", "abcd", 4, 4), Select(1, 2, "abcd", 1, 2), Apply(kRed, "abcd", 1, 2), Select(1, 3, "abcd", 1, 3),
      Replace("XYZ", "aXYZd", 4, 4)}},
    {"LineBreaks",
     {Replace("a\nb\nc", "a\nb\nc", 5, 5), Select(1, 4, "a\nb\nc", 1, 4), Apply(kRed, "a\nb\nc", 1, 4),
      Select(1, 4, "a\nb\nc", 1, 4), Replace("-", "a-c", 2, 2), Replace("\n\t", "a-\n\tc", 4, 4),
      Select(0, -1, "a-\n\tc", 0, 5)}},
};

// Lets gtest name a parameter by its sequence instead of dumping the struct's bytes.
void PrintTo(const Sequence& sequence, std::ostream* out) { *out << sequence.name; }

class SurfaceBehaviourTest : public ::testing::TestWithParam<Sequence> {};

// Text and selection are checked against the table after each step. The table holds no formats, so
// the formats are compared only between the two surfaces, character by character, at the end.
TEST_P(SurfaceBehaviourTest, BothSurfacesAgreeWithTheTable) {
    DocumentSurface document;
    ViewSurface view;
    // Both pointers are cast to Surface* so the braced list has a single element type.
    for (Surface* target : {static_cast<Surface*>(&document), static_cast<Surface*>(&view)}) {
        SCOPED_TRACE(target == &document ? "document" : "view");
        ReportSurface& surface = target->surface();
        // This is a copy because the surface may write into the format; the SetFormat step checks
        // that cbSize reads kCharFormatSize afterwards.
        CharFormat plain = kPlain;
        surface.SetSel(0, -1);
        surface.SetSelectionCharFormat(plain);
        for (std::size_t step = 0; step < GetParam().ops.size(); ++step) {
            const Op& op = GetParam().ops[step];
            SCOPED_TRACE("step " + std::to_string(step));
            // Steps other than SetFormat never read this default format.
            CharFormat format = op.format != nullptr ? *op.format : CharFormat{};
            switch (op.kind) {
                case Op::Select: surface.SetSel(op.start, op.end); break;
                case Op::SetFormat:
                    surface.SetSelectionCharFormat(format);
                    // Format never sets cbSize, so this only holds if the surface filled it in.
                    EXPECT_EQ(format.cbSize, kCharFormatSize);
                    break;
                case Op::Replace: surface.ReplaceSel(op.text); break;
            }
            // Seeded with -7, which no step expects, so a GetSel that writes nothing fails instead
            // of matching a zero by chance.
            std::int32_t start = -7, end = -7;
            surface.GetSel(start, end);
            EXPECT_EQ(target->Text(), op.plainText);
            EXPECT_EQ(start, op.selStart);
            EXPECT_EQ(end, op.selEnd);
        }
    }
    // Both surfaces must end on the table's last text, so the document's length serves for
    // indexing the view too.
    const std::string text = document.Text();
    for (std::size_t i = 0; i < text.size(); ++i) {
        EXPECT_EQ(view.At(i), document.At(i)) << "character " << i << " '" << text[i] << "'";
    }
}

// Each case is named after its sequence, for example
// Sequences/SurfaceBehaviourTest.BothSurfacesAgreeWithTheTable/LineBreaks.
INSTANTIATE_TEST_SUITE_P(Sequences, SurfaceBehaviourTest, ::testing::ValuesIn(kSequences),
                         [](const auto& info) { return std::string(info.param.name); });

// Makes the same three section calls with the same records and formats on whichever surface is
// given, so their outputs can be compared.
void WriteExampleReport(ReportSurface& surface) {
    const StreamInfo video =
        testing::VideoRecord(320, 240, 29.97, "0:01:30", "Intel Indeo Video 5.0", "Intel Corporation");
    const StreamInfo audio = testing::AudioRecord(22050, 1, "Microsoft PCM Format", "Microsoft Corporation");
    ReportFormats formats = BuildReportFormats();
    ReportWriter writer(surface);
    writer.WriteGeneralSection(2, &video, formats);
    writer.WriteVideoSection(0, video, formats);
    writer.WriteAudioSection(1, audio, formats);
}

// Both surfaces start with stale text selected 3..8. The prefix check then shows the report
// replaced that text rather than being inserted at the selection.
TEST(SurfaceBehaviourTest, AWholeReportHasTheSameTextAndFormatsOnBothSurfaces) {
    DocumentSurface document;
    ViewSurface view;
    // Something of an earlier report, partly selected, must not survive.
    view.view.ReplaceSel("an earlier report");
    view.view.SetSel(3, 8);
    document.document.ReplaceSel("an earlier report");
    document.document.SetSel(3, 8);
    WriteExampleReport(document.document);
    WriteExampleReport(view.view);

    const std::string text = document.Text();
    ASSERT_EQ(view.Text(), text);
    // rfind from position 0 finds the string only as a prefix.
    EXPECT_EQ(text.rfind("  General:\n\tType:\t\t\tAVI\n", 0), 0u);
    const ReportFormats formats = BuildReportFormats();
    const Shown heading = ShownOf(formats.HeadingFormat), label = ShownOf(formats.LabelFormat),
                value = ShownOf(formats.ValueFormat);
    int headings = 0, labels = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const Shown shown = view.At(i);
        ASSERT_EQ(shown, document.At(i)) << "character " << i;
        // Each character must carry exactly one of the three report formats. Newlines and tabs
        // carry the value format, never a heading or label format.
        ASSERT_TRUE(shown == heading || shown == label || shown == value) << "character " << i << ": " << shown;
        if (text[i] == '\n' || text[i] == '\t') {
            EXPECT_EQ(shown, value) << "character " << i;
        }
        headings += shown == heading;
        labels += shown == label;
    }
    // Counts characters, not headings: 8 for "General:" plus 2 × 9 gives 26.
    EXPECT_EQ(headings, static_cast<int>(std::strlen("General:") + 2 * std::strlen("Stream 1:")));
    // 18 + 20 + 2 × 20 + 28 gives 106 label characters.
    EXPECT_EQ(labels, static_cast<int>(std::strlen("Type:Streams:Time:") + std::strlen("Type:Frame Size:Fps:") +
                                       2 * std::strlen("Compression:Company:") +
                                       std::strlen("Type:Sampling Rate:Channels:")));
    std::int32_t start = 0, end = 0;
    // Once the report is written, the view's caret sits at the end of the text with an empty
    // selection.
    view.view.GetSel(start, end);
    EXPECT_EQ(start, static_cast<std::int32_t>(text.size()));
    EXPECT_EQ(end, start);
}

// The format asks for the face by name, and QFontInfo reports the family actually matched on this
// system, which must be Liberation Serif.
TEST(SurfaceBehaviourTest, TheReportFaceResolvesToAMetricCompatibleSerif) {
    ViewSurface view;
    WriteExampleReport(view.view);
    for (const std::int32_t position : {2, 12, 40}) {  // a heading, a label, a value
        const QFontInfo resolved(view.view.QtFormatAt(position).font());
        EXPECT_EQ(resolved.family(), QStringLiteral("Liberation Serif")) << "character " << position;
    }
}

}  // namespace
}  // namespace kelvara
