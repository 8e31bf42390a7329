/*
 * Holds a folder scan's results for the collection window as a sortable, searchable table.
 * FolderModel keeps files and rows apart: each row names its file by index and its line within
 * that file's CSV text. So Append only adds, and a copy comes from the bytes the scan wrote.
 * SetPlayable later fills in the decoders' answers. FolderFilter sorts by SortRole and keeps rows
 * whose text columns hold the search.
 */
#include "app/FolderModel.h"

#include <QApplication>
#include <QIcon>
#include <QLocale>
#include <QStyle>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <string_view>

#include "inspection/CsvReport.h"

namespace kelvara::app {

namespace {

// The --csv columns that each column gives in a copy.
const std::vector<std::string> kCsvNames[FolderModel::ColumnCount] = {
    {"path"}, {"number"}, {"kind"}, {"formatName"}, {"compression"}, {"company"}, {"frameWidth", "frameHeight"},
    {"frameRate"}, {"samplingRate"}, {"channels"}, {"streamSeconds"}, {"bitRate"}, {"findings", "reason"},
    {"playable"}};

// The cells of RFC 4180 rows, unquoted.
std::vector<std::vector<std::string>> ParseCsv(std::string_view text) {
    // A row ends only at a newline outside quotes. A newline inside quotes stays in the cell, and
    // a doubled quote inside quotes becomes one. A \r outside quotes is dropped, so CRLF rows read
    // as LF rows. For a,"b""c" followed by \r\n, the row is a and b"c.
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string cell;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c != '"') {
                cell += c;
            } else if (i + 1 < text.size() && text[i + 1] == '"') {
                cell += '"';
                ++i;
            } else {
                quoted = false;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            row.push_back(std::move(cell));
            cell.clear();
        } else if (c == '\n') {
            row.push_back(std::move(cell));
            cell.clear();
            rows.push_back(std::move(row));
            row.clear();
        } else if (c != '\r') {
            cell += c;
        }
    }
    return rows;
}

// Where a --csv column sits in the rows that FolderFile keeps.
std::size_t CsvPosition(const std::string& name) {
    // The default columns are looked up once. A name that CsvColumnIndex does not know, or that is
    // not a default column, gets the columns' count, past the end of any row, so CsvTexts gives an
    // empty cell for it.
    static const std::vector<std::size_t> columns = inspection::DefaultCsvColumns(false);
    const auto index = inspection::CsvColumnIndex(name);
    return static_cast<std::size_t>(std::find(columns.begin(), columns.end(), index.value_or(~std::size_t{0})) -
                                    columns.begin());
}

QString DurationText(double seconds) {
    // Rounds to whole milliseconds first, so that 59.9996 s shows as 0:01:00.000 and not as 60
    // seconds. For 3725.5 s: 3725500 ms, 1 hour, 2 minutes and 5.5 seconds, shown 1:02:05.500.
    const auto milliseconds = static_cast<long long>(std::llround(seconds * 1000.0));
    const long long hours = milliseconds / 3600000;
    const long long minutes = milliseconds / 60000 % 60;
    const double rest = static_cast<double>(milliseconds % 60000) / 1000.0;
    return QStringLiteral("%1:%2:%3")
        .arg(hours)
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(rest, 6, 'f', 3, QLatin1Char('0'));
}

const QIcon& StandardIcon(QStyle::StandardPixmap which) {
    // On the interface thread only, as every model call is.
    static std::map<QStyle::StandardPixmap, QIcon> icons;
    auto found = icons.find(which);
    if (found == icons.end()) found = icons.emplace(which, QApplication::style()->standardIcon(which)).first;
    return found->second;
}

}  // namespace

FolderModel::FolderModel(QObject* parent) : QAbstractTableModel(parent) {}

int FolderModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int FolderModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

bool FolderModel::IsTextColumn(int column) {
    return column == File || column == Kind || column == Format || column == Compression || column == Company ||
           column == Findings;
}

std::vector<std::string> FolderModel::CsvNames(int column) {
    if (column < 0 || column >= ColumnCount) return {};
    return kCsvNames[column];
}

QStringList FolderModel::CsvTexts(int row, int column) const {
    const FolderRow& shown = Row(row);
    // Playable comes from the row, which holds the decoders' answer; anything but yes or no gives
    // an empty cell.
    if (column == Playable) {
        switch (shown.playable) {
            case FolderRow::Playable::Yes: return {QStringLiteral("true")};
            case FolderRow::Playable::No: return {QStringLiteral("false")};
            default: return {QString()};
        }
    }
    // The file's CSV rows, read back once for all of its rows: a copy goes row by row.
    if (parsedFile_ != shown.file) {
        parsed_ = ParseCsv(files_[shown.file].csvRows);
        parsedFile_ = shown.file;
    }
    QStringList cells;
    for (const std::string& name : kCsvNames[column]) {
        const std::size_t at = CsvPosition(name);
        // A line or column missing from the parsed rows gives an empty cell rather than reaching
        // past them.
        const bool present = shown.line < parsed_.size() && at < parsed_[shown.line].size();
        cells << (present ? QString::fromStdString(parsed_[shown.line][at]) : QString());
    }
    return cells;
}

std::string FolderModel::Csv() const {
    std::string csv = inspection::CsvHeader(inspection::DefaultCsvColumns(false));
    for (const FolderFile& file : files_) csv += file.csvRows;
    return csv;
}

QVariant FolderModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
        case File: return tr("File");
        case Stream: return tr("Stream");
        case Kind: return tr("Kind");
        case Format: return tr("Format");
        case Compression: return tr("Compression");
        case Company: return tr("Company");
        case FrameSize: return tr("Frame size");
        case Fps: return tr("FPS");
        case SamplingRate: return tr("Sampling rate");
        case Channels: return tr("Channels");
        case Duration: return tr("Duration");
        case BitRate: return tr("Bit rate");
        case Findings: return tr("Findings");
        case Playable: return tr("Playable");
        default: return {};
    }
}

QVariant FolderModel::Display(const FolderRow& row, int column) const {
    const bool video = row.kind == FolderRow::Kind::Video;
    const bool audio = row.kind == FolderRow::Kind::Audio;
    switch (column) {
        case File: return files_[row.file].shownPath;
        case Stream: return row.stream > 0 ? QVariant(row.stream) : QVariant();
        case Kind: return video ? tr("video") : audio ? tr("audio") : QString();
        case Format: return row.format;
        case Compression: return row.compression;
        case Company: return row.company;
        // For video only, as 640 × 480; audio rows leave the video columns empty and video rows
        // the audio ones.
        case FrameSize: return video ? QStringLiteral("%1 \u00d7 %2").arg(row.width).arg(row.height) : QString();
        // 'g' with 6 significant digits: 29.97002997 shows as 29.97, in the user's locale.
        case Fps: return video && row.fps ? QLocale().toString(*row.fps, 'g', 6) : QString();
        case SamplingRate: return audio ? tr("%1 Hz").arg(row.sampleRate) : QString();
        case Channels: return audio ? QVariant(row.channels) : QVariant();
        case Duration: return row.seconds ? DurationText(*row.seconds) : QString();
        case BitRate:
            // 1411200 b/s is 1411.2 kb/s, shown rounded to whole kb/s as 1411 in the locale's
            // digits and grouping.
            return row.bitRate ? tr("%1 kb/s").arg(QLocale().toString(static_cast<double>(*row.bitRate) / 1000.0, 'f', 0))
                               : QString();
        case Findings: return row.findings;
        case Playable:
            switch (row.playable) {
                case FolderRow::Playable::Yes: return tr("yes");
                case FolderRow::Playable::No: return tr("no");
                case FolderRow::Playable::Pending: return tr("looking\u2026");
                case FolderRow::Playable::NotAsked: return QString();
            }
            return {};
        default: return {};
    }
}

// Numbers are handed over as numbers so that 9 sorts before 10; frame size sorts by pixel count,
// 1280 × 720 (921600) before 1920 × 1080 (2073600).
QVariant FolderModel::SortValue(const FolderRow& row, int column) const {
    const bool video = row.kind == FolderRow::Kind::Video;
    const bool audio = row.kind == FolderRow::Kind::Audio;
    switch (column) {
        case Stream: return row.stream > 0 ? QVariant(static_cast<qlonglong>(row.stream)) : QVariant();
        case FrameSize:
            return video ? QVariant(static_cast<qlonglong>(row.width) * static_cast<qlonglong>(row.height)) : QVariant();
        case Fps: return video && row.fps ? QVariant(*row.fps) : QVariant();
        case SamplingRate: return audio ? QVariant(static_cast<qlonglong>(row.sampleRate)) : QVariant();
        case Channels: return audio ? QVariant(static_cast<qlonglong>(row.channels)) : QVariant();
        case Duration: return row.seconds ? QVariant(*row.seconds) : QVariant();
        case BitRate: return row.bitRate ? QVariant(static_cast<qulonglong>(*row.bitRate)) : QVariant();
        case Playable:
            // No sorts below yes; pending and not asked give nothing, which lessThan puts first.
            return row.playable == FolderRow::Playable::Yes  ? QVariant(2LL)
                   : row.playable == FolderRow::Playable::No ? QVariant(1LL)
                                                             : QVariant();
        default: return Display(row, column);
    }
}

QVariant FolderModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) return {};
    const FolderRow& row = rows_[static_cast<std::size_t>(index.row())];
    const int column = index.column();
    switch (role) {
        case Qt::DisplayRole: return Display(row, column);
        case SortRole: return SortValue(row, column);
        case Qt::ToolTipRole:
            // The cell shows the name below the scanned path; the tooltip gives the full path.
            if (column == File) return QString::fromStdString(files_[row.file].path);
            if (column == Findings && !row.findingsDetail.isEmpty()) return row.findingsDetail;
            return {};
        case Qt::DecorationRole:
            if (column == Findings) {
                if (row.severity == FolderRow::Severity::Failure) return StandardIcon(QStyle::SP_MessageBoxCritical);
                if (row.severity == FolderRow::Severity::Finding) return StandardIcon(QStyle::SP_MessageBoxWarning);
            }
            if (column == Playable) {
                if (row.playable == FolderRow::Playable::Yes) return StandardIcon(QStyle::SP_DialogApplyButton);
                if (row.playable == FolderRow::Playable::No) return StandardIcon(QStyle::SP_DialogCancelButton);
            }
            return {};
        case Qt::TextAlignmentRole:
            if (column == Stream || column == FrameSize || column == Fps || column == SamplingRate ||
                column == Channels || column == Duration || column == BitRate) {
                return QVariant(Qt::AlignRight | Qt::AlignVCenter);
            }
            return {};
        default: return {};
    }
}

void FolderModel::Clear() {
    beginResetModel();
    files_.clear();
    rows_.clear();
    // File indexes restart from 0 after a clear, so the cached parse must go with them, or a new
    // file 0 would answer with the old file 0's cells.
    parsedFile_ = kNoFile;
    parsed_.clear();
    endResetModel();
}

void FolderModel::Append(ScanBatch& batch) {
    if (batch.rows.empty()) return;
    const int first = static_cast<int>(rows_.size());
    // Adding 3 rows to 10 announces rows 10 to 12. The scan set each row's file index counting
    // from its start, so the indexes stay right once the batch's files follow those already held.
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(batch.rows.size()) - 1);
    std::move(batch.files.begin(), batch.files.end(), std::back_inserter(files_));
    // Each row's file counts from the scan's start, as the model holds them all.
    std::move(batch.rows.begin(), batch.rows.end(), std::back_inserter(rows_));
    batch = ScanBatch{};
    endInsertRows();
}

void FolderModel::SetPlayable(const std::vector<std::pair<std::size_t, bool>>& answers) {
    if (answers.empty()) return;
    // lowest starts past the last row and highest at 0, so the answered rows frame one range:
    // answers for rows 7, 3 and 12 change rows 3 to 12 in the Playable column.
    std::size_t lowest = rows_.size(), highest = 0;
    for (const auto& [row, playable] : answers) {
        if (row >= rows_.size()) continue;
        rows_[row].playable = playable ? FolderRow::Playable::Yes : FolderRow::Playable::No;
        lowest = std::min(lowest, row);
        highest = std::max(highest, row);
    }
    if (lowest <= highest) {
        emit dataChanged(index(static_cast<int>(lowest), Playable), index(static_cast<int>(highest), Playable),
                         {Qt::DisplayRole, Qt::DecorationRole, SortRole});
    }
}

FolderFilter::FolderFilter(QObject* parent) : QSortFilterProxyModel(parent) {
    // Sorting by SortRole gives the typed values; dynamic sorting re-sorts as Playable answers
    // arrive.
    setSortRole(FolderModel::SortRole);
    setDynamicSortFilter(true);
}

void FolderFilter::SetSearch(const QString& text) {
    // Surrounding spaces do not count, and an all-space search shows every row.
    search_ = text.trimmed();
    invalidateFilter();
}

bool FolderFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    if (search_.isEmpty()) return true;
    const QAbstractItemModel* model = sourceModel();
    for (int column = 0; column < FolderModel::ColumnCount; ++column) {
        // Only the text columns are searched, so a search for 30 does not match frame rates or
        // durations.
        if (!FolderModel::IsTextColumn(column)) continue;
        const QString text = model->index(sourceRow, column, sourceParent).data(Qt::DisplayRole).toString();
        if (text.contains(search_, Qt::CaseInsensitive)) return true;
    }
    return false;
}

bool FolderFilter::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    const QVariant a = left.data(FolderModel::SortRole);
    const QVariant b = right.data(FolderModel::SortRole);
    // Nothing sorts before any value, so that blank cells gather at one end.
    if (!a.isValid() || !b.isValid()) return !a.isValid() && b.isValid();
    // If neither is text, both compare as doubles, so qlonglong and double values mix; otherwise
    // the comparison ignores case.
    const bool numbers = a.typeId() != QMetaType::QString && b.typeId() != QMetaType::QString;
    if (numbers) return a.toDouble() < b.toDouble();
    return QString::compare(a.toString(), b.toString(), Qt::CaseInsensitive) < 0;
}

}  // namespace kelvara::app
