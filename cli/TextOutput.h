#pragma once

#include <string>
#include <string_view>

#include "cli/CommandLine.h"
#include "report/RichTextDocument.h"

namespace kelvara::cli {

// Whether the text report is styled: 'auto' means a terminal on standard output and
// NO_COLOR unset or empty.
bool UseColor(ColorMode mode);

// Appends the report with each run's bold, underline and red or green as ANSI SGR codes,
// reset after every styled run; stripping the escapes gives the plain text.
void AppendStyled(std::string& out, const RichTextDocument& report);

// Writes all of `bytes` to the descriptor; false (errno set) when it cannot.
bool WriteAll(int descriptor, std::string_view bytes);

}  // namespace kelvara::cli
