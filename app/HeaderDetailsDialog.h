#pragma once

#include <QDialog>
#include <QString>

#include "facts/FileFacts.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace kelvara::app {

// "Header Details": the facts and findings of the file the main dialog shows, in a read-only
// tree of name and value. A line copies with Ctrl+C or the tree's menu.
class HeaderDetailsDialog : public QDialog {
    Q_OBJECT

public:
    HeaderDetailsDialog(const facts::FileFacts& facts, QWidget* parent = nullptr);

    QTreeWidget* tree() const { return tree_; }
    // The current row as one line: its name, a tab and its value; empty without a current row.
    QString CurrentLine() const;
    void CopyCurrentLine() const;

private:
    void Fill(const facts::FileFacts& facts);

    QTreeWidget* tree_ = nullptr;
};

inline constexpr char kHeaderDetailsTitle[] = "Header Details";

}  // namespace kelvara::app
