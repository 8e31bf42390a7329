#pragma once

#include <memory>
#include <string>

#include "cli/FileOutcome.h"

namespace kelvara::cli {

// The --json document: an object for a single file, an array in argument order for several.
class JsonReport {
public:
    explicit JsonReport(bool severalFiles);
    ~JsonReport();
    JsonReport(const JsonReport&) = delete;
    JsonReport& operator=(const JsonReport&) = delete;

    void Add(const char* path, const FileOutcome& outcome);

    // Indented by two, ending with a line break. Bytes that are not UTF-8 (a path, a text
    // from the file) come out as U+FFFD rather than failing the dump.
    std::string Dump() const;

private:
    struct Document;
    std::unique_ptr<Document> document_;
};

}  // namespace kelvara::cli
