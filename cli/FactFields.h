#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "facts/FileFacts.h"

// The facts of one file as named fields, in the order both of the command-line tool's forms
// give them: JSON turns them into objects, --details into name=value lines.
namespace kelvara::cli {

struct Fields;
struct Null {};
using Flags = std::vector<std::pair<std::string, bool>>;
using FieldValue = std::variant<Null, bool, std::int64_t, std::uint64_t, double, std::string, Flags>;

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
Fields VideoPropertiesFields(const facts::VideoPropertiesRecord& properties);
Fields IndexFields(const facts::FileFacts& facts);
// Where the file is OpenDML ("LIST odml" with "dmlh"): total frames and RIFF chunks.
Fields OpenDmlFields(const facts::FileFacts& facts);
Fields InfoFields(const facts::FileFacts& facts);

}  // namespace kelvara::cli
