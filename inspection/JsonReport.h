#pragma once

#include <string>

#include "inspection/FileOutcome.h"

namespace kelvara::inspection {

// The JSON forms, written file by file so that a run of any length holds one entry at a time:
// an object for a single file, an array of them, or one compact object per line.
class JsonReport {
public:
    enum class Form { Object, Array, Lines };

    explicit JsonReport(Form form) : form_(form) {}

    // The text to write for this file, as soon as it is done.
    std::string Add(const char* path, const FileOutcome& outcome);
    // Add in two halves, for entries made on other threads: Entry depends on nothing but the
    // file; Separator, then Add's count, on the entries before.
    std::string Entry(const char* path, const FileOutcome& outcome) const;
    std::string Separator() const;
    void Added() { ++added_; }
    // The text that closes the document.
    std::string Finish() const;

    // Bytes that are not UTF-8 (a path, a text from the file) come out as U+FFFD rather than
    // failing the dump.
private:
    Form form_;
    std::size_t added_ = 0;
};

}  // namespace kelvara::inspection
