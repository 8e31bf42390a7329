#pragma once

#include <QDialog>
#include <QString>

#include <vector>

#include "facts/FileFacts.h"

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kelvara::decoders {
class DecoderLookup;
}

namespace kelvara::app {

class PlaybackSection;

// "Header Details": the facts and findings of the file the main dialog shows, in a read-only
// tree of name and value. A line copies with Ctrl+C or the tree's menu.
class HeaderDetailsDialog : public QDialog {
    Q_OBJECT

public:
    // `decoders`: where "Playback on this system" asks; the process's own lookup when null.
    HeaderDetailsDialog(const facts::FileFacts& facts, QWidget* parent = nullptr,
                        const decoders::DecoderLookup* decoders = nullptr);

    QTreeWidget* tree() const { return tree_; }
    PlaybackSection* playback() const { return playback_; }
    QPushButton* installButton() const { return installButton_; }
    QLabel* installStatus() const { return installStatus_; }
    // The current row as one line: its name, a tab and its value; empty without a current row.
    QString CurrentLine() const;
    void CopyCurrentLine() const;

private:
    void Fill(const facts::FileFacts& facts);

    QTreeWidget* tree_ = nullptr;
    std::vector<QTreeWidgetItem*> streamSections_;  // per record; null where it has none
    PlaybackSection* playback_ = nullptr;
    QPushButton* installButton_ = nullptr;
    QLabel* installStatus_ = nullptr;
};

inline constexpr char kHeaderDetailsTitle[] = QT_TRANSLATE_NOOP("kelvara::app::HeaderDetailsDialog", "Header Details");

}  // namespace kelvara::app
