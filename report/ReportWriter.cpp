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

// Whole rates within the signed 32-bit range print as integers, every other rate with three
// decimals; a rate that is not a finite number has no digits to give.
const char* FrameRateRun(Scratch<256>& scratch, double rate) {
    if (!std::isfinite(rate)) {
        return scratch.Format("\t\t\t%s\n\t", Localized("Unknown"));
    }
    if (rate > -2147483649.0 && rate < 2147483648.0) {
        const auto whole = static_cast<std::int32_t>(rate);
        if (rate - whole == 0.0) {
            return scratch.Format("\t\t\t%d\n\t", whole);
        }
    }
    return scratch.Format("\t\t\t%.3f\n\t", rate);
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
    AppendRun(RunRole::Value, formats.ValueFormat, "\t\t\tAVI\n\t");
    AppendRun(RunRole::Label, formats.LabelFormat, Localized("Streams:"));
    AppendRun(RunRole::Value, formats.ValueFormat, scratch.Format("\t\t%d\n\t", count));
    AppendRun(RunRole::Label, formats.LabelFormat, Localized("Time:"));
    AppendRun(RunRole::Value, formats.ValueFormat, timeStream != nullptr
                                       ? scratch.Format("\t\t\t%.*s\n\t", kDurationChars, timeStream->durationText)
                                       : scratch.Format("\t\t\t%s\n\t", Localized("Unknown")));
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
    AppendRun(RunRole::Value, formats.ValueFormat, scratch.Format("\t%.*s\n\t", kCodecChars, stream.codecName));
    AppendRun(RunRole::Label, formats.LabelFormat, Localized("Company:"));
    AppendRun(RunRole::Value, formats.ValueFormat, scratch.Format("\t\t%.*s\n\t", kCodecChars, stream.codecCompany));
}

void ReportWriter::WriteVideoSection(std::int32_t position, const StreamInfo& stream, ReportFormats& formats) {
    Scratch<256> scratch;
    WriteSectionStart(position, scratch.Format("\t\t\t%s\n\t", Localized("Video")), formats);
    AppendRun(RunRole::Label, formats.LabelFormat, Localized("Frame Size:"));
    AppendRun(RunRole::Value, formats.ValueFormat, scratch.Format("\t\t%dx%d\n\t", stream.widthOrSampleRate, stream.heightOrChannels));
    AppendRun(RunRole::Label, formats.LabelFormat, Localized("Fps:"));
    AppendRun(RunRole::Value, formats.ValueFormat, FrameRateRun(scratch, stream.frameRate));
    WriteCodecRuns(stream, formats);
}

void ReportWriter::WriteAudioSection(std::int32_t position, const StreamInfo& stream, ReportFormats& formats) {
    Scratch<256> scratch;
    WriteSectionStart(position, scratch.Format("\t\t\t%s\n\t", Localized("Audio")), formats);
    AppendRun(RunRole::Label, formats.LabelFormat, Localized("Sampling Rate:"));
    AppendRun(RunRole::Value, formats.ValueFormat, scratch.Format("\t%d Hz\n\t", stream.widthOrSampleRate));
    AppendRun(RunRole::Label, formats.LabelFormat, Localized("Channels:"));
    AppendRun(RunRole::Value, formats.ValueFormat, scratch.Format("\t\t%d\n\t", stream.heightOrChannels));
    WriteCodecRuns(stream, formats);
}

}  // namespace kelvara
