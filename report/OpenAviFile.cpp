/*
 * Runs one inspection of an AVI file or a supplied byte source: it opens it, has the reader walk
 * the main and stream headers, lets an optional observer see the records, then writes the report
 * through a ReportWriter. Each failing step shows one message through the sink and returns its
 * outcome without touching the surface. Observer hooks fire before the message or the report,
 * while the file is still open. InspectOpenFile closes the reader before each of its returns.
 */
#include "report/OpenAviFile.h"

#include <utility>

#include "platform/File.h"
#include "report/ReportFormats.h"
#include "report/ReportWriter.h"

namespace kelvara {

const StreamInfo* FindTimeStream(std::int32_t count, const StreamInfo* streams) {
    // A null array counts as no streams whatever `count` says, and a count of 0 or below also
    // yields none.
    for (std::int32_t i = 0; streams != nullptr && i < count; ++i) {
        if (streams[i].kind == StreamKind::Video) {
            return &streams[i];
        }
    }
    return nullptr;
}

namespace {

// The walk and the report, on a file that is open.
InspectionOutcome InspectOpenFile(AviHeaderReader& reader, ReportSurface& view, MessageSink& messages,
                                  std::string_view applicationName, InspectionObserver* observer) {
    // The message comes first: the file stays open, and shut to writers, until it is dismissed.
    if (!reader.ReadMainHeader()) {
        if (observer != nullptr) observer->OnWalkStopped(reader);
        messages.ShowMessage(kNotAviMessage, applicationName, MessageIcon::Exclamation);
        reader.Close();
        return InspectionOutcome::NotAvi;
    }
    if (!reader.ReadStreamHeaders()) {
        if (observer != nullptr) observer->OnWalkStopped(reader);
        messages.ShowMessage(kCorruptedMessage, applicationName, MessageIcon::Exclamation);
        reader.Close();
        return InspectionOutcome::Corrupted;
    }
    std::int32_t count = 0;
    // GetStreams fills `count`; FindTimeStream and the loop below both treat a null pointer as no
    // streams.
    const StreamInfo* streams = reader.GetStreams(count);
    const StreamInfo* timeStream = FindTimeStream(count, streams);
    if (observer != nullptr) {
        observer->OnStreamsRead(reader, count, streams, timeStream);
        observer->ReadPastStreamLists(reader);
    }

    // Formats are built afresh for each report; the General section must come first because it
    // replaces the surface's text, and every stream section after it appends.
    ReportFormats formats = BuildReportFormats();
    ReportWriter writer(view);
    writer.WriteGeneralSection(count, timeStream, formats);
    // Only Video and Audio records get a section; `j` is the record's index, so the third record
    // is titled Stream 3.
    for (std::int32_t j = 0; streams != nullptr && j < count; ++j) {
        if (streams[j].kind == StreamKind::Video) {
            writer.WriteVideoSection(j, streams[j], formats);
        } else if (streams[j].kind == StreamKind::Audio) {
            writer.WriteAudioSection(j, streams[j], formats);
        }
    }
    reader.Close();
    return InspectionOutcome::Ok;
}

}  // namespace

InspectionOutcome OpenAviFile(const char* path, ReportSurface& view, MessageSink& messages,
                              std::string_view applicationName, InspectionObserver* observer) {
    AviHeaderReader reader;  // its destructor closes the file on every way out
    // Starting from a generic open failure means OnOpenFailed receives a defined value whether or
    // not Open fills it in.
    platform::FileException openError(platform::FileException::Cause::OpenFailed, 0, "");
    if (!reader.Open(path, platform::File::modeRead | platform::File::typeBinary, &openError)) {
        if (observer != nullptr) {
            observer->OnOpenFailed(openError);
        }
        messages.ShowMessage(kCantOpenMessage, applicationName, MessageIcon::Exclamation);
        return InspectionOutcome::CantOpen;
    }
    return InspectOpenFile(reader, view, messages, applicationName, observer);
}

InspectionOutcome OpenAviSource(std::unique_ptr<platform::ByteSource> source, const char* name, ReportSurface& view,
                                MessageSink& messages, std::string_view applicationName,
                                InspectionObserver* observer) {
    AviHeaderReader reader;
    // A null name is shown as empty; this path has no file exception to pass on, so OnOpenFailed
    // is not called here.
    if (!reader.OpenSource(std::move(source), name != nullptr ? name : "")) {
        messages.ShowMessage(kCantOpenMessage, applicationName, MessageIcon::Exclamation);
        return InspectionOutcome::CantOpen;
    }
    return InspectOpenFile(reader, view, messages, applicationName, observer);
}

}  // namespace kelvara
