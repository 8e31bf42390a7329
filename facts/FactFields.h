#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "facts/FileFacts.h"

// The facts of one file as named fields, in the order every front end gives them: the command-line
// tool's JSON turns them into objects and --details into name=value lines, the desktop
// program's details window into rows of a tree.
namespace kelvara::facts {

struct Fields;
struct Null {};
using Flags = std::vector<std::pair<std::string, bool>>;
using FieldValue = std::variant<Null, bool, std::int64_t, std::uint64_t, double, std::string, Flags>;

// One visitor from several lambdas, for std::visit over a FieldValue.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

struct Fields {
    std::vector<std::pair<std::string, FieldValue>> entries;

    Fields& Add(std::string name, FieldValue value) {
        entries.emplace_back(std::move(name), std::move(value));
        return *this;
    }
};

Fields MainHeaderFields(const MainHeaderRecord& header);
Fields StreamHeaderFields(const StreamHeaderRecord& header);
Fields BitmapHeaderFields(const VideoFormatRecord& bitmap);
Fields WaveFormatFields(const AudioFormatRecord& wave);
Fields VideoPropertiesFields(const VideoPropertiesRecord& properties);
Fields IndexFields(const FileFacts& facts);
// Where the file is OpenDML ("LIST odml" with "dmlh"): total frames and RIFF chunks.
Fields OpenDmlFields(const FileFacts& facts);
Fields InfoFields(const FileFacts& facts);

// Why reading stopped before every depth fact was had: a code for scripts ("budget",
// "read-failed", "cut") and its sentence. None when nothing stopped it.
struct IncompleteFacts {
    std::string_view code;
    std::string_view sentence;
};
std::optional<IncompleteFacts> IncompleteFactsOf(const DepthFacts& depth);

}  // namespace kelvara::facts
