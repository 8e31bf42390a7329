/*
 * Builds the --details text from a FileOutcome: a heading, then one aligned label/value line per
 * fact. Each video or audio stream gets its header fields, computed length, codec, format, any
 * name, super index or video properties, its decoder answer and, for wave streams, a bit rate.
 * File-wide OpenDML, index, INFO tags, bit rate, completeness and findings follow. Field lists go
 * through Pairs and ValueText, and text taken from the file goes through FileTextToUtf8 and
 * OneLine, so that each fact stays on one line.
 */
#include "inspection/DetailsReport.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "facts/FactFields.h"
#include "facts/Findings.h"
#include "inspection/Streams.h"
#include "platform/FileText.h"

namespace kelvara::inspection {

using namespace facts;  // the fields and their values
using platform::FileTextToUtf8;

namespace {

// A number as JSON writes it: the shortest form that reads back the same, with ".0" on whole ones.
std::string RealText(double value) {
    // Infinities and NaN have no JSON number form and are written as null.
    if (!std::isfinite(value)) return "null";
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    std::string result(text, error == std::errc{} ? end : text);
    // to_chars gives the shortest text that round-trips. ".0" is added only when that text has
    // neither a point nor an exponent, so 25 becomes "25.0" and 1e+20 is left as it is.
    if (result.find_first_of(".e") == std::string::npos) result += ".0";
    return result;
}

// Strings are written unquoted. Flags list only the names that are set, so a on, b off, c on gives
// "a,c", and none set gives "none".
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
    // Entries keep their order, and each appears as name=value separated by single spaces, as in
    // "rate=25 scale=1".
    std::string text;
    for (const auto& [name, value] : fields.entries) {
        if (!text.empty()) text += ' ';
        text += name + "=" + ValueText(value);
    }
    return text;
}

// A text from the file on one line: control bytes (an IDIT's newline) as \xNN.
std::string OneLine(const std::string& text) {
    // Only bytes below 0x20 and 0x7F are escaped, in uppercase hex (a newline becomes \x0A); bytes
    // of 0x80 and up pass through, so UTF-8 stays whole.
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

// The label is padded to 20 characters, and a label of 20 or more gets one space. "  main header"
// (13 characters) gets 7 spaces, and "  stream 10 decoders" (20 characters) gets 1.
void Line(std::string& text, const std::string& label, const std::string& value) {
    text += label;
    text.append(label.size() < 20 ? 20 - label.size() : 1, ' ');
    text += value;
    text += '\n';
}

// The report's compression and company, and which table named them.
std::string CodecText(const StreamInfo& stream, const StreamFacts& headers) {
    // Gives "name, company (X catalogue)"; the company part is left out when empty, and "(in no
    // catalogue)" is used when CatalogueName knows no table.
    std::string text = facts::FieldText(stream.codecName);
    const std::string company = facts::FieldText(stream.codecCompany);
    if (!company.empty()) text += ", " + company;
    const char* catalogue = CatalogueName(headers.catalogue);
    text += catalogue != nullptr ? std::string(" (") + catalogue + " catalogue)" : std::string(" (in no catalogue)");
    return text;
}

}  // namespace

std::string DetailsText(const FileOutcome& outcome) {
    // Nothing is written unless the open succeeded and depth facts were both asked for and
    // collected.
    if (!outcome.Ok() || !outcome.facts || !outcome.withFacts) return {};
    const facts::FileFacts& facts = *outcome.facts;
    std::string text = "Header facts:\n";
    Line(text, "  main header", Pairs(MainHeaderFields(facts.mainHeader)));
    for (std::size_t j = 0; j < facts.streams.size(); ++j) {
        const StreamInfo& stream = facts.streams[j].record;
        // Other stream kinds are skipped, but j still counts them, so a label's number j + 1 is
        // the stream's own number in the file.
        if (stream.kind != StreamKind::Video && stream.kind != StreamKind::Audio) continue;
        const std::string name = "  stream " + std::to_string(j + 1);
        const StreamFacts& headers = facts.streams[j].headers;
        const auto& depth = facts.streams[j].depth;
        // Without a format chunk there is a single line, but the name, super index, video
        // properties and decoder lines below may still follow.
        if (headers.format == StreamFacts::Format::None) {
            Line(text, name, "no format chunk: nothing was filled in");
        } else {
            Line(text, name + " header", Pairs(StreamHeaderFields(headers.streamHeader)));
            // Any format chunk that is not a bitmap is shown through its wave fields.
            if (headers.format == StreamFacts::Format::Bitmap) {
                Line(text, name + " bitmap", Pairs(BitmapHeaderFields(headers.bitmapHeader)));
            } else {
                Line(text, name + " wave", Pairs(WaveFormatFields(headers.waveFormat)));
            }
            const auto seconds = facts::ExactSeconds(headers.streamHeader);
            Line(text, name + " length", seconds ? RealText(*seconds) + " s" : "unknown (a rate or scale of 0)");
            Line(text, name + " codec", CodecText(stream, headers));
            const auto format = FormatOf(headers);
            Line(text, name + " format", format ? std::string(format->id) + " (" + std::string(format->name) + ")"
                                                : std::string("unknown"));
        }
        if (depth && depth->name) Line(text, name + " name", OneLine(FileTextToUtf8(*depth->name)));
        if (depth && depth->superIndexEntries) {
            Line(text, name + " indx", std::to_string(*depth->superIndexEntries) + " entries");
        }
        if (depth && depth->videoProperties) {
            Line(text, name + " vprp", Pairs(VideoPropertiesFields(*depth->videoProperties)));
        }
        // Decoder answers are indexed by stream position, one per facts stream, as AddDecoders
        // appends them; the list is empty when decoders were not asked for.
        if (j < outcome.decoders.size() && outcome.decoders[j]) {
            Line(text, name + " decoders", decoders::DecodersText(*outcome.decoders[j]));
        }
        // Only wave streams get this line. It says variable or constant even when the rate itself
        // is unknown.
        if (headers.format == StreamFacts::Format::Wave) {
            const auto bitRate = facts::AudioBitRate(headers);
            Line(text, name + " bit rate", (bitRate ? std::to_string(*bitRate) + " bit/s" : std::string("unknown")) +
                                               (facts::IsVariableBitRate(headers) ? ", variable" : ", constant"));
        }
    }
    // The OpenDML line is written only when the dmlh header gave a total frame count.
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
    // "none" is written only when neither source has a finding; otherwise the header findings come
    // first, then the no-decoder ones in stream order.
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
