#pragma once

#include <optional>
#include <string_view>
#include <utility>

#include <gtest/gtest.h>

#include "facts/FactsCollector.h"
#include "report/OpenAviFile.h"
#include "report/RichTextDocument.h"

namespace kelvara::testing {

// For inspections that must show no message box: each one fails the test.
class NoMessages final : public MessageSink {
public:
    void ShowMessage(std::string_view text, std::string_view, MessageIcon) override { ADD_FAILURE() << text; }
};

// One inspection of `path` with the facts collector; the report goes to `view`. No facts where
// the walk failed.
inline std::optional<facts::FileFacts> CollectFacts(const char* path, RichTextDocument& view) {
    NoMessages messages;
    facts::FactsCollector collector;
    OpenAviFile(path, view, messages, kApplicationName, &collector);
    return std::move(collector.facts);
}

}  // namespace kelvara::testing
