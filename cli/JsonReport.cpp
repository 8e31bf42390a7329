/*
 * Builds the JSON form of an outcome. FileEntry turns the path and the status into an ordered
 * object; on success with records it adds the main header, each video or audio stream with its
 * header facts, and the findings. JsonReport writes each entry as an indented object, as one
 * compact line, or as part of one array: Separator opens the array, Finish closes it, and added_
 * counts the entries Add has written. DetailsText builds its --details text from the same object,
 * so both forms show the same values.
 */
#include "cli/JsonReport.h"

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "cli/Findings.h"
#include "reader/AviRecords.h"

namespace kelvara::cli {

using Json = nlohmann::ordered_json;  // keys in the order written, for people reading it

namespace {

Json MainHeaderEntry(const MainHeaderRecord& header) {
    const std::uint32_t flags = ReadLe32<kDwAvihFlags>(header);
    Json entry;
    entry["microsecondsPerFrame"] = ReadLe32<kDwMicroSecPerFrame>(header);
    entry["maxBytesPerSecond"] = ReadLe32<kDwMaxBytesPerSec>(header);
    entry["totalFrames"] = ReadLe32<kDwTotalFrames>(header);
    entry["streams"] = ReadLe32<kDwStreams>(header);
    entry["width"] = ReadLeSigned32<kDwWidth>(header);
    entry["height"] = ReadLeSigned32<kDwHeight>(header);
    // Each bit listed here becomes a named boolean; the flags word's other bits are not shown.
    entry["flags"] = {{"hasIndex", (flags & 0x10) != 0},          {"mustUseIndex", (flags & 0x20) != 0},
                      {"interleaved", (flags & 0x100) != 0},      {"trustChunkType", (flags & 0x800) != 0},
                      {"wasCaptureFile", (flags & 0x10000) != 0}, {"copyrighted", (flags & 0x20000) != 0}};
    return entry;
}

Json StreamHeaderEntry(const StreamHeaderRecord& header) {
    Json entry;
    // The FourCC fields go out as text through FourCCText, with unprintable bytes escaped.
    entry["type"] = FourCCText(header.data() + kFccType);
    entry["handler"] = FourCCText(header.data() + kFccHandler);
    entry["flags"] = ReadLe32<kDwStrhFlags>(header);
    entry["priority"] = ReadLe16<kWPriority>(header);
    entry["language"] = ReadLe16<kWLanguage>(header);
    entry["initialFrames"] = ReadLe32<kDwInitialFrames>(header);
    entry["scale"] = ReadLe32<kDwScale>(header);
    entry["rate"] = ReadLe32<kDwRate>(header);
    entry["start"] = ReadLe32<kDwStart>(header);
    entry["length"] = ReadLe32<kDwLength>(header);
    entry["suggestedBufferSize"] = ReadLe32<kDwSuggestedBufferSize>(header);
    entry["quality"] = ReadLeSigned32<kDwQuality>(header);
    entry["sampleSize"] = ReadLe32<kDwSampleSize>(header);
    return entry;
}

void AddFacts(Json& entry, const StreamFacts& facts) {
    if (facts.format == StreamFacts::Format::None) {
        // The keys are still present, as null, for a stream without a format chunk; DetailsText
        // tests for this null.
        entry["streamHeader"] = nullptr;
        entry["durationSeconds"] = nullptr;
        return;
    }
    entry["streamHeader"] = StreamHeaderEntry(facts.streamHeader);
    if (facts.format == StreamFacts::Format::Bitmap) {
        const VideoFormatRecord& bitmap = facts.bitmapHeader;
        // The height keeps its sign here, unlike in the frame-size finding.
        entry["bitmapHeader"] = {{"width", ReadLeSigned32<kBiWidth>(bitmap)},
                                 {"height", ReadLeSigned32<kBiHeight>(bitmap)},
                                 {"planes", ReadLe16<kBiPlanes>(bitmap)},
                                 {"bitCount", ReadLe16<kBiBitCount>(bitmap)},
                                 {"compression", FourCCText(bitmap.data() + kBiCompression)},
                                 {"imageSize", ReadLe32<kBiSizeImage>(bitmap)}};
    } else {
        const AudioFormatRecord& wave = facts.waveFormat;
        char tag[8];
        // A 16-bit tag needs at most four hex digits, so "0x" plus four digits plus NUL fits in 8
        // bytes: tag 1 gives "0x0001".
        std::snprintf(tag, sizeof tag, "0x%04X", static_cast<unsigned>(ReadLe16<kWFormatTag>(wave)));
        entry["waveFormat"] = {{"formatTag", ReadLe16<kWFormatTag>(wave)},
                               {"formatTagHex", tag},
                               {"channels", ReadLe16<kNChannels>(wave)},
                               {"samplesPerSecond", ReadLe32<kNSamplesPerSec>(wave)},
                               {"averageBytesPerSecond", ReadLe32<kNAvgBytesPerSec>(wave)},
                               {"blockAlign", ReadLe16<kNBlockAlign>(wave)},
                               {"bitsPerSample", ReadLe16<kWBitsPerSample>(wave)}};
    }
    const auto seconds = DurationSeconds(facts.streamHeader);
    // Null where the rate or the scale is 0.
    entry["durationSeconds"] = seconds ? Json(*seconds) : Json(nullptr);
}

Json StreamEntry(std::int64_t number, const StreamInfo& stream) {
    Json entry;
    entry["number"] = number;
    if (stream.kind == StreamKind::Video) {
        entry["kind"] = "video";
        entry["frameWidth"] = stream.widthOrSampleRate;
        entry["frameHeight"] = stream.heightOrChannels;
        // JSON has no NaN or infinity, so a rate that is not finite becomes null.
        entry["frameRate"] = std::isfinite(stream.frameRate) ? Json(stream.frameRate) : Json(nullptr);
        entry["duration"] = FieldText(stream.durationText);
    } else {
        entry["kind"] = "audio";
        // The same two fields hold the frame size for video and the sample rate and channels for
        // audio.
        entry["samplingRate"] = stream.widthOrSampleRate;
        entry["channels"] = stream.heightOrChannels;
    }
    entry["compression"] = FieldText(stream.codecName);
    entry["company"] = FieldText(stream.codecCompany);
    return entry;
}


Json FileEntry(const char* path, const FileOutcome& outcome) {
    Json entry;
    entry["path"] = path;
    // Either "ok" or the fixed message of the failing status.
    entry["outcome"] = outcome.status == kStatusOk ? std::string("ok") : outcome.message;
    entry["status"] = outcome.status;
    // Details come only on success with records; a failed entry carries just the path, the outcome
    // and the status.
    if (outcome.status == kStatusOk && outcome.records) {
        const StreamRecords& records = *outcome.records;
        entry["streamCount"] = records.count;
        entry["time"] = records.time ? Json(*records.time) : Json(nullptr);
        entry["mainHeader"] = MainHeaderEntry(records.mainHeader);
        Json streams = Json::array();
        for (std::size_t j = 0; j < records.streams.size(); ++j) {
            const StreamInfo& stream = records.streams[j];
            // The report gives other kinds no section either.
            if (stream.kind == StreamKind::Video || stream.kind == StreamKind::Audio) {
                // Numbers count every stream from 1, so they skip streams of other kinds, as the
                // report does.
                Json streamEntry = StreamEntry(static_cast<std::int64_t>(j) + 1, stream);
                // Facts are matched to streams by position.
                if (j < records.facts.size()) {
                    AddFacts(streamEntry, records.facts[j]);
                }
                streams.push_back(std::move(streamEntry));
            }
        }
        entry["streams"] = std::move(streams);
        Json findings = Json::array();
        for (const Finding& finding : FindingsOf(records)) {
            findings.push_back({{"code", finding.code}, {"message", finding.message}});
        }
        entry["findings"] = std::move(findings);
    }
    return entry;
}

std::string Dump(const Json& value, int indent) {
    // With replace, bad UTF-8 in a string, such as a path, becomes U+FFFD instead of making dump
    // throw.
    return value.dump(indent, ' ', false, Json::error_handler_t::replace);
}

// "name=value" for each member; an object of booleans gives the names that are true.
std::string Pairs(const Json& object) {
    std::string text;
    for (const auto& [name, value] : object.items()) {
        if (!text.empty()) text += ' ';
        if (value.is_object()) {
            std::string set;
            for (const auto& [flag, on] : value.items()) {
                // Only the true flags are joined with commas, e.g. "flags=hasIndex,interleaved";
                // with none true it is "flags=none".
                if (on.is_boolean() && on.get<bool>()) set += (set.empty() ? "" : ",") + flag;
            }
            text += name + "=" + (set.empty() ? "none" : set);
        } else {
            // Strings are written bare and other values as compact JSON, e.g. "width=640".
            text += name + "=" + (value.is_string() ? value.get<std::string>() : Dump(value, -1));
        }
    }
    return text;
}

void Line(std::string& text, const std::string& label, const std::string& value) {
    text += label;
    // Pads the label to 20 columns; a longer label gets one space.
    text.append(label.size() < 20 ? 20 - label.size() : 1, ' ');
    text += value;
    text += '\n';
}

}  // namespace

std::string JsonReport::Entry(const char* path, const FileOutcome& outcome) const {
    const Json entry = FileEntry(path, outcome);
    switch (form_) {
        case Form::Object: return Dump(entry, 2) + "\n";
        case Form::Lines: return Dump(entry, -1) + "\n";
        case Form::Array: break;
    }
    // As dump(2) lays out an array: each entry indented by two more.
    std::string text;
    // Together with Separator's "[\n  ", indenting after each newline gives each entry two more
    // spaces, the layout dump(2) gives a whole array.
    const std::string dumped = Dump(entry, 2);
    for (const char character : dumped) {
        text += character;
        if (character == '\n') text += "  ";
    }
    return text;
}

std::string JsonReport::Separator() const {
    if (form_ != Form::Array) return {};
    // The first entry opens the array, and each later one follows a comma.
    return added_ == 0 ? "[\n  " : ",\n  ";
}

std::string JsonReport::Add(const char* path, const FileOutcome& outcome) {
    std::string text = Separator();
    text += Entry(path, outcome);
    ++added_;
    return text;
}

std::string JsonReport::Finish() const {
    if (form_ != Form::Array) return {};
    // "[]" when no entry was added; otherwise the last entry is closed with no comma after it.
    return added_ == 0 ? "[]\n" : "\n]\n";
}

std::string DetailsText(const FileOutcome& outcome) {
    if (outcome.status != kStatusOk || !outcome.records) return {};
    // The path is empty because the details text never shows it.
    const Json entry = FileEntry("", outcome);
    std::string text = "Header facts:\n";
    Line(text, "  main header", Pairs(entry["mainHeader"]));
    for (const Json& stream : entry["streams"]) {
        const std::string name = "  stream " + Dump(stream["number"], -1);
        if (stream["streamHeader"].is_null()) {
            Line(text, name, "no format chunk: nothing was filled in");
            continue;
        }
        Line(text, name + " header", Pairs(stream["streamHeader"]));
        if (stream.contains("bitmapHeader")) Line(text, name + " bitmap", Pairs(stream["bitmapHeader"]));
        if (stream.contains("waveFormat")) Line(text, name + " wave", Pairs(stream["waveFormat"]));
        Line(text, name + " length", stream["durationSeconds"].is_null()
                                         ? std::string("unknown (a rate or scale of 0)")
                                         : Dump(stream["durationSeconds"], -1) + " s");
    }
    // Says "none" when no finding was made, so the section is never silent.
    if (entry["findings"].empty()) {
        Line(text, "  findings", "none");
    }
    for (const Json& finding : entry["findings"]) {
        Line(text, "  " + finding["code"].get<std::string>(), finding["message"].get<std::string>());
    }
    return text;
}

}  // namespace kelvara::cli
