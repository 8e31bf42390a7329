#include "inspection/CsvReport.h"

#include <array>
#include <string_view>

#include "inspection/FileJson.h"

namespace kelvara::inspection {

namespace {

// The columns, named as the JSON keys their values come from.
constexpr std::array<std::string_view, 7> kFileColumns = {"path", "code", "status", "streamCount", "time",
                                                          "durationSeconds", "fileBitRate"};
constexpr std::array<std::string_view, 12> kStreamColumns = {
    "number", "kind", "compression", "company", "catalogue", "frameWidth", "frameHeight", "frameRate",
    "samplingRate", "channels", "bitRate", "name"};

// Appends a cell, after a comma unless it is the row's first.
void AddCell(std::string& row, std::string_view text, bool first = false) {
    if (!first) row += ',';
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        row += text;
        return;
    }
    row += '"';
    for (const char character : text) {
        if (character == '"') row += '"';
        row += character;
    }
    row += '"';
}

// A JSON value as a cell: text as it is, numbers as JSON writes them, nothing for null.
std::string CellText(const Json& value) {
    if (value.is_null()) return {};
    if (value.is_string()) return value.get<std::string>();
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

Json ValueOr(const Json& object, std::string_view key) {
    const auto found = object.find(std::string(key));
    return found != object.end() ? *found : Json(nullptr);
}

}  // namespace

std::string CsvHeader() {
    std::string row;
    for (const std::string_view column : kFileColumns) AddCell(row, column, column == kFileColumns.front());
    for (const std::string_view column : kStreamColumns) AddCell(row, column);
    return row + "\r\n";
}

std::string CsvRows(const char* path, const FileOutcome& outcome) {
    const Json entry = FileEntry(path, outcome);
    const Json streams = ValueOr(entry, "streams");
    // The file's running time in seconds is that of the stream its "time" comes from: the
    // first video stream.
    Json duration(nullptr);
    if (streams.is_array()) {
        for (const Json& stream : streams) {
            if (ValueOr(stream, "kind") == "video") {
                duration = ValueOr(stream, "durationSeconds");
                break;
            }
        }
    }
    std::string fileCells;
    for (const std::string_view column : kFileColumns) {
        AddCell(fileCells, CellText(column == "durationSeconds" ? duration : ValueOr(entry, column)),
                column == kFileColumns.front());
    }
    std::string rows;
    auto addRow = [&](const Json* stream) {
        std::string row = fileCells;
        for (const std::string_view column : kStreamColumns) {
            AddCell(row, stream != nullptr ? CellText(ValueOr(*stream, column)) : std::string());
        }
        rows += row;
        rows += "\r\n";
    };
    if (!streams.is_array() || streams.empty()) {
        addRow(nullptr);
    } else {
        for (const Json& stream : streams) addRow(&stream);
    }
    return rows;
}

}  // namespace kelvara::inspection
