#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "inspection/Outcome.h"
#include "platform/ByteSource.h"
#include "platform/FileException.h"
#include "reader/AviHeaderReader.h"
#include "reader/StreamInfo.h"
#include "report/ReportSurface.h"

namespace kelvara {

enum class MessageIcon { None, Exclamation };

// Where an inspection's messages go: a modal message box in the desktop program, standard
// error in the command-line tool, a list in the tests. Returns once the message is dismissed.
class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void ShowMessage(std::string_view text, std::string_view caption, MessageIcon icon) = 0;
};

// Sees the records of a successful walk before the report is written and the file closed.
class InspectionObserver {
public:
    virtual ~InspectionObserver() = default;
    virtual void OnStreamsRead(const AviHeaderReader& reader, std::int32_t count, const StreamInfo* streams,
                               const StreamInfo* timeStream) = 0;
    // Right after OnStreamsRead, with the file still open, for a walk that reads on past the
    // stream lists. It must leave the records alone and throw nothing for what the file holds:
    // whatever it finds, the report is written as before.
    virtual void ReadPastStreamLists(AviHeaderReader& /*reader*/) {}
    // Why the file could not be opened, just before "Can't open the AVI file!" is shown.
    virtual void OnOpenFailed(const platform::FileException& /*error*/) {}
    // Why the walk found no AVI or a damaged one (reader.StopReason()), with the file still
    // open, just before that message is shown.
    virtual void OnWalkStopped(const AviHeaderReader& /*reader*/) {}
};

inline constexpr std::string_view kCantOpenMessage = inspection::Describe(inspection::Outcome::CantOpen).message;
inline constexpr std::string_view kNotAviMessage = inspection::Describe(inspection::Outcome::NotAvi).message;
inline constexpr std::string_view kCorruptedMessage = inspection::Describe(inspection::Outcome::Corrupted).message;

// Without a caption of its own a message box is captioned with the application's name, the
// program file's name without its extension.
inline constexpr std::string_view kApplicationName = "kelvara";

// What an inspection came to, beside the message that told it: one of the first four outcomes.
using InspectionOutcome = inspection::Outcome;

// One inspection: the finished report on `view` and Ok, or exactly one message, its outcome,
// and `view` untouched. A file exception (read error, seek before the start of the file,
// refused close) or an allocation failure passes through to the caller, with the file closed.
InspectionOutcome OpenAviFile(const char* path, ReportSurface& view, MessageSink& messages,
                              std::string_view applicationName = kApplicationName,
                              InspectionObserver* observer = nullptr);

// The same over bytes the caller supplies (memory, a reader of its own); `name` is only shown.
InspectionOutcome OpenAviSource(std::unique_ptr<platform::ByteSource> source, const char* name, ReportSurface& view,
                                MessageSink& messages, std::string_view applicationName = kApplicationName,
                                InspectionObserver* observer = nullptr);

// The first Video record, or none.
const StreamInfo* FindTimeStream(std::int32_t count, const StreamInfo* streams);

}  // namespace kelvara
