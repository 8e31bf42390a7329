#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/FileOutcome.h"

namespace kelvara::cli {

// Where the headers contradict each other or the report, found from what the walk read.
struct Finding {
    std::string code;
    std::string message;
};

std::vector<Finding> FindingsOf(const StreamRecords& records);

// length x scale / rate in seconds, or none where the rate or the scale is 0.
std::optional<double> DurationSeconds(const StreamHeaderRecord& streamHeader);

// Four bytes as text; bytes that are not printable ASCII as \xNN.
std::string FourCCText(const std::uint8_t* bytes);

}  // namespace kelvara::cli
