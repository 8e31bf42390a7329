#pragma once

#include <nlohmann/json.hpp>

#include "inspection/FileOutcome.h"

namespace kelvara::inspection {

using Json = nlohmann::ordered_json;  // keys in the order written, for people reading it

// One file's JSON object, before it is laid out: what --json prints, and what the CSV's cells
// are taken from, so that both give the same values.
Json FileEntry(const char* path, const FileOutcome& outcome);

}  // namespace kelvara::inspection
