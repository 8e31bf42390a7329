#pragma once

#include <string>

#include "inspection/FileOutcome.h"

namespace kelvara::inspection {

// --csv: RFC 4180 (CRLF line ends, cells quoted where they must be), UTF-8, a header row and
// then a row per stream, the file's cells repeated on each. A file without streams, or one
// that failed, gets one row with its outcome.
std::string CsvHeader();
// The rows of one file; depends on nothing but the file, so workers make it.
std::string CsvRows(const char* path, const FileOutcome& outcome);

}  // namespace kelvara::inspection
