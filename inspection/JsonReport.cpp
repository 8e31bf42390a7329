/*
 * Turns one file's outcome into a JSON object and writes a run of such objects in one of three
 * forms. FileEntry builds the object from the outcome's facts, with StreamEntry giving each video
 * or audio stream its object and DecodersJson filling in that stream's "decoders".
 * JsonReport::Layout then keeps only the chosen fields and formats the object as an indented
 * object, a compact line, or one element of an array. In the array form, `added_` is the only
 * state kept across files: Separator goes before each entry, Added or Add counts it, and Finish
 * closes the array once all entries are written.
 */
#include "inspection/JsonReport.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "inspection/FileJson.h"
#include "inspection/Streams.h"
#include "facts/FactFields.h"
#include "facts/Findings.h"
#include "platform/FileText.h"

namespace kelvara::inspection {

using namespace facts;  // the fields and their values
using platform::FileTextToUtf8;  // texts and names from files, as every front end reads them

namespace {

// Flags become an object of name to on/off, strings pass through FileTextToUtf8, a null stays
// null, and any other kind of value is stored as it is.
Json ToJson(const FieldValue& value) {
    return std::visit(Overloaded{[](const Null&) { return Json(nullptr); },
                                 [](const Flags& flags) {
                                     Json object = Json::object();
                                     for (const auto& [name, on] : flags) object[name] = on;
                                     return object;
                                 },
                                 [](const std::string& text) { return Json(FileTextToUtf8(text)); },
                                 [](const auto& plain) { return Json(plain); }},
                      value);
}

// Names are converted to UTF-8 before they become keys, and only the first value for a key is
// kept, so a field that appears twice shows its earlier value.
Json ToJson(const Fields& fields) {
    Json object = Json::object();
    for (const auto& [name, value] : fields.entries) {
        const std::string key = FileTextToUtf8(name);  // an INFO tag's id is the file's too
        if (!object.contains(key)) object[key] = ToJson(value);  // a repeated tag: the first one
    }
    return object;
}

// Gives the value when the optional holds one, and JSON null when it is empty.
template <class T>
Json OrNull(const std::optional<T>& value) {
    return value ? Json(*value) : Json(nullptr);
}

// A stream as the report has it, with what the headers said beside it. Every object has every
// key: null where the key is the other kind's, or the value is unknown or was never read.
Json StreamEntry(const facts::FileFacts& facts, const Stream& stream) {
    const bool video = stream.kind == StreamKind::Video;
    // `stream.number` is the stream's position in `facts.streams` plus one, even where other kinds
    // of streams were skipped, so subtracting one finds the matching record.
    const facts::FileStream& walked = facts.streams[stream.number - 1];
    const StreamFacts& headers = walked.headers;
    const auto& depth = walked.depth;
    const Json none(nullptr);
    Json entry;
    entry["number"] = stream.number;
    entry["kind"] = video ? "video" : "audio";
    entry["frameWidth"] = video ? Json(stream.width) : none;
    entry["frameHeight"] = video ? Json(stream.height) : none;
    entry["frameRate"] = video ? OrNull(stream.framesPerSecond) : none;
    entry["duration"] = video ? Json(facts::FieldText(walked.record.durationText)) : none;
    entry["samplingRate"] = video ? none : Json(walked.record.widthOrSampleRate);
    entry["channels"] = video ? none : Json(stream.channels);
    entry["compression"] = stream.codecName;
    entry["company"] = stream.codecCompany;
    // A stream with no catalogue name has a null pointer here, and that must become null rather
    // than being turned into a string.
    entry["catalogue"] = stream.catalogue != nullptr ? Json(stream.catalogue) : none;
    entry["format"] = stream.format ? Json{{"id", stream.format->id}, {"name", stream.format->name}} : none;
    const bool bitmap = headers.format == StreamFacts::Format::Bitmap;
    const bool wave = headers.format == StreamFacts::Format::Wave;
    entry["streamHeader"] = stream.hasFormat ? ToJson(StreamHeaderFields(headers.streamHeader)) : none;
    entry["bitmapHeader"] = bitmap ? ToJson(BitmapHeaderFields(headers.bitmapHeader)) : none;
    entry["waveFormat"] = wave ? ToJson(WaveFormatFields(headers.waveFormat)) : none;
    entry["durationSeconds"] = OrNull(stream.seconds);
    entry["name"] = stream.name ? Json(FileTextToUtf8(*stream.name)) : none;
    entry["superIndexEntries"] = depth ? OrNull(depth->superIndexEntries) : none;
    entry["videoProperties"] =
        video && depth && depth->videoProperties ? ToJson(VideoPropertiesFields(*depth->videoProperties)) : none;
    entry["bitRate"] = OrNull(stream.bitRate);
    entry["variableBitRate"] = video ? none : Json(facts::IsVariableBitRate(headers));
    // A placeholder so that every stream object has the key; FileEntry replaces it when the
    // outcome has a decoder answer for this stream.
    entry["decoders"] = none;
    return entry;
}

// Each family comes out in one of three shapes: {"unavailable": reason}, the full answer when the
// family is Known, or null for any other state.
Json DecodersJson(const std::optional<decoders::StreamDecoders>& answer) {
    if (!answer) return nullptr;
    Json entry;
    entry["needed"] = answer->needed;
    entry["playable"] = answer->playable;
    const decoders::GStreamerAnswer& gstreamer = answer->gstreamer;
    if (gstreamer.state == decoders::Family::Unavailable) {
        entry["gstreamer"] = {{"unavailable", gstreamer.reason}};
    } else if (gstreamer.state == decoders::Family::Known) {
        Json elements = Json::array();
        for (const decoders::GStreamerElement& element : gstreamer.elements) {
            elements.push_back(
                {{"name", element.name}, {"longName", element.longName}, {"plugin", element.plugin}, {"rank", element.rank}});
        }
        entry["gstreamer"] = {{"caps", gstreamer.caps},
                              {"elements", std::move(elements)},
                              {"installerDetail", OrNull(gstreamer.installerDetail)},
                              {"packages", gstreamer.packages}};
    } else {
        entry["gstreamer"] = nullptr;
    }
    const decoders::FfmpegAnswer& ffmpeg = answer->ffmpeg;
    if (ffmpeg.state == decoders::Family::Unavailable) {
        entry["ffmpeg"] = {{"unavailable", ffmpeg.reason}};
    } else if (ffmpeg.state == decoders::Family::Known) {
        entry["ffmpeg"] = {{"codec", ffmpeg.codec}, {"decoder", OrNull(ffmpeg.decoder)}};
    } else {
        entry["ffmpeg"] = nullptr;
    }
    return entry;
}

// Standard Base64 with '=' padding. Each group of three input bytes is packed into 24 bits and
// read out six bits at a time.
std::string Base64(std::string_view bytes) {
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    // Every started group of three bytes gives four characters; for example, 4 bytes give
    // (4+2)/3*4 = 8.
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t at = 0; at < bytes.size(); at += 3) {
        const std::size_t count = std::min<std::size_t>(3, bytes.size() - at);
        std::uint32_t group = 0;
        for (std::size_t i = 0; i < 3; ++i) {
            // Bytes past the end of a short last group are shifted in as zero, so the digits that
            // are written still line up on the right bits.
            group = group << 8 | (i < count ? static_cast<unsigned char>(bytes[at + i]) : 0u);
        }
        for (std::size_t i = 0; i < 4; ++i) {
            // Only count+1 digits carry data. One leftover byte gives two digits and "==", two
            // bytes give three digits and "=".
            text += i <= count ? kDigits[group >> (18 - 6 * i) & 0x3F] : '=';
        }
    }
    return text;
}

}  // namespace

// Builds the full object for one file, with every key from kFileKeys in the same order. Keys that
// the outcome cannot fill are set to null, and "streams" is set to an empty array.
Json FileEntry(const char* path, const FileOutcome& outcome) {
    Json entry;
    const std::string shown = ShownPath(path);
    const std::string readable = FileTextToUtf8(shown);
    entry["path"] = readable;
    // A name that is not UTF-8 is readable in "path", decoded as Windows-1252, and exact in
    // "pathBytes", so that a script can find its file.
    entry["pathBytes"] = readable != shown ? Json(Base64(shown)) : Json(nullptr);
    // The fixed text and the code of its kind, so that failures count by kind; the details
    // (the system's words, a path, where the walk stopped) apart.
    entry["outcome"] = outcome.Ok() ? std::string("ok") : outcome.message;
    // Looked up from the outcome itself, so "code" and "status" are filled on failure as well as
    // success.
    entry["code"] = OutcomeCode(outcome.outcome);
    entry["status"] = outcome.Status();
    entry["reason"] = outcome.reason.empty() ? Json(nullptr) : Json(outcome.reason);
    entry["fileSize"] = OrNull(outcome.fileSize);
    // Every key in every outcome, so that a table of many files has the same columns: what a
    // failed file never had is null, its streams an empty list.
    const facts::FileFacts* facts = outcome.Ok() && outcome.facts ? &*outcome.facts : nullptr;
    // What the depth walk read is there only when it was asked for.
    const bool depth = facts != nullptr && outcome.withFacts;
    // When there are no facts (a failure, or no facts on success), every fact key below is null.
    const Json none(nullptr);
    entry["streamCount"] = facts != nullptr ? Json(facts->count) : none;
    entry["time"] = facts != nullptr ? OrNull(facts->time) : none;
    entry["durationSeconds"] = facts != nullptr ? OrNull(facts::LongestExactSeconds(*facts)) : none;
    entry["mainHeader"] = facts != nullptr ? ToJson(MainHeaderFields(facts->mainHeader)) : none;
    Json streams = Json::array();
    if (facts != nullptr) {
        for (const Stream& stream : StreamsOf(outcome)) {
            streams.push_back(StreamEntry(*facts, stream));
            const std::size_t at = stream.number - 1;
            // The decoder list is indexed by stream number minus one, like the facts. A stream
            // beyond the end of the list keeps the null that StreamEntry set.
            if (at < outcome.decoders.size()) streams.back()["decoders"] = DecodersJson(outcome.decoders[at]);
        }
    }
    entry["streams"] = std::move(streams);
    // Besides being asked for, this also needs a total frame count from the depth walk; without
    // one the key stays null.
    entry["openDml"] = depth && facts->depth.dmlhTotalFrames ? ToJson(OpenDmlFields(*facts)) : none;
    entry["index"] = depth ? ToJson(IndexFields(*facts)) : none;
    entry["info"] = depth ? ToJson(InfoFields(*facts)) : none;
    entry["fileBitRate"] = facts != nullptr ? OrNull(facts::FileBitRate(*facts)) : none;
    // With the facts not asked for, "factsIncomplete" and "findings" are null rather than an empty
    // value.
    const auto incomplete = depth ? facts::IncompleteFactsOf(facts->depth) : std::nullopt;
    entry["factsIncomplete"] = incomplete ? Json(incomplete->code) : none;
    if (depth) {
        Json findings = Json::array();
        for (const facts::Finding& finding : facts::FindingsOf(*facts)) {
            findings.push_back({{"code", facts::CodeName(finding.code)}, {"message", facts::FindingSentence(finding)}});
        }
        // These come after the header facts' own findings, so the array lists the header findings
        // first and the missing-decoder ones last.
        for (const auto& [code, message] : NoDecoderFindings(outcome)) {
            findings.push_back({{"code", code}, {"message", message}});
        }
        entry["findings"] = std::move(findings);
    } else {
        entry["findings"] = none;
    }
    // A policy's verdict, filled in by the program that checks one.
    entry["policy"] = none;
    // The value of the KELVARA_VERSION macro that the build defines.
    entry["kelvara"] = KELVARA_VERSION;
    return entry;
}

namespace {

std::string Dump(const Json& value, int indent) {
    return value.dump(indent, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

// The keys that every object, and every object of "streams", has: FileEntry's, in its order.
constexpr std::string_view kFileKeys[] = {
    "path", "pathBytes", "outcome", "code", "status", "reason", "fileSize", "streamCount", "time", "durationSeconds",
    "mainHeader", "streams", "openDml", "index", "info", "fileBitRate", "factsIncomplete", "findings", "policy", "kelvara"};
constexpr std::string_view kStreamKeys[] = {
    "number", "kind", "frameWidth", "frameHeight", "frameRate", "duration", "samplingRate", "channels",
    "compression", "company", "catalogue", "format", "streamHeader", "bitmapHeader", "waveFormat", "durationSeconds", "name",
    "superIndexEntries", "videoProperties", "bitRate", "variableBitRate", "decoders"};
// A field name starting with this prefix picks a key inside every element of "streams" instead of
// a top-level key.
constexpr std::string_view kStreamPrefix = "streams.";

// Built once, on the first call: the 20 file keys, then the 22 stream keys each with the
// "streams." prefix in front.
const std::vector<std::string>& JsonReport::FieldNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all(std::begin(kFileKeys), std::end(kFileKeys));
        for (const std::string_view key : kStreamKeys) all.push_back(std::string(kStreamPrefix) + std::string(key));
        return all;
    }();
    return names;
}

namespace {

// For example, with fields {"path", "streams.kind"} and two streams, the result is {"path": ...,
// "streams": [{"kind": "video"}, {"kind": "audio"}]}. A key the object lacks comes out as null.
Json Select(const Json& entry, const std::vector<std::string>& fields) {
    Json chosen = Json::object();
    const auto valueOf = [](const Json& object, const std::string& key) {
        const auto found = object.find(key);
        return found != object.end() ? *found : Json(nullptr);
    };
    const Json streams = valueOf(entry, "streams");
    for (const std::string& field : fields) {
        if (field.compare(0, kStreamPrefix.size(), kStreamPrefix) != 0) {
            chosen[field] = valueOf(entry, field);
            continue;
        }
        // "streams" is created at the first "streams.KEY" name, which sets where it falls among
        // the chosen keys. A file with no streams gets an empty array.
        if (!chosen.contains("streams")) chosen["streams"] = Json::array();
        Json& kept = chosen["streams"];
        const std::string key = field.substr(kStreamPrefix.size());
        for (std::size_t i = 0; i < streams.size(); ++i) {
            if (kept.size() <= i) kept.push_back(Json::object());
            // Makes sure each kept element is an object before a key is set on it.
            if (!kept[i].is_object()) kept[i] = Json::object();
            kept[i][key] = valueOf(streams[i], key);
        }
    }
    return chosen;
}

}  // namespace

// Does not touch `added_`, so it can be called for several files in any order before their
// Separator and Added calls.
std::string JsonReport::Entry(const char* path, const FileOutcome& outcome) const {
    return Layout(FileEntry(path, outcome));
}

// With no fields set, the whole object is written and Select is skipped.
std::string JsonReport::Layout(const Json& full) const {
    const Json selected = fields_.empty() ? Json() : Select(full, fields_);
    const Json& entry = fields_.empty() ? full : selected;
    switch (form_) {
        case Form::Object: return Dump(entry, 2) + "\n";
        case Form::Lines: return Dump(entry, -1) + "\n";
        case Form::Array: break;
    }
    // As dump(2) lays out an array: each entry indented by two more.
    std::string text;
    const std::string dumped = Dump(entry, 2);
    for (const char character : dumped) {
        text += character;
        if (character == '\n') text += "  ";
    }
    return text;
}

// The first entry opens the array and later ones are preceded by a comma; the other forms need no
// separator.
std::string JsonReport::Separator() const {
    if (form_ != Form::Array) return {};
    return added_ == 0 ? "[\n  " : ",\n  ";
}

// Separator must read `added_` before the increment, otherwise the first entry would get a comma
// instead of the opening bracket.
std::string JsonReport::Add(const char* path, const FileOutcome& outcome) {
    std::string text = Separator();
    text += Entry(path, outcome);
    ++added_;
    return text;
}

// An array with no entries is closed as "[]"; otherwise the last entry's line is ended and the
// bracket closed.
std::string JsonReport::Finish() const {
    if (form_ != Form::Array) return {};
    return added_ == 0 ? "[]\n" : "\n]\n";
}

}  // namespace kelvara::inspection
