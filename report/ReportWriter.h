#pragma once

#include <cstdint>

#include "reader/StreamInfo.h"
#include "report/ReportFormats.h"
#include "report/ReportSurface.h"

namespace kelvara {

// Writes the results of one header walk onto a surface: the General section, which replaces
// whatever the surface held, then one section per stream, appended.
class ReportWriter {
public:
    explicit ReportWriter(ReportSurface& surface) : surface_(surface) {}

    // `timeStream` is the stream whose running time the section gives, or none.
    void WriteGeneralSection(std::int32_t count, const StreamInfo* timeStream, ReportFormats& formats);
    // `position` counts from 0; the title shows it plus 1.
    void WriteVideoSection(std::int32_t position, const StreamInfo& stream, ReportFormats& formats);
    void WriteAudioSection(std::int32_t position, const StreamInfo& stream, ReportFormats& formats);

    // Moves to the end of the text and adds `text` there in `format`, marked with its role.
    void AppendRun(RunRole role, CharFormat& format, const char* text);

private:
    // Runs 1 to 5 of a stream section: title and type; and the closing compression runs.
    void WriteSectionStart(std::int32_t position, const char* typeRun, ReportFormats& formats);
    void WriteCodecRuns(const StreamInfo& stream, ReportFormats& formats);

    ReportSurface& surface_;
};

}  // namespace kelvara
