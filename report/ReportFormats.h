#pragma once

#include "report/CharFormat.h"

namespace kelvara {

// The report's three character formats, in this order, built afresh for every report.
struct ReportFormats {
    CharFormat HeadingFormat;  // section titles: red, 15 pt, bold, italic, underlined
    CharFormat LabelFormat;    // field labels: green, 12.5 pt, bold, italic
    CharFormat ValueFormat;    // everything else: near-black, 12.5 pt, italic
};

ReportFormats BuildReportFormats();

}  // namespace kelvara
