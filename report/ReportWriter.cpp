#include "report/ReportWriter.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "report/Texts.h"

namespace kelvara {

namespace {

// Scratch buffers as the report's widths require: every run fits, so nothing is ever cut;
// were one too long, snprintf would cut it rather than write past the buffer.
template <std::size_t N>
class Scratch {
public:
    [[gnu::format(printf, 2, 3)]] const char* Format(const char* pattern, ...) {
        va_list arguments;
        va_start(arguments, pattern);
        std::vsnprintf(text_, N, pattern, arguments);
        va_end(arguments);
        return text_;
    }

private:
    char text_[N]{};
};

// Record texts are printed with a precision of their field's size, so that even a record
// whose text lacks its NUL is never read past.
constexpr int kDurationChars = static_cast<int>(sizeof(StreamInfo::durationText));
constexpr int kCodecChars = static_cast<int>(sizeof(StreamInfo::codecName));

// The tabs that start the value run after `label`, bringing the value to the value column.
const char* Lead(const char* label) {
    static constexpr char kTabs[] = "\t\t\t\t\t\t\t\t";
    constexpr int kMost = static_cast<int>(sizeof kTabs) - 1;
    const int tabs = TabsAfter(label);
    return kTabs + kMost - (tabs < 1 ? 1 : tabs > kMost ? kMost : tabs);
}

// Whole rates within the signed 32-bit range print as integers, every other rate with three
// decimals; a rate that is not a finite number has no digits to give.
const char* FrameRateRun(Scratch<256>& scratch, double rate) {
    const char* lead = Lead("Fps:");
    if (!std::isfinite(rate)) {
        return scratch.Format("%s%s\n\t", lead, Localized("Unknown"));
    }
    if (rate > -2147483649.0 && rate < 2147483648.0) {
        const auto whole = static_cast<std::int32_t>(rate);
        if (rate - whole == 0.0) {
            return scratch.Format("%s%d\n\t", lead, whole);
        }
    }
    return scratch.Format("%s%.3f\n\t", lead, rate);
}

}  // namespace

void ReportWriter::AppendRun(RunRole role, CharFormat& format, const char* text) {
    std::int32_t start = 0;
    std::int32_t end = 0;
    surface_.GetSel(start, end);
    surface_.SetSel(end, -1);
    surface_.SetSelectionCharFormat(format);
    surface_.SetSelectionRole(role);
    surface_.ReplaceSel(text);
}

void ReportWriter::WriteGeneralSection(std::int32_t count, const StreamInfo* timeStream, ReportFormats& formats) {
    Scratch<64> scratch;
    surface_.SetSel(0, -1);
    surface_.SetSelectionCharFormat(formats.ValueFormat);
    surface_.SetSelectionRole(RunRole::Value);
    surface_.ReplaceSel("  ");
    AppendRun(RunRole::Heading, formats.HeadingFormat, Localized("General:"));
    AppendRun(RunRole::Value, formats.ValueFormat, "\n\t");
    AppendRun(RunRole::Label, formats.LabelFormat, Localized("Type:"));
    AppendRun(RunRole::Value, formats.ValueFormat, scratch.Format("%sAVI\n\t", Lead("Type:")));
    AppendRun(RunRole::Label, formats.LabelFormat, Localized("Streams:"));
    AppendRun(RunRole::Value, formats.ValueFormat, scratch.Format("%s%d\n\t", Lead("Streams:"), count));
    AppendRun(RunRole::Label, formats.LabelFormat, Localized("Time:"));
    AppendRun(RunRole::Value, formats.ValueFormat, timeStream != nullptr
                                       ? scratch.Format("%s%.*s\n\t", Lead("Time:"), kDurationChars, timeStream->durationText)
                                       : scratch.Format("%s%s\n\t", Lead("Time:"), Localized("Unknown")));
}

void ReportWriter::WriteSectionStart(std::int32_t position, const char* typeRun, ReportFormats& formats) {
    Scratch<256> scratch;
    // position + 1 in 32-bit arithmetic that wraps, as the title's number is a signed 32-bit one
    const auto number = static_cast<std::int32_t>(static_cast<std::uint32_t>(position) + 1u);
    AppendRun(RunRole::Value, formats.ValueFormat, "\n  ");
    std::string heading = Localized("Stream %1:");
    if (const std::size_t at = heading.find("%1"); at != std::string::npos) heading.replace(at, 2, std::to_string(number));
    AppendRun(RunRole::Heading, formats.HeadingFormat, heading.c_str());
    AppendRun(RunRole::Value, formats.ValueFormat, "\n\t");
    AppendRun(RunRole::Label, formats.LabelFormat, Localized("Type:"));
    AppendRun(RunRole::Value, formats.ValueFormat, typeRun);
}

void ReportWriter::WriteCodecRuns(const StreamInfo& stream, ReportFormats& formats) {
    Scratch<256> scratch;
    AppendRun(RunRole::Label, formats.LabelFormat, Localized("Compression:"));
    AppendRun(RunRole::Value, formats.ValueFormat, scratch.Format("%s%.*s\n\t", Lead("Compression:"), kCodecChars, stream.codecName));
    AppendRun(RunRole::Label, formats.LabelFormat, Localized("Company:"));
    AppendRun(RunRole::Value, formats.ValueFormat, scratch.Format("%s%.*s\n\t", Lead("Company:"), kCodecChars, stream.codecCompany));
}

void ReportWriter::WriteVideoSection(std::int32_t position, const StreamInfo& stream, ReportFormats& formats) {
    Scratch<256> scratch;
    WriteSectionStart(position, scratch.Format("%s%s\n\t", Lead("Type:"), Localized("Video")), formats);
    AppendRun(RunRole::Label, formats.LabelFormat, Localized("Frame Size:"));
    AppendRun(RunRole::Value, formats.ValueFormat, scratch.Format("%s%dx%d\n\t", Lead("Frame Size:"), stream.widthOrSampleRate, stream.heightOrChannels));
    AppendRun(RunRole::Label, formats.LabelFormat, Localized("Fps:"));
    AppendRun(RunRole::Value, formats.ValueFormat, FrameRateRun(scratch, stream.frameRate));
    WriteCodecRuns(stream, formats);
}

void ReportWriter::WriteAudioSection(std::int32_t position, const StreamInfo& stream, ReportFormats& formats) {
    Scratch<256> scratch;
    WriteSectionStart(position, scratch.Format("%s%s\n\t", Lead("Type:"), Localized("Audio")), formats);
    AppendRun(RunRole::Label, formats.LabelFormat, Localized("Sampling Rate:"));
    AppendRun(RunRole::Value, formats.ValueFormat, scratch.Format("%s%d Hz\n\t", Lead("Sampling Rate:"), stream.widthOrSampleRate));
    AppendRun(RunRole::Label, formats.LabelFormat, Localized("Channels:"));
    AppendRun(RunRole::Value, formats.ValueFormat, scratch.Format("%s%d\n\t", Lead("Channels:"), stream.heightOrChannels));
    WriteCodecRuns(stream, formats);
}

}  // namespace kelvara
