#pragma once

#include <QMainWindow>
#include <QString>

#include <memory>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QTableView;

namespace kelvara::decoders {
class DecoderLookup;
}

namespace kelvara::app {

class FolderFilter;
class FolderModel;
class FolderScan;
class WindowSet;

// The collection window: every stream of every AVI file under a folder (or of several files),
// one row each, filled by a scan off the interface thread.
class FolderWindow : public QMainWindow {
    Q_OBJECT

public:
    // `windows`: where a row's own window opens; `decoders`: the process's lookup when null.
    explicit FolderWindow(WindowSet* windows, QWidget* parent = nullptr,
                          const decoders::DecoderLookup* decoders = nullptr);
    ~FolderWindow() override;

    // Scans these files and folders, in place of what the window shows.
    void Open(std::vector<std::string> paths);
    void CancelScan();
    bool Scanning() const;

    // The selected rows as tab-separated text, with a header row of --csv's column names, in
    // the order the columns are shown; hidden columns are left out.
    QString SelectedRowsText() const;
    void CopySelection() const;
    // Writes the scan's CSV, as kelvara-report --csv -r writes it; false with a message.
    bool ExportCsv(const QString& path);
    // The current row's file in a window of its own, and its Header Details.
    void OpenCurrentFile();
    void OpenCurrentHeaderDetails();

    FolderModel* model() const { return model_; }
    FolderFilter* filter() const { return filter_; }
    QTableView* table() const { return table_; }
    QLineEdit* search() const { return search_; }
    QProgressBar* progress() const { return progress_; }
    QPushButton* cancelButton() const { return cancel_; }
    QLabel* summary() const { return summary_; }
    QAction* exportAction() const { return exportAction_; }
    QMenu* columnsMenu() const { return columnsMenu_; }

signals:
    void ScanFinished();
    void PlayableFinished();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void BuildMenus();
    void ChooseFolder();
    void ChooseExportFile();
    void UpdateSummary();
    void SaveSettings() const;
    void RestoreSettings();
    QString TitleName(const std::vector<std::string>& paths) const;

    WindowSet* windows_;
    const decoders::DecoderLookup& decoders_;
    FolderModel* model_ = nullptr;
    FolderFilter* filter_ = nullptr;
    QTableView* table_ = nullptr;
    QLineEdit* search_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QLabel* summary_ = nullptr;
    QAction* exportAction_ = nullptr;
    QMenu* columnsMenu_ = nullptr;
    std::unique_ptr<FolderScan> scan_;
    qint64 total_ = 0;
    qint64 done_ = 0;
    bool finished_ = false;
    bool cancelled_ = false;
    QString name_;  // for the title and the export's file name
};

}  // namespace kelvara::app
