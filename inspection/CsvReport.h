#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "inspection/FileJson.h"
#include "inspection/FileOutcome.h"

namespace kelvara::inspection {

// --csv: RFC 4180 (CRLF line ends, cells quoted where they must be), UTF-8, a header row and
// then a row per stream, the file's cells repeated on each. A file without streams, or one
// that failed, gets one row with its outcome. A text cell that a spreadsheet would take for a
// formula (it starts with =, +, -, @, a tab or a carriage return) gets a leading apostrophe;
// numbers are written as they are.

// Every column, in the default order; playable and decoders only with --decoders, policyPassed
// and policyFailures only with --policy.
std::span<const std::string_view> CsvColumnNames();
std::optional<std::size_t> CsvColumnIndex(std::string_view name);
// The columns written without --fields.
std::vector<std::size_t> DefaultCsvColumns(bool decoders, bool policy = false);

std::string CsvHeader(const std::vector<std::size_t>& columns);
// The rows of one file; depends on nothing but the file, so workers make it.
std::string CsvRows(const char* path, const FileOutcome& outcome, const std::vector<std::size_t>& columns);
// The same from the file's JSON object, already made (and given its policy verdict).
std::string CsvRows(const Json& entry, const FileOutcome& outcome, const std::vector<std::size_t>& columns);

// A cell as a spreadsheet may safely read it: quoted where RFC 4180 wants it, and text that
// starts like a formula behind an apostrophe.
std::string CsvCell(std::string_view text, bool isText);

}  // namespace kelvara::inspection
