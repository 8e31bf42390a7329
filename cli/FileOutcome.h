#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "reader/AviHeaderReader.h"
#include "reader/StreamInfo.h"
#include "report/RichTextDocument.h"

namespace kelvara::cli {

// A record's text field, up to its NUL or, were there none, its end.
template <std::size_t N>
std::string FieldText(const char (&field)[N]) {
    const void* nul = std::memchr(field, '\0', N);
    return std::string(field, nul != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nul) - field) : N);
}

// Per-file exit statuses; several files end with the highest.
inline constexpr int kStatusOk = 0;
inline constexpr int kStatusCantOpen = 1;
inline constexpr int kStatusNotAvi = 2;
inline constexpr int kStatusCorrupted = 3;
inline constexpr int kStatusFileError = 4;  // read error, seek before the start, no memory

// What the walk found, copied out before the file is closed.
struct StreamRecords {
    std::int32_t count = 0;            // the main header's figure
    std::vector<StreamInfo> streams;   // the walked records, in file order
    std::optional<std::string> time;   // the time stream's running time, if there is one
    // What the headers said besides: nothing of it is read for this alone.
    MainHeaderRecord mainHeader{};
    std::uint32_t riffSize = 0;
    std::uint64_t fileLength = 0;
    std::vector<StreamFacts> facts;    // one per record
};

struct FileOutcome {
    int status = kStatusOk;
    std::string message;            // why it failed; empty on success
    std::string reason;             // for a file at a web address, what went wrong with the server
    bool messageNamesPath = false;  // the message already quotes the path
    RichTextDocument report;        // the finished report, on success
    std::optional<StreamRecords> records;  // on success, when asked for
};

// One inspection of `path`, as given; never throws for anything the file does.
FileOutcome InspectFile(const char* path, bool withRecords);

// The path as it may be shown: a web address without its user name and password.
std::string ShownPath(const std::string& path);

// "kelvara-report: PATH: MESSAGE\n" for a failed outcome, or "PATH: REASON: MESSAGE" where the
// outcome has a reason.
std::string ErrorLine(const char* path, const FileOutcome& outcome);

}  // namespace kelvara::cli
