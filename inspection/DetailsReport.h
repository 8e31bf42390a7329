#pragma once

#include <string>

#include "inspection/FileOutcome.h"

namespace kelvara::inspection {

// The header facts and findings of a report, as aligned plain text (--details); empty for a
// file that failed or whose facts were not asked for.
std::string DetailsText(const FileOutcome& outcome);

}  // namespace kelvara::inspection
