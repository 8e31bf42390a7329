#include "cli/JsonReport.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

namespace kelvara::cli {

using Json = nlohmann::ordered_json;  // keys in the order written, for people reading it

struct JsonReport::Document {
    bool severalFiles = false;
    Json entries = Json::array();
};

namespace {

Json StreamEntry(std::int64_t number, const StreamInfo& stream) {
    Json entry;
    entry["number"] = number;
    if (stream.kind == StreamKind::Video) {
        entry["kind"] = "video";
        entry["frameWidth"] = stream.widthOrSampleRate;
        entry["frameHeight"] = stream.heightOrChannels;
        entry["frameRate"] = std::isfinite(stream.frameRate) ? Json(stream.frameRate) : Json(nullptr);
        entry["duration"] = FieldText(stream.durationText);
    } else {
        entry["kind"] = "audio";
        entry["samplingRate"] = stream.widthOrSampleRate;
        entry["channels"] = stream.heightOrChannels;
    }
    entry["compression"] = FieldText(stream.codecName);
    entry["company"] = FieldText(stream.codecCompany);
    return entry;
}

}  // namespace

JsonReport::JsonReport(bool severalFiles) : document_(std::make_unique<Document>()) {
    document_->severalFiles = severalFiles;
}

JsonReport::~JsonReport() = default;

void JsonReport::Add(const char* path, const FileOutcome& outcome) {
    Json entry;
    entry["path"] = path;
    entry["outcome"] = outcome.status == kStatusOk ? std::string("ok") : outcome.message;
    entry["status"] = outcome.status;
    if (outcome.status == kStatusOk && outcome.records) {
        const StreamRecords& records = *outcome.records;
        entry["streamCount"] = records.count;
        entry["time"] = records.time ? Json(*records.time) : Json(nullptr);
        Json streams = Json::array();
        for (std::size_t j = 0; j < records.streams.size(); ++j) {
            const StreamInfo& stream = records.streams[j];
            // The report gives other kinds no section either.
            if (stream.kind == StreamKind::Video || stream.kind == StreamKind::Audio) {
                streams.push_back(StreamEntry(static_cast<std::int64_t>(j) + 1, stream));
            }
        }
        entry["streams"] = std::move(streams);
    }
    document_->entries.push_back(std::move(entry));
}

std::string JsonReport::Dump() const {
    const Json& document =
        document_->severalFiles || document_->entries.size() != 1 ? document_->entries : document_->entries.front();
    std::string text = document.dump(2, ' ', false, Json::error_handler_t::replace);
    text += '\n';
    return text;
}

}  // namespace kelvara::cli
