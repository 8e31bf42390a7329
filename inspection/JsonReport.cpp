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
#include "facts/FactFields.h"
#include "facts/Findings.h"
#include "platform/FileText.h"

namespace kelvara::inspection {

using namespace facts;  // the fields and their values
using platform::FileTextToUtf8;  // texts and names from files, as every front end reads them

namespace {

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

Json ToJson(const Fields& fields) {
    Json object = Json::object();
    for (const auto& [name, value] : fields.entries) {
        const std::string key = FileTextToUtf8(name);  // an INFO tag's id is the file's too
        if (!object.contains(key)) object[key] = ToJson(value);  // a repeated tag: the first one
    }
    return object;
}

template <class T>
Json OrNull(const std::optional<T>& value) {
    return value ? Json(*value) : Json(nullptr);
}

// Stream entries as the report has them, with what the headers said beside them.
Json StreamEntry(const facts::FileFacts& facts, std::size_t index) {
    const StreamInfo& stream = facts.streams[index].record;
    Json entry;
    entry["number"] = static_cast<std::int64_t>(index) + 1;
    if (stream.kind == StreamKind::Video) {
        entry["kind"] = "video";
        entry["frameWidth"] = stream.widthOrSampleRate;
        entry["frameHeight"] = stream.heightOrChannels;
        entry["frameRate"] = std::isfinite(stream.frameRate) ? Json(stream.frameRate) : Json(nullptr);
        entry["duration"] = facts::FieldText(stream.durationText);
    } else {
        entry["kind"] = "audio";
        entry["samplingRate"] = stream.widthOrSampleRate;
        entry["channels"] = stream.heightOrChannels;
    }
    entry["compression"] = facts::FieldText(stream.codecName);
    entry["company"] = facts::FieldText(stream.codecCompany);

    const StreamFacts& headers = facts.streams[index].headers;
    const char* catalogue = CatalogueName(headers.catalogue);
    entry["catalogue"] = catalogue != nullptr ? Json(catalogue) : Json(nullptr);
    const auto& depth = facts.streams[index].depth;
    if (headers.format == StreamFacts::Format::None) {
        entry["streamHeader"] = nullptr;
        entry["durationSeconds"] = nullptr;
    } else {
        entry["streamHeader"] = ToJson(StreamHeaderFields(headers.streamHeader));
        if (headers.format == StreamFacts::Format::Bitmap) {
            entry["bitmapHeader"] = ToJson(BitmapHeaderFields(headers.bitmapHeader));
        } else {
            entry["waveFormat"] = ToJson(WaveFormatFields(headers.waveFormat));
        }
        entry["durationSeconds"] = OrNull(facts::ExactSeconds(headers.streamHeader));
    }
    entry["name"] = depth && depth->name ? Json(FileTextToUtf8(*depth->name)) : Json(nullptr);
    entry["superIndexEntries"] = depth ? OrNull(depth->superIndexEntries) : Json(nullptr);
    if (stream.kind == StreamKind::Video) {
        entry["videoProperties"] = depth && depth->videoProperties
                                       ? ToJson(VideoPropertiesFields(*depth->videoProperties))
                                       : Json(nullptr);
    } else {
        entry["bitRate"] = OrNull(facts::AudioBitRate(headers));
        entry["variableBitRate"] = facts::IsVariableBitRate(headers);
    }
    return entry;
}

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

// The streams that need a decoder which neither family has: (stream number, sentence).
std::vector<std::pair<std::string, std::string>> NoDecoderFindings(const FileOutcome& outcome) {
    std::vector<std::pair<std::string, std::string>> findings;
    for (std::size_t j = 0; j < outcome.decoders.size(); ++j) {
        if (outcome.decoders[j] && outcome.decoders[j]->MissingDecoder()) {
            findings.emplace_back("no-decoder", decoders::NoDecoderSentence(j + 1, *outcome.decoders[j]));
        }
    }
    return findings;
}

std::string Base64(std::string_view bytes) {
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t at = 0; at < bytes.size(); at += 3) {
        const std::size_t count = std::min<std::size_t>(3, bytes.size() - at);
        std::uint32_t group = 0;
        for (std::size_t i = 0; i < 3; ++i) {
            group = group << 8 | (i < count ? static_cast<unsigned char>(bytes[at + i]) : 0u);
        }
        for (std::size_t i = 0; i < 4; ++i) {
            text += i <= count ? kDigits[group >> (18 - 6 * i) & 0x3F] : '=';
        }
    }
    return text;
}

}  // namespace

Json FileEntry(const char* path, const FileOutcome& outcome) {
    Json entry;
    const std::string shown = ShownPath(path);
    const std::string readable = FileTextToUtf8(shown);
    entry["path"] = readable;
    // A name that is not UTF-8 is readable in "path", decoded as Windows-1252, and exact in
    // "pathBytes", so that a script can find its file.
    if (readable != shown) entry["pathBytes"] = Base64(shown);
    // The fixed text and the code of its kind, so that failures count by kind; the details
    // (the system's words, a path) apart.
    entry["outcome"] = outcome.Ok() ? std::string("ok") : outcome.message;
    entry["code"] = OutcomeCode(outcome.outcome);
    entry["status"] = outcome.Status();
    entry["reason"] = outcome.reason.empty() ? Json(nullptr) : Json(outcome.reason);
    if (outcome.Ok() && outcome.facts && outcome.withFacts) {
        const facts::FileFacts& facts = *outcome.facts;
        entry["streamCount"] = facts.count;
        entry["time"] = OrNull(facts.time);
        entry["mainHeader"] = ToJson(MainHeaderFields(facts.mainHeader));
        Json streams = Json::array();
        for (std::size_t j = 0; j < facts.streams.size(); ++j) {
            // The report gives other kinds no section either.
            const StreamKind kind = facts.streams[j].record.kind;
            if (kind == StreamKind::Video || kind == StreamKind::Audio) {
                streams.push_back(StreamEntry(facts, j));
                if (j < outcome.decoders.size()) streams.back()["decoders"] = DecodersJson(outcome.decoders[j]);
            }
        }
        entry["streams"] = std::move(streams);
        entry["openDml"] = facts.depth.dmlhTotalFrames ? ToJson(OpenDmlFields(facts)) : Json(nullptr);
        entry["index"] = ToJson(IndexFields(facts));
        entry["info"] = ToJson(InfoFields(facts));
        entry["fileBitRate"] = OrNull(facts::FileBitRate(facts));
        if (const auto incomplete = facts::IncompleteFactsOf(facts.depth)) entry["factsIncomplete"] = incomplete->code;
        Json findings = Json::array();
        for (const facts::Finding& finding : facts::FindingsOf(facts)) {
            findings.push_back({{"code", facts::CodeName(finding.code)}, {"message", facts::FindingSentence(finding)}});
        }
        for (const auto& [code, message] : NoDecoderFindings(outcome)) {
            findings.push_back({{"code", code}, {"message", message}});
        }
        entry["findings"] = std::move(findings);
    }
    return entry;
}

namespace {

std::string Dump(const Json& value, int indent) {
    return value.dump(indent, ' ', false, Json::error_handler_t::replace);
}

// A number as JSON writes it: the shortest form that reads back the same, with ".0" on whole ones.
std::string RealText(double value) {
    if (!std::isfinite(value)) return "null";
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    std::string result(text, error == std::errc{} ? end : text);
    if (result.find_first_of(".e") == std::string::npos) result += ".0";
    return result;
}

std::string ValueText(const FieldValue& value) {
    return std::visit(Overloaded{[](const Null&) { return std::string("null"); },
                                 [](bool on) { return std::string(on ? "true" : "false"); },
                                 [](std::int64_t number) { return std::to_string(number); },
                                 [](std::uint64_t number) { return std::to_string(number); },
                                 [](double number) { return RealText(number); },
                                 [](const std::string& text) { return text; },
                                 [](const Flags& flags) {
                                     std::string set;
                                     for (const auto& [name, on] : flags) {
                                         if (on) set += (set.empty() ? "" : ",") + name;
                                     }
                                     return set.empty() ? std::string("none") : set;
                                 }},
                      value);
}

// "name=value" for each field; flags give the names that are set.
std::string Pairs(const Fields& fields) {
    std::string text;
    for (const auto& [name, value] : fields.entries) {
        if (!text.empty()) text += ' ';
        text += name + "=" + ValueText(value);
    }
    return text;
}

// A text from the file on one line: control bytes (an IDIT's newline) as \xNN.
std::string OneLine(const std::string& text) {
    std::string line;
    for (const char character : text) {
        const auto byte = static_cast<unsigned char>(character);
        if (byte < 0x20 || byte == 0x7F) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            line += escaped;
        } else {
            line += character;
        }
    }
    return line;
}

void Line(std::string& text, const std::string& label, const std::string& value) {
    text += label;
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
    const std::string dumped = Dump(entry, 2);
    for (const char character : dumped) {
        text += character;
        if (character == '\n') text += "  ";
    }
    return text;
}

std::string JsonReport::Separator() const {
    if (form_ != Form::Array) return {};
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
    return added_ == 0 ? "[]\n" : "\n]\n";
}

// The report's compression and company, and which table named them.
static std::string CodecText(const StreamInfo& stream, const StreamFacts& headers) {
    std::string text = facts::FieldText(stream.codecName);
    const std::string company = facts::FieldText(stream.codecCompany);
    if (!company.empty()) text += ", " + company;
    const char* catalogue = CatalogueName(headers.catalogue);
    text += catalogue != nullptr ? std::string(" (") + catalogue + " catalogue)" : std::string(" (in no catalogue)");
    return text;
}

std::string DetailsText(const FileOutcome& outcome) {
    if (!outcome.Ok() || !outcome.facts || !outcome.withFacts) return {};
    const facts::FileFacts& facts = *outcome.facts;
    std::string text = "Header facts:\n";
    Line(text, "  main header", Pairs(MainHeaderFields(facts.mainHeader)));
    for (std::size_t j = 0; j < facts.streams.size(); ++j) {
        const StreamInfo& stream = facts.streams[j].record;
        if (stream.kind != StreamKind::Video && stream.kind != StreamKind::Audio) continue;
        const std::string name = "  stream " + std::to_string(j + 1);
        const StreamFacts& headers = facts.streams[j].headers;
        const auto& depth = facts.streams[j].depth;
        if (headers.format == StreamFacts::Format::None) {
            Line(text, name, "no format chunk: nothing was filled in");
        } else {
            Line(text, name + " header", Pairs(StreamHeaderFields(headers.streamHeader)));
            if (headers.format == StreamFacts::Format::Bitmap) {
                Line(text, name + " bitmap", Pairs(BitmapHeaderFields(headers.bitmapHeader)));
            } else {
                Line(text, name + " wave", Pairs(WaveFormatFields(headers.waveFormat)));
            }
            const auto seconds = facts::ExactSeconds(headers.streamHeader);
            Line(text, name + " length", seconds ? RealText(*seconds) + " s" : "unknown (a rate or scale of 0)");
            Line(text, name + " codec", CodecText(stream, headers));
        }
        if (depth && depth->name) Line(text, name + " name", OneLine(FileTextToUtf8(*depth->name)));
        if (depth && depth->superIndexEntries) {
            Line(text, name + " indx", std::to_string(*depth->superIndexEntries) + " entries");
        }
        if (depth && depth->videoProperties) {
            Line(text, name + " vprp", Pairs(VideoPropertiesFields(*depth->videoProperties)));
        }
        if (j < outcome.decoders.size() && outcome.decoders[j]) {
            Line(text, name + " decoders", decoders::DecodersText(*outcome.decoders[j]));
        }
        if (headers.format == StreamFacts::Format::Wave) {
            const auto bitRate = facts::AudioBitRate(headers);
            Line(text, name + " bit rate", (bitRate ? std::to_string(*bitRate) + " bit/s" : std::string("unknown")) +
                                               (facts::IsVariableBitRate(headers) ? ", variable" : ", constant"));
        }
    }
    if (facts.depth.dmlhTotalFrames) Line(text, "  OpenDML", Pairs(OpenDmlFields(facts)));
    Line(text, "  index", Pairs(IndexFields(facts)));
    for (const facts::InfoTag& tag : facts.depth.info) {
        Line(text, "  info " + FileTextToUtf8(tag.id), OneLine(FileTextToUtf8(tag.text)));
    }
    const auto bitRate = facts::FileBitRate(facts);
    Line(text, "  file bit rate", bitRate ? std::to_string(*bitRate) + " bit/s" : std::string("unknown (no running time)"));
    if (const auto incomplete = facts::IncompleteFactsOf(facts.depth)) {
        Line(text, "  facts incomplete", std::string(incomplete->code) + ": " + std::string(incomplete->sentence));
    }
    const std::vector<facts::Finding> findings = facts::FindingsOf(facts);
    const auto noDecoder = NoDecoderFindings(outcome);
    if (findings.empty() && noDecoder.empty()) {
        Line(text, "  findings", "none");
    }
    for (const facts::Finding& finding : findings) {
        Line(text, "  " + std::string(facts::CodeName(finding.code)), facts::FindingSentence(finding));
    }
    for (const auto& [code, message] : noDecoder) Line(text, "  " + code, message);
    return text;
}

}  // namespace kelvara::inspection
