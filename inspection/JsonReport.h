#pragma once

#include <string>
#include <vector>

#include "inspection/FileJson.h"
#include "inspection/FileOutcome.h"

namespace kelvara::inspection {

// The JSON forms, written file by file so that a run of any length holds one entry at a time:
// an object for a single file, an array of them, or one compact object per line.
class JsonReport {
public:
    enum class Form { Object, Array, Lines };

    explicit JsonReport(Form form) : form_(form) {}

    // --fields: only these keys of each object, in this order; "streams.KEY" keeps KEY of each
    // stream (and "streams" with it, where the first such name stands), as ffprobe's
    // -show_entries picks a section's entries. Names are checked against FieldNames first.
    void SetFields(std::vector<std::string> fields) { fields_ = std::move(fields); }
    // The top-level keys, then "streams.KEY" for each key of a stream, in the order written.
    static const std::vector<std::string>& FieldNames();

    // The text to write for this file, as soon as it is done.
    std::string Add(const char* path, const FileOutcome& outcome);
    // Add in two halves, for entries made on other threads: Entry depends on nothing but the
    // file; Separator, then Add's count, on the entries before.
    std::string Entry(const char* path, const FileOutcome& outcome) const;
    // Entry's text for an object already made with FileEntry (and given its policy verdict).
    std::string Layout(const Json& entry) const;
    std::string Separator() const;
    void Added() { ++added_; }
    // The text that closes the document.
    std::string Finish() const;

    // Bytes that are not UTF-8 (a path, a text from the file) come out as U+FFFD rather than
    // failing the dump.
private:
    Form form_;
    std::vector<std::string> fields_;
    std::size_t added_ = 0;
};

}  // namespace kelvara::inspection
