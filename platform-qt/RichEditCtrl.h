#pragma once

#include <QTextCharFormat>
#include <QTextEdit>

class QAction;
class QMenu;

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>
#include <string>

#include "report/CharFormat.h"
#include "report/ReportSurface.h"

namespace kelvara::platform::qt {

// The rich-text control of the dialogs: multi-line, lines not wrapped, read-only to the user,
// who can still scroll, select and copy; programs write into it through the report surface.
// Text is single-byte, one character per byte, positions count characters from 0.
class RichEditCtrl : public QTextEdit, public ReportSurface {
    Q_OBJECT

public:
    explicit RichEditCtrl(std::uint32_t style, QWidget* parent = nullptr);
    ~RichEditCtrl() override;

    void GetSel(std::int32_t& start, std::int32_t& end) const override;
    void SetSel(std::int32_t start, std::int32_t end) override;
    void SetSelectionCharFormat(CharFormat& format) override;
    void ReplaceSel(const char* text) override;

    std::int32_t TextLength() const;
    std::string PlainText() const;
    // The character format shown at `position`: face, height, colour and effects, as the view
    // really holds them.
    CharFormat FormatAt(std::int32_t position) const;
    QTextCharFormat QtFormatAt(std::int32_t position) const;

    static QTextCharFormat ToQt(const CharFormat& format);

    // How the colours that programs write are shown: the view keeps each written colour and
    // shows what the map makes of it, now and for all text written later. Without a map a
    // colour is shown as written.
    using ColourMap = std::function<QColor(const QColor& written)>;
    void SetColourMap(ColourMap map);

    // An action of the owner's, shown in the mouse's menu after the control's own (Copy,
    // Select All), below a separator. The control does not take ownership.
    void AddContextAction(QAction* action);
    // The mouse's menu at `position` (in the viewport), for the caller to show and delete.
    QMenu* CreateContextMenu(const QPoint& position);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // New text takes the format set on the empty selection, else that of the first selected
    // character, else that of the character before the insertion point.
    QTextCharFormat InsertionFormat() const;
    // Changes made before control returns to the event loop form one batch: the document is
    // laid out once, when the batch ends, not at every change.
    void BeginBatch();
    void EndBatch();

    QColor Shown(const QColor& written) const { return colourMap_ ? colourMap_(written) : written; }

    ColourMap colourMap_;
    std::optional<QTextCharFormat> pendingFormat_;  // set on an empty selection, for the next insertion
    // The surface's selection. It follows the user's, but the surface moves it without moving
    // the widget's caret, which would lay the whole text out to scroll to it.
    QTextCursor cursor_;
    std::vector<QAction*> contextActions_;
    bool batching_ = false;
    bool replacedAll_ = false;
};

}  // namespace kelvara::platform::qt
