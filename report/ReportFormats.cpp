/*
 * Builds the report's three formats as a cascade: the label copies the heading and changes its
 * effects, size and colour, and the value copies the label in turn.
 */
#include "report/ReportFormats.h"

namespace kelvara {

ReportFormats BuildReportFormats() {
    ReportFormats formats;
    CharFormat& heading = formats.HeadingFormat;
    heading.dwMask = kCfmSize | kCfmColor | kCfmFace | kCfmBold | kCfmItalic | kCfmUnderline;
    heading.dwEffects = kCfeBold | kCfeItalic | kCfeUnderline;
    // Heights are in twips, 20 to the point: 300 is 15 pt and the 250 below is 12.5 pt.
    heading.yHeight = 300;
    heading.crTextColor = Rgb(255, 0, 0);
    heading.bPitchAndFamily = kFfSwiss | kDefaultPitch;
    heading.SetFaceName("Times New Roman");

    CharFormat& label = formats.LabelFormat;
    label = heading;
    // The copied mask still names Underline, so leaving that effect bit clear actively removes
    // underlining when the format is merged.
    label.dwEffects = kCfeBold | kCfeItalic;
    label.yHeight = 250;
    label.crTextColor = Rgb(0, 255, 0);

    CharFormat& value = formats.ValueFormat;
    value = label;
    value.dwEffects = kCfeItalic;
    value.crTextColor = Rgb(10, 10, 10);
    return formats;
}

}  // namespace kelvara
