#pragma once

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/FolderScan.h"

namespace kelvara::app {

// The collection window's rows, on the interface thread only: the scan hands them over in
// batches, and they are never changed but for the decoders' later answer.
class FolderModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column {
        File, Stream, Kind, Format, Compression, Company, FrameSize, Fps, SamplingRate, Channels, Duration,
        BitRate, Findings, Playable, ColumnCount
    };
    // The typed value a column sorts by: numbers as numbers, texts as texts, nothing first.
    static constexpr int SortRole = Qt::UserRole + 1;

    explicit FolderModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void Clear();
    // Takes the batch's files and rows, leaving it empty.
    void Append(ScanBatch& batch);
    void SetPlayable(const std::vector<std::pair<std::size_t, bool>>& answers);

    const FolderRow& Row(int row) const { return rows_.at(static_cast<std::size_t>(row)); }
    const FolderFile& FileOf(int row) const { return files_.at(Row(row).file); }
    std::size_t FileCount() const { return files_.size(); }
    // Whether a column holds text that the search looks in.
    static bool IsTextColumn(int column);
    // The --csv names that a column gives in a copy, in order.
    static std::vector<std::string> CsvNames(int column);
    // The column's cells in a copy, as --csv writes them.
    QStringList CsvTexts(int row, int column) const;
    // The whole CSV of the scan: the header and every file's rows, as kelvara-report --csv -r.
    std::string Csv() const;

private:
    QVariant Display(const FolderRow& row, int column) const;
    QVariant SortValue(const FolderRow& row, int column) const;

    std::vector<FolderFile> files_;
    std::vector<FolderRow> rows_;
    static constexpr std::uint32_t kNoFile = ~std::uint32_t{0};
    mutable std::uint32_t parsedFile_ = kNoFile;
    mutable std::vector<std::vector<std::string>> parsed_;
};

// Sorts by the typed values and looks for the search text in the text columns only.
class FolderFilter : public QSortFilterProxyModel {
    Q_OBJECT

public:
    explicit FolderFilter(QObject* parent = nullptr);
    void SetSearch(const QString& text);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    QString search_;
};

}  // namespace kelvara::app
