#include "report/OpenAviFile.h"

#include "platform/File.h"
#include "report/ReportFormats.h"
#include "report/ReportWriter.h"

namespace kelvara {

const StreamInfo* FindTimeStream(std::int32_t count, const StreamInfo* streams) {
    for (std::int32_t i = 0; streams != nullptr && i < count; ++i) {
        if (streams[i].kind == StreamKind::Video) {
            return &streams[i];
        }
    }
    return nullptr;
}

void OpenAviFile(const char* path, ReportSurface& view, MessageSink& messages, std::string_view applicationName,
                 InspectionObserver* observer) {
    AviHeaderReader reader;  // its destructor closes the file on every way out
    platform::FileException openError(platform::FileException::Cause::OpenFailed, 0, "");
    if (!reader.Open(path, platform::File::modeRead | platform::File::typeBinary, &openError)) {
        if (observer != nullptr) {
            observer->OnOpenFailed(openError);
        }
        messages.ShowMessage(kCantOpenMessage, applicationName, MessageIcon::Exclamation);
        return;
    }
    // The message comes first: the file stays open, and shut to writers, until it is dismissed.
    if (!reader.ReadMainHeader()) {
        messages.ShowMessage(kNotAviMessage, applicationName, MessageIcon::Exclamation);
        reader.Close();
        return;
    }
    if (!reader.ReadStreamHeaders()) {
        messages.ShowMessage(kCorruptedMessage, applicationName, MessageIcon::Exclamation);
        reader.Close();
        return;
    }
    std::int32_t count = 0;
    const StreamInfo* streams = reader.GetStreams(count);
    const StreamInfo* timeStream = FindTimeStream(count, streams);
    if (observer != nullptr) {
        observer->OnStreamsRead(reader, count, streams, timeStream);
        observer->ReadPastStreamLists(reader);
    }

    ReportFormats formats = BuildReportFormats();
    ReportWriter writer(view);
    writer.WriteGeneralSection(count, timeStream, formats);
    for (std::int32_t j = 0; streams != nullptr && j < count; ++j) {
        if (streams[j].kind == StreamKind::Video) {
            writer.WriteVideoSection(j, streams[j], formats);
        } else if (streams[j].kind == StreamKind::Audio) {
            writer.WriteAudioSection(j, streams[j], formats);
        }
    }
    reader.Close();
}

}  // namespace kelvara
