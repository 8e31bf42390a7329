/*
 * Turns one file's JSON object and its stream model into CSV text. CsvRows pairs each stream of
 * the model with its JSON object, its header bytes and its decoder answer in a StreamRow. For each
 * chosen column index it asks CellOf for the value, and CsvCell escapes it. File-level cells come
 * from the file's JSON object and repeat on every row; stream cells come from the stream's JSON or
 * its header bytes. Column indices always refer to kColumns, and DefaultCsvColumns picks the base
 * columns plus the tails that --decoders and --policy add.
 */
#include "inspection/CsvReport.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "facts/Findings.h"
#include "inspection/FileJson.h"
#include "inspection/Streams.h"
#include "reader/AviHeaderReader.h"
#include "reader/FourCC.h"

namespace kelvara::inspection {

namespace {

// Named as the JSON keys their values come from where there is one; the stream's own running
// time is streamSeconds, beside the file's durationSeconds.
constexpr std::array<std::string_view, 34> kColumns = {
    "path", "code", "status", "streamCount", "time", "durationSeconds", "fileBitRate", "number", "kind",
    "compression", "company", "catalogue", "frameWidth", "frameHeight", "frameRate", "samplingRate", "channels",
    "bitRate", "name", "reason", "fileSize", "handler", "codecTag", "streamSeconds", "bitmapWidth", "bitmapHeight",
    "findings", "pathBytes", "format", "formatName", "playable", "decoders", "policyPassed", "policyFailures"};
// The last columns: the decoders' (with --decoders), then the policy's (with --policy).
constexpr std::size_t kBaseColumns = 30;
// Indices 30 and 31 (playable, decoders) follow the 30 base columns, and 32 to 33 (the policy's)
// run to the end of kColumns. Reordering kColumns therefore changes which columns each option
// adds.
constexpr std::size_t kDecoderColumns = 2;

// Cells of the stream's JSON object under the column's own name.
constexpr std::array<std::string_view, 12> kStreamJsonColumns = {
    "number", "kind", "compression", "company", "catalogue", "frameWidth", "frameHeight", "frameRate",
    "samplingRate", "channels", "bitRate", "name"};
// Cells of the file's JSON object under the column's own name.
constexpr std::array<std::string_view, 10> kFileJsonColumns = {
    "path", "code", "status", "streamCount", "time", "durationSeconds", "fileBitRate", "reason", "fileSize",
    "pathBytes"};

// A linear scan, which is enough for lists of a dozen names.
template <std::size_t N>
bool Among(const std::array<std::string_view, N>& names, std::string_view name) {
    for (const std::string_view each : names) {
        if (each == name) return true;
    }
    return false;
}

// isText only decides whether CsvCell may put an apostrophe in front; quoting is applied to every
// cell alike.
struct Cell {
    std::string text;
    bool isText = false;  // numbers and true/false are no formula, whatever their sign
};

// Null gives an empty cell and a string gives a text cell. Anything else is dumped compactly, with
// invalid UTF-8 replaced, and is not text: a JSON number -3 is written as "-3" with no apostrophe,
// and true as "true".
Cell FromJson(const Json& value) {
    if (value.is_null()) return {};
    if (value.is_string()) return {value.get<std::string>(), true};
    return {value.dump(-1, ' ', false, Json::error_handler_t::replace), false};
}

Cell Number(long long value) { return {std::to_string(value), false}; }

// Gives null for a non-object or a missing key, so lookups can be chained: ValueOr(ValueOr(entry,
// "policy"), "passed") is null when the file has no policy verdict.
Json ValueOr(const Json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    const auto found = object.find(std::string(key));
    return found != object.end() ? *found : Json(nullptr);
}

// One stream's row context: its model, its JSON object and its header bytes.
struct StreamRow {
    // All four stay null for the single file-level row, which makes every stream cell empty.
    const Stream* stream = nullptr;
    const Json* json = nullptr;
    const StreamFacts* headers = nullptr;
    const std::optional<decoders::StreamDecoders>* decoders = nullptr;
};

// GStreamer elements come first, then the FFmpeg decoder, each behind its family's prefix and
// joined by ';', as in "gstreamer:a;gstreamer:b;ffmpeg:c". A family whose state is not Known adds
// nothing, so the result may be empty.
std::string DecoderNames(const decoders::StreamDecoders& answer) {
    std::string names;
    const auto add = [&names](const std::string& name) { names += (names.empty() ? "" : ";") + name; };
    if (answer.gstreamer.state == decoders::Family::Known) {
        for (const decoders::GStreamerElement& element : answer.gstreamer.elements) add("gstreamer:" + element.name);
    }
    if (answer.ffmpeg.state == decoders::Family::Known && answer.ffmpeg.decoder) add("ffmpeg:" + *answer.ffmpeg.decoder);
    return names;
}

// The order of checks matters. File and policy columns work on any row, stream columns need
// row.stream, and whatever remains at the end is playable or decoders.
Cell CellOf(std::string_view column, const Json& entry, const StreamRow& row) {
    if (Among(kFileJsonColumns, column)) return FromJson(ValueOr(entry, column));
    if (column == "findings") {
        std::string ids;
        const Json findings = ValueOr(entry, "findings");
        if (findings.is_array()) {
            // The findings' codes are joined by ';' in the JSON's order; with no findings array
            // the cell is empty text.
            for (const Json& finding : findings) ids += (ids.empty() ? "" : ";") + ValueOr(finding, "code").get<std::string>();
        }
        return {ids, true};
    }
    if (column == "policyPassed") return FromJson(ValueOr(ValueOr(entry, "policy"), "passed"));
    if (column == "policyFailures") {
        // The broken rules' names, each once, in the policy's order.
        std::vector<std::string> names;
        const Json failures = ValueOr(ValueOr(entry, "policy"), "failures");
        // Without a policy verdict the cell is empty, not an empty text.
        if (!failures.is_array()) return {};
        std::string text;
        for (const Json& failure : failures) {
            const std::string name = ValueOr(failure, "rule").get<std::string>();
            // A rule broken several times is named once: failures of rules a, b, a give "a;b".
            if (std::find(names.begin(), names.end(), name) != names.end()) continue;
            names.push_back(name);
            text += (text.empty() ? "" : ";") + name;
        }
        return {text, true};
    }
    // From here on the cells describe a stream; the file-level row leaves them all empty.
    if (row.stream == nullptr) return {};
    const Stream& stream = *row.stream;
    if (Among(kStreamJsonColumns, column)) return FromJson(ValueOr(*row.json, column));
    // The stream's JSON names its own running time durationSeconds, so it is read under that key
    // and shown as streamSeconds.
    if (column == "streamSeconds") return FromJson(ValueOr(*row.json, "durationSeconds"));
    if (column == "handler") {
        if (!stream.hasFormat) return {};
        // The handler is the four bytes at kFccHandler in the stream header, shown as FourCC text.
        // It is only read when the stream has a format chunk.
        const std::uint8_t* bytes = row.headers->streamHeader.data() + kFccHandler;
        return {FourCCText(bytes), true};
    }
    if (column == "codecTag") {
        // A bitmap stream shows its biCompression FourCC. A wave stream shows the low 16 bits of
        // its tag in hex, so a tag of 0x55 gives "0x0055", which fits the 8-byte buffer with its
        // terminator. Any other format gives an empty cell.
        if (row.headers->format == StreamFacts::Format::Bitmap) {
            return {FourCCText(row.headers->bitmapHeader.data() + kBiCompression), true};
        }
        if (row.headers->format != StreamFacts::Format::Wave) return {};
        char text[8];
        std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(stream.codecTag & 0xFFFF));
        return {text, true};
    }
    if (column == "format" || column == "formatName") {
        if (!stream.format) return {};
        return {std::string(column == "format" ? stream.format->id : stream.format->name), true};
    }
    if (column == "bitmapWidth" || column == "bitmapHeight") {
        const auto& size = column == "bitmapWidth" ? stream.bitmapWidth : stream.bitmapHeight;
        // Bitmap sizes are written as numbers, so a negative value gets no apostrophe; an unknown
        // size gives an empty cell.
        return size ? Number(*size) : Cell{};
    }
    // Decoder answers exist only when they were looked up for this stream; without one, both
    // decoder columns are empty.
    if (row.decoders == nullptr || !*row.decoders) return {};
    const decoders::StreamDecoders& answer = **row.decoders;
    if (column == "playable") return {answer.playable ? "true" : "false", false};
    return {DecoderNames(answer), true};  // decoders
}

}  // namespace

// The apostrophe is added before the quoting check, so that the quoting covers it. For example,
// text =A1,"x" becomes '=A1,"x", and because of its comma it is then quoted with its quotes
// doubled: "'=A1,""x""".
std::string CsvCell(std::string_view text, bool isText) {
    std::string cell;
    if (isText && !text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos) {
        cell = '\'';
    }
    cell += text;
    if (cell.find_first_of(",\"\r\n") == std::string::npos) return cell;
    std::string quoted = "\"";
    for (const char character : cell) {
        if (character == '"') quoted += '"';
        quoted += character;
    }
    return quoted + '"';
}

std::span<const std::string_view> CsvColumnNames() { return kColumns; }

// Gives no index for a name that is not a column.
std::optional<std::size_t> CsvColumnIndex(std::string_view name) {
    for (std::size_t i = 0; i < kColumns.size(); ++i) {
        if (kColumns[i] == name) return i;
    }
    return std::nullopt;
}

std::vector<std::size_t> DefaultCsvColumns(bool decoders, bool policy) {
    std::vector<std::size_t> columns;
    for (std::size_t i = 0; i < kBaseColumns; ++i) columns.push_back(i);
    if (decoders) {
        for (std::size_t i = kBaseColumns; i < kBaseColumns + kDecoderColumns; ++i) columns.push_back(i);
    }
    if (policy) {
        for (std::size_t i = kBaseColumns + kDecoderColumns; i < kColumns.size(); ++i) columns.push_back(i);
    }
    return columns;
}

// Names are written bare, since none contains a comma or a quote. at() throws for an index past
// the last column.
std::string CsvHeader(const std::vector<std::size_t>& columns) {
    std::string row;
    for (const std::size_t column : columns) {
        if (!row.empty()) row += ',';
        row += kColumns.at(column);
    }
    return row + "\r\n";
}

// Builds the file's JSON object first, so that the cells match what --json would print.
std::string CsvRows(const char* path, const FileOutcome& outcome, const std::vector<std::size_t>& columns) {
    return CsvRows(FileEntry(path, outcome), outcome, columns);
}

std::string CsvRows(const Json& entry, const FileOutcome& outcome, const std::vector<std::size_t>& columns) {
    const Json streams = ValueOr(entry, "streams");
    const std::vector<Stream> model = StreamsOf(outcome);
    std::string rows;
    // Each call writes one CRLF-ended line, with its cells in the order of columns.
    auto addRow = [&](const StreamRow& row) {
        bool first = true;
        for (const std::size_t column : columns) {
            if (!first) rows += ',';
            first = false;
            const Cell cell = CellOf(kColumns.at(column), entry, row);
            rows += CsvCell(cell.text, cell.isText);
        }
        rows += "\r\n";
    };
    // The JSON's streams are the model's, one for one.
    if (model.empty() || !outcome.facts || !streams.is_array() || streams.size() != model.size()) {
        // One row carrying only the file's cells. It is used when there are no streams or facts,
        // or when the JSON's stream list cannot be matched one for one with the model.
        addRow({});
        return rows;
    }
    for (std::size_t i = 0; i < model.size(); ++i) {
        // Stream numbers start at 1, so stream 3 reads entry 2 of the facts and of the decoders.
        // The decoder list may be shorter or empty when decoders were not asked for, and then the
        // pointer stays null.
        const std::size_t at = model[i].number - 1;
        addRow({&model[i], &streams[i], &outcome.facts->streams[at].headers,
                at < outcome.decoders.size() ? &outcome.decoders[at] : nullptr});
    }
    return rows;
}

}  // namespace kelvara::inspection
