/*
 * Lists every stream of a set of scanned AVI files in a sortable, searchable table, and lets the
 * user open a file, see its header details, copy the selected rows or export the whole CSV. Open
 * resets the window and builds a FolderScan whose signals drive it: Counted sets the progress
 * range, RowsArrived and PlayableArrived feed the model, FilesDone moves the bar, and Finished
 * hides the progress and enables export. The table shows the model through FolderFilter, so every
 * row taken from the view is mapped back with mapToSource before the model is asked about it.
 * Dropped paths and the Open Folder dialog both end in Open, except a single dropped file, which
 * goes to WindowSet. Column layout and window size are saved on close and restored when the window
 * is built.
 */
#include "app/FolderWindow.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QSettings>
#include <QShortcut>
#include <QStatusBar>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <set>
#include <thread>

#include "app/FolderModel.h"
#include "app/FolderScan.h"
#include "app/HeaderDetailsDialog.h"
#include "app/PlaybackSection.h"
#include "app/ViewSettings.h"
#include "app/WindowSet.h"
#include "inspection/FileOutcome.h"
#include "platform/FileText.h"

namespace kelvara::app {

namespace {

// SaveSettings writes the header state and the window size under this group, and RestoreSettings
// reads them back from it.
constexpr char kSettingsGroup[] = "CollectionWindow";

// Widths that fit the usual values, until the user's own are remembered.
constexpr int kDefaultWidths[FolderModel::ColumnCount] = {230, 55, 55, 120, 190, 160, 90, 60, 105, 70, 100, 90, 200, 80};

// Each call builds a new QSettings on the same store, so every collection window shares one
// remembered layout.
QSettings Settings() { return QSettings(QStringLiteral("kelvara"), QStringLiteral("kelvara")); }

// A tab or a line break inside a cell would split it for a spreadsheet.
QString TsvCell(QString text) {
    // Each character becomes one space, so a cell keeps its length: "a\tb" turns into "a b".
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

// The local paths of a drag, as their own bytes (a name need not be UTF-8).
std::vector<std::string> LocalPaths(const QMimeData* data) {
    // Stays empty for a null or URL-less drag, which makes dragEnterEvent refuse it.
    std::vector<std::string> paths;
    if (data == nullptr || !data->hasUrls()) return paths;
    for (const QUrl& url : data->urls()) {
        // Links that are not local files are skipped without a word; if none is left, the drag is
        // refused.
        if (!url.isLocalFile()) continue;
        // The fully encoded path is plain ASCII with percent escapes, and decoding those escapes
        // gives back the name's raw bytes: "/a%E9.avi" yields the byte 0xE9, which no UTF-8
        // conversion could mangle.
        const QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
        if (!path.isEmpty()) paths.push_back(path.toStdString());
    }
    return paths;
}

}  // namespace

FolderWindow::FolderWindow(WindowSet* windows, QWidget* parent, const decoders::DecoderLookup* decoders)
    : QMainWindow(parent), windows_(windows), decoders_(decoders != nullptr ? *decoders : SharedDecoderLookup()) {
    // Closing deletes the window and with it scan_, after closeEvent has told the scan to stop.
    setAttribute(Qt::WA_DeleteOnClose);
    setAcceptDrops(true);
    setWindowTitle(tr("Kelvara"));

    model_ = new FolderModel(this);
    filter_ = new FolderFilter(this);
    // The view only ever sees the filter, so its indices are filter rows, not model rows.
    filter_->setSourceModel(model_);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    search_ = new QLineEdit(central);
    search_->setPlaceholderText(tr("Search file names, formats, compressions, companies and findings"));
    search_->setClearButtonEnabled(true);
    search_->setAccessibleName(tr("Search"));
    layout->addWidget(search_);

    table_ = new QTableView(central);
    table_->setModel(filter_);
    table_->setAccessibleName(tr("Streams"));
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSortingEnabled(true);
    table_->sortByColumn(-1, Qt::AscendingOrder);  // the scan's order until a header is clicked
    table_->setWordWrap(false);
    table_->setAlternatingRowColors(true);
    table_->verticalHeader()->hide();
    // Rows of one height: measuring each row would cost the interface time on every batch.
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Font height plus 6 pixels, the same for every row.
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
    table_->horizontalHeader()->setSectionsMovable(true);
    table_->horizontalHeader()->setHighlightSections(false);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    // These are only defaults: RestoreSettings runs later and replaces them with a saved header
    // state if there is one.
    for (int column = 0; column < FolderModel::ColumnCount; ++column) table_->setColumnWidth(column, kDefaultWidths[column]);
    // Lets eventFilter take a bare Return before the view handles it.
    table_->installEventFilter(this);
    table_->setFocus();  // the rows first, as a file manager's list view
    layout->addWidget(table_);
    setCentralWidget(central);

    summary_ = new QLabel(this);
    summary_->setAccessibleName(tr("Scan status"));
    progress_ = new QProgressBar(this);
    progress_->setAccessibleName(tr("Files scanned"));
    progress_->setMaximumWidth(240);
    progress_->setFormat(tr("%v of %m files"));
    // A 0..0 range shows a busy bar until Counted gives the real total.
    progress_->setRange(0, 0);
    cancel_ = new QPushButton(tr("Cancel"), this);
    cancel_->setAccessibleName(tr("Cancel the scan"));
    statusBar()->addWidget(summary_, 1);
    statusBar()->addPermanentWidget(progress_);
    statusBar()->addPermanentWidget(cancel_);
    statusBar()->setAccessibleName(tr("Status bar"));
    menuBar()->setAccessibleName(tr("Menu bar"));
    progress_->hide();
    cancel_->hide();

    setTabOrder(search_, table_);
    setTabOrder(table_, cancel_);

    // Each keystroke refilters and refreshes the count of matching rows.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        filter_->SetSearch(text);
        UpdateSummary();
    });
    connect(cancel_, &QPushButton::clicked, this, &FolderWindow::CancelScan);
    connect(table_, &QTableView::doubleClicked, this, [this] { OpenCurrentFile(); });
    // The summary follows the filter's inserted rows, so the matching count stays current while
    // batches arrive.
    connect(filter_, &QAbstractItemModel::rowsInserted, this, &FolderWindow::UpdateSummary);
    // Alt with either Return key, main or keypad, opens the header details.
    for (const QKeySequence& keys : {QKeySequence(Qt::ALT | Qt::Key_Return), QKeySequence(Qt::ALT | Qt::Key_Enter)}) {
        auto* details = new QShortcut(keys, this);
        connect(details, &QShortcut::activated, this, &FolderWindow::OpenCurrentHeaderDetails);
    }
    BuildMenus();
    // The default size comes first, so a remembered size from RestoreSettings wins.
    resize(1200, 600);
    RestoreSettings();
    UpdateSummary();
}

FolderWindow::~FolderWindow() = default;

void FolderWindow::BuildMenus() {
    QMenu* file = menuBar()->addMenu(tr("&File"));
    QAction* open = file->addAction(tr("Open &Folder\u2026"), this, &FolderWindow::ChooseFolder);
    open->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    exportAction_ = file->addAction(tr("&Export CSV\u2026"), this, &FolderWindow::ChooseExportFile);
    exportAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    // Stays off until Finished; Open turns it off again for each new scan.
    exportAction_->setEnabled(false);
    file->addSeparator();
    QAction* close = file->addAction(tr("&Close"), this, &QWidget::close);
    close->setShortcut(QKeySequence::Close);

    QMenu* edit = menuBar()->addMenu(tr("&Edit"));
    QAction* copy = edit->addAction(tr("&Copy"), this, &FolderWindow::CopySelection);
    copy->setShortcut(QKeySequence::Copy);
    QAction* all = edit->addAction(tr("Select &All"), table_, &QTableView::selectAll);
    all->setShortcut(QKeySequence::SelectAll);
    edit->addSeparator();
    QAction* find = edit->addAction(tr("&Find"), this, [this] {
        search_->setFocus(Qt::ShortcutFocusReason);
        search_->selectAll();
    });
    find->setShortcut(QKeySequence::Find);
    edit->addSeparator();
    edit->addAction(tr("&Open File\tReturn"), this, &FolderWindow::OpenCurrentFile);
    edit->addAction(tr("&Header Details\u2026\tAlt+Return"), this, &FolderWindow::OpenCurrentHeaderDetails);

    QMenu* view = menuBar()->addMenu(tr("&View"));
    columnsMenu_ = view->addMenu(tr("&Columns"));
    // The report windows' colours, chosen from here as well: one setting for every window.
    view->addAction(ViewSettings::Instance().NewHighContrastAction(view));
    // The actions are added in column order, so action number n is column n; the toggled handler
    // and aboutToShow both rely on this.
    for (int column = 0; column < FolderModel::ColumnCount; ++column) {
        QAction* shown = columnsMenu_->addAction(model_->headerData(column, Qt::Horizontal).toString());
        shown->setCheckable(true);
        shown->setChecked(true);
        connect(shown, &QAction::toggled, this, [this, column](bool on) {
            // One column always stays, or the table has nothing to show or to select.
            const auto* header = table_->horizontalHeader();
            // Visible columns are the header's count minus its hidden ones; unchecking the last
            // visible column re-checks it and leaves the table as it was.
            if (!on && header->count() - header->hiddenSectionCount() <= 1) {
                columnsMenu_->actions().at(column)->setChecked(true);
                return;
            }
            table_->setColumnHidden(column, !on);
        });
    }
    // A restored header may have hidden columns, so the checks are synced on each opening; the
    // blocker keeps this from running the toggled handler.
    connect(columnsMenu_, &QMenu::aboutToShow, this, [this] {
        for (int column = 0; column < FolderModel::ColumnCount; ++column) {
            QAction* action = columnsMenu_->actions().at(column);
            const QSignalBlocker quiet(action);
            action->setChecked(!table_->isColumnHidden(column));
        }
    });
    // Right-clicking the header pops up the same Columns menu.
    connect(table_->horizontalHeader(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { columnsMenu_->popup(table_->horizontalHeader()->mapToGlobal(at)); });
}

QString FolderWindow::TitleName(const std::vector<std::string>& paths) const {
    if (paths.empty()) return {};
    // A copy, so trimming trailing slashes leaves the caller's paths alone; size greater than 1
    // keeps "/" itself.
    std::string path = paths.front();
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    // Several files are named after the folder that holds the first of them.
    if (paths.size() > 1 && !QFileInfo(QFile::decodeName(QByteArray::fromStdString(path))).isDir()) {
        // For "/a/x.avi" and "/a/y.avi" this gives "/a"; for "/x.avi" it gives "/"; for bare
        // "x.avi" it gives ".".
        const std::size_t slash = path.find_last_of('/');
        path = slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
    }
    const std::size_t slash = path.find_last_of('/');
    // A path with no slash, or the root "/", is its own name; "/media/clips/" ends up as "clips".
    std::string name = slash == std::string::npos || path.size() == 1 ? path : path.substr(slash + 1);
    // "." stands for the current folder, whose name is encoded back to bytes so it goes through
    // the same conversion as a walked name.
    if (name == ".") {
        name = QFile::encodeName(QFileInfo(QDir::currentPath()).fileName()).toStdString();
    }
    return QString::fromStdString(platform::FileTextToUtf8(name));
}

void FolderWindow::Open(std::vector<std::string> paths) {
    // Destroying the old scan first cancels it, and its queued calls go with it, so none of its
    // rows reach the model cleared next.
    scan_.reset();
    model_->Clear();
    total_ = done_ = 0;
    finished_ = cancelled_ = false;
    exportAction_->setEnabled(false);
    name_ = TitleName(paths);
    setWindowTitle(name_.isEmpty() ? tr("Kelvara") : name_ + QStringLiteral(" \u2014 ") + tr("Kelvara"));
    progress_->setRange(0, 0);
    progress_->setValue(0);
    progress_->show();
    cancel_->show();
    cancel_->setEnabled(true);

    // The scan has no Qt parent; the unique_ptr alone owns it.
    scan_ = std::make_unique<FolderScan>(std::move(paths), decoders_);
    connect(scan_.get(), &FolderScan::Counted, this, [this](qint64 files) {
        total_ = files;
        // At least 1, so a scan of zero files stops showing the busy bar; for 0 files the range
        // becomes 0..1.
        progress_->setRange(0, static_cast<int>(std::max<qint64>(files, 1)));
        UpdateSummary();
    });
    // The scan emits on the interface thread, so Append runs within the emit and can move the
    // batch's rows out of the reference.
    connect(scan_.get(), &FolderScan::RowsArrived, model_, &FolderModel::Append);
    connect(scan_.get(), &FolderScan::FilesDone, this, [this](qint64 files) {
        done_ = files;
        progress_->setValue(static_cast<int>(files));
    });
    connect(scan_.get(), &FolderScan::Finished, this, [this](bool cancelled) {
        finished_ = true;
        cancelled_ = cancelled;
        progress_->hide();
        cancel_->hide();
        exportAction_->setEnabled(true);
        UpdateSummary();
        // Lets other objects react once every row is in or the scan has stopped.
        emit ScanFinished();
    });
    connect(scan_.get(), &FolderScan::PlayableArrived, model_, &FolderModel::SetPlayable);
    connect(scan_.get(), &FolderScan::PlayableFinished, this, &FolderWindow::PlayableFinished);
    // hardware_concurrency may return 0 when unknown; the lower bound of 2 covers that and
    // single-core machines.
    scan_->Start(std::max(2u, std::thread::hardware_concurrency()));
    // Shows "Scanning: 0 of 0 files" until Counted arrives.
    UpdateSummary();
}

void FolderWindow::CancelScan() {
    // Does nothing with no scan or after Finished; the Cancel button stays disabled until Finished
    // hides it.
    if (scan_ == nullptr || finished_) return;
    scan_->Cancel();
    cancel_->setEnabled(false);
}

bool FolderWindow::Scanning() const { return scan_ != nullptr && !finished_; }

void FolderWindow::UpdateSummary() {
    QString text;
    // rows counts the model and shown counts the filter; they differ only while a search hides
    // rows.
    const int rows = model_->rowCount();
    const int shown = filter_->rowCount();
    // Finished states count the files the model really holds; while scanning, done_ and total_
    // come from the signals instead.
    const auto files = static_cast<qlonglong>(model_->FileCount());
    if (scan_ == nullptr) {
        text = tr("Drop a folder or AVI files here, or choose File \u2192 Open Folder\u2026");
    } else if (!finished_) {
        text = tr("Scanning: %1 of %2 files").arg(done_).arg(total_);
    } else if (cancelled_) {
        // For example "Cancelled after 40 of 100 files, 95 rows".
        text = tr("Cancelled after %1 of %2 files, %3 rows").arg(files).arg(total_).arg(rows);
    } else if (files == 0) {
        text = tr("No AVI file found");
    } else {
        text = tr("%1 files, %2 rows").arg(files).arg(rows);
    }
    // With 120 rows of which 7 match: "120 files, 120 rows; 7 rows match the search" style text,
    // the note added after any state.
    if (shown != rows) text += QStringLiteral("; ") + tr("%1 rows match the search").arg(shown);
    summary_->setText(text);
}

QString FolderWindow::SelectedRowsText() const {
    const QHeaderView* header = table_->horizontalHeader();
    std::vector<int> columns;
    for (int visual = 0; visual < header->count(); ++visual) {
        // Visual positions are mapped to logical columns, so columns moved by dragging are copied
        // where they appear, and hidden ones are left out.
        const int column = header->logicalIndex(visual);
        if (!header->isSectionHidden(column)) columns.push_back(column);
    }
    QStringList names;
    for (const int column : columns) {
        // One column may give several CSV names; CsvTexts yields as many cells per row, so
        // headings and cells stay aligned.
        for (const std::string& name : FolderModel::CsvNames(column)) names << QString::fromStdString(name);
    }
    QString text = names.join(QLatin1Char('\t')) + QLatin1Char('\n');
    // In the order shown, which the sort and the search decide.
    std::set<int> rows;
    // selectedRows comes in selection order; the set sorts the rows by their place in the view.
    for (const QModelIndex& index : table_->selectionModel()->selectedRows()) rows.insert(index.row());
    for (const int row : rows) {
        // Filter row to model row, since the model is what knows the CSV texts.
        const int source = filter_->mapToSource(filter_->index(row, 0)).row();
        QStringList cells;
        for (const int column : columns) {
            for (const QString& cell : model_->CsvTexts(source, column)) cells << TsvCell(cell);
        }
        // Every line, the last one included, ends with a line break.
        text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return text;
}

void FolderWindow::CopySelection() const {
    // Without a selection the clipboard is left unchanged.
    if (!table_->selectionModel()->hasSelection()) return;
    QApplication::clipboard()->setText(SelectedRowsText());
}

bool FolderWindow::ExportCsv(const QString& path) {
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // export leaves an existing file untouched.
    QSaveFile file(path);
    const std::string csv = model_->Csv();
    // A short write counts as a failure, just as a failed open or commit does.
    if (!file.open(QIODevice::WriteOnly) || file.write(csv.data(), static_cast<qint64>(csv.size())) != static_cast<qint64>(csv.size()) ||
        !file.commit()) {
        QMessageBox::warning(this, tr("Export CSV"), tr("The CSV could not be written to %1:\n%2").arg(path, file.errorString()));
        return false;
    }
    // The message disappears after 5000 ms.
    statusBar()->showMessage(tr("Exported to %1").arg(path), 5000);
    return true;
}

void FolderWindow::ChooseExportFile() {
    // A window titled "clips" suggests "clips.csv" in the home folder; an untitled one suggests
    // "kelvara.csv".
    const QString suggested = QDir::home().filePath((name_.isEmpty() ? QStringLiteral("kelvara") : name_) + QStringLiteral(".csv"));
    const QString path = QFileDialog::getSaveFileName(this, tr("Export CSV"), suggested, tr("CSV files (*.csv)"));
    if (!path.isEmpty()) ExportCsv(path);
}

void FolderWindow::ChooseFolder() {
    const QString folder = QFileDialog::getExistingDirectory(this, tr("Open Folder"));
    // encodeName turns the dialog's text into file-name bytes, the same form LocalPaths delivers.
    if (!folder.isEmpty()) Open({QFile::encodeName(folder).toStdString()});
}

void FolderWindow::OpenCurrentFile() {
    const QModelIndex current = table_->currentIndex();
    if (!current.isValid()) return;
    // The stream rows and the file row of one file all lead to the same path.
    const std::string path = model_->FileOf(filter_->mapToSource(current).row()).path;
    // Without a WindowSet nothing opens.
    if (windows_ != nullptr) windows_->Open(path);
}

void FolderWindow::OpenCurrentHeaderDetails() {
    const QModelIndex current = table_->currentIndex();
    if (!current.isValid()) return;
    const std::string path = model_->FileOf(filter_->mapToSource(current).row()).path;
    // One file's headers again, which takes about as long as a key press: the facts of every
    // file are not kept for this.
    const inspection::FileOutcome outcome = inspection::InspectFile(path.c_str(), true);
    // When the headers cannot be read again, the outcome's message is shown in the status bar for
    // 5 seconds instead of a dialog.
    if (!outcome.facts) {
        statusBar()->showMessage(tr("No Header Details: %1").arg(QString::fromStdString(outcome.message)), 5000);
        return;
    }
    // Parented to the window and deleted on close; open() shows it window-modal, so this returns
    // at once.
    auto* details = new HeaderDetailsDialog(*outcome.facts, this, &decoders_);
    details->setAttribute(Qt::WA_DeleteOnClose);
    details->open();
}

bool FolderWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == table_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only a bare Return opens the file, while Alt+Return is left for the shortcut; returning
        // true keeps the view from handling the key as well.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier) {
            OpenCurrentFile();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void FolderWindow::dragEnterEvent(QDragEnterEvent* event) {
    // Accepted only if at least one local path can be taken from the drag.
    if (LocalPaths(event->mimeData()).empty()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void FolderWindow::dropEvent(QDropEvent* event) {
    std::vector<std::string> paths = LocalPaths(event->mimeData());
    if (paths.empty()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // One file opens its own window; a folder or several files are scanned here.
    if (paths.size() == 1 && !QFileInfo(QFile::decodeName(QByteArray::fromStdString(paths.front()))).isDir()) {
        if (windows_ != nullptr) windows_->Open(paths.front());
        return;
    }
    Open(std::move(paths));
}

void FolderWindow::closeEvent(QCloseEvent* event) {
    SaveSettings();
    // The worker is told to stop now; the window's end waits only for the files in its hands.
    if (scan_ != nullptr) scan_->Cancel();
    QMainWindow::closeEvent(event);
}

void FolderWindow::SaveSettings() const {
    QSettings settings = Settings();
    settings.beginGroup(QLatin1String(kSettingsGroup));
    // The header state holds the column order, widths, hidden columns and sort indicator; the sort
    // is why RestoreSettings resets it.
    settings.setValue(QStringLiteral("header"), table_->horizontalHeader()->saveState());
    settings.setValue(QStringLiteral("size"), size());
    settings.endGroup();
}

void FolderWindow::RestoreSettings() {
    QSettings settings = Settings();
    settings.beginGroup(QLatin1String(kSettingsGroup));
    const QByteArray header = settings.value(QStringLiteral("header")).toByteArray();
    if (!header.isEmpty()) {
        table_->horizontalHeader()->restoreState(header);
        // The remembered widths and columns, but the scan's order until a header is clicked.
        table_->sortByColumn(-1, Qt::AscendingOrder);
    }
    const QSize remembered = settings.value(QStringLiteral("size")).toSize();
    // With no saved size the value is invalid, and the 1200 by 600 default stays.
    if (remembered.isValid()) resize(remembered);
    settings.endGroup();
}

}  // namespace kelvara::app
