#include "report/RichTextDocument.h"

#include <gtest/gtest.h>

namespace kelvara {
namespace {

CharFormat Coloured(std::uint32_t colour) {
    CharFormat format;
    format.dwMask = kCfmColor;
    format.crTextColor = colour;
    return format;
}

TEST(RichTextDocumentTest, SelectionAndReplacement) {
    RichTextDocument document;
    document.ReplaceSel("Hello world");
    std::int32_t start = 0, end = 0;
    document.GetSel(start, end);
    EXPECT_EQ(start, 11);
    EXPECT_EQ(end, 11);

    document.SetSel(6, -1);
    document.GetSel(start, end);
    EXPECT_EQ(start, 6);
    EXPECT_EQ(end, 11);
    document.ReplaceSel("there");
    EXPECT_EQ(document.PlainText(), "Hello there");

    document.SetSel(0, -1);
    document.ReplaceSel("");
    EXPECT_EQ(document.PlainText(), "");
    document.SetSel(3, 99);  // beyond the end: clamped
    document.GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 0);
}

TEST(RichTextDocumentTest, FormatOnAnEmptySelectionGovernsTheNextInsertionOnly) {
    RichTextDocument document;
    document.ReplaceSel("ab");
    CharFormat red = Coloured(255);
    document.SetSel(2, -1);
    document.SetSelectionCharFormat(red);
    EXPECT_EQ(red.cbSize, kCharFormatSize);
    document.ReplaceSel("cd");
    document.ReplaceSel("ef");  // continues in the format of the text before it

    const auto runs = document.Runs();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].text, "ab");
    EXPECT_EQ(runs[0].format, RichTextDocument::DefaultFormat());
    EXPECT_EQ(runs[1].text, "cdef");
    EXPECT_EQ(runs[1].format.crTextColor, 255u);
    // Only the masked attribute changed.
    EXPECT_EQ(runs[1].format.yHeight, RichTextDocument::DefaultFormat().yHeight);
    EXPECT_EQ(runs[1].format.FaceName(), RichTextDocument::DefaultFormat().FaceName());
}

TEST(RichTextDocumentTest, FormatOnASelectionChangesOnlyItsCharacters) {
    RichTextDocument document;
    document.ReplaceSel("abcdef");
    CharFormat bold;
    bold.dwMask = kCfmBold;
    bold.dwEffects = kCfeBold;
    document.SetSel(2, 4);
    document.SetSelectionCharFormat(bold);
    EXPECT_EQ(document.FormatAt(1).dwEffects, 0u);
    EXPECT_EQ(document.FormatAt(2).dwEffects, kCfeBold);
    EXPECT_EQ(document.FormatAt(3).dwEffects, kCfeBold);
    EXPECT_EQ(document.FormatAt(4).dwEffects, 0u);

    // Replacing a selection: the new text takes the format of its first character.
    document.ReplaceSel("XY");
    EXPECT_EQ(document.PlainText(), "abXYef");
    EXPECT_EQ(document.FormatAt(2).dwEffects, kCfeBold);
    EXPECT_EQ(document.Runs().size(), 3u);
}

}  // namespace
}  // namespace kelvara
