#include "platform-qt/RichEditCtrl.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QFontInfo>
#include <QPalette>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "platform-qt/DialogTemplate.h"

namespace kelvara::platform::qt {

namespace {

QColor FromColorRef(std::uint32_t colour) {
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

// Where a character keeps the colour it was written with, while it shows a mapped one.
constexpr int kWrittenColour = QTextFormat::UserProperty + 1;

std::uint32_t ToColorRef(const QColor& colour) {
    return Rgb(static_cast<std::uint8_t>(colour.red()), static_cast<std::uint8_t>(colour.green()),
               static_cast<std::uint8_t>(colour.blue()));
}

}  // namespace

RichEditCtrl::RichEditCtrl(std::uint32_t style, QWidget* parent) : QTextEdit(parent) {
    document()->setUndoRedoEnabled(false);
    setAcceptRichText(false);
    setTabChangesFocus(true);
    if ((style & kEsReadOnly) != 0) {
        setReadOnly(true);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        // Nothing is ever dropped into read-only text; a drag goes on to the window around it.
        setAcceptDrops(false);
        viewport()->setAcceptDrops(false);
    }
    if ((style & kEsMultiline) != 0 && (style & kEsAutoHScroll) != 0) {
        setLineWrapMode(QTextEdit::NoWrap);
    }
    setVerticalScrollBarPolicy((style & kWsVScroll) != 0 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy((style & kWsHScroll) != 0 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    if ((style & kWsBorder) == 0) {
        setFrameShape(QFrame::NoFrame);
    }
    // A rich-text control's default tab stops are every half inch.
    setTabStopDistance(logicalDpiX() / 2.0);
    // The text brings its own colours, made for a light page: keep the page light whatever the
    // desktop's theme, so that the report reads the same everywhere.
    QPalette page = palette();
    page.setColor(QPalette::Base, Qt::white);
    page.setColor(QPalette::Text, Qt::black);
    setPalette(page);

    cursor_ = QTextCursor(document());
    const auto followUser = [this] {
        if (!batching_) {
            cursor_ = textCursor();
            pendingFormat_.reset();
        }
    };
    connect(this, &QTextEdit::cursorPositionChanged, this, followUser);
    connect(this, &QTextEdit::selectionChanged, this, followUser);
}

RichEditCtrl::~RichEditCtrl() {
    if (batching_) {
        cursor_.endEditBlock();
    }
}

void RichEditCtrl::BeginBatch() {
    if (batching_) {
        return;
    }
    cursor_.beginEditBlock();
    batching_ = true;
    replacedAll_ = false;
    QMetaObject::invokeMethod(this, &RichEditCtrl::EndBatch, Qt::QueuedConnection);
}

void RichEditCtrl::EndBatch() {
    if (!batching_) {
        return;
    }
    cursor_.endEditBlock();
    if (replacedAll_) {
        // A new text is read from its start.
        horizontalScrollBar()->setValue(0);
        verticalScrollBar()->setValue(0);
    }
    batching_ = false;
}

void RichEditCtrl::GetSel(std::int32_t& start, std::int32_t& end) const {
    start = cursor_.selectionStart();
    end = cursor_.selectionEnd();
}

void RichEditCtrl::SetSel(std::int32_t start, std::int32_t end) {
    const std::int32_t length = TextLength();
    auto clamp = [length](std::int32_t position) { return position < 0 ? length : std::min(position, length); };
    // -1 as the end means the end of the text; a negative start leaves only an insertion point
    // at the end of the range.
    const std::int32_t to = clamp(end);
    const std::int32_t from = start < 0 ? to : clamp(start);
    BeginBatch();
    cursor_.setPosition(from);
    cursor_.setPosition(to, QTextCursor::KeepAnchor);
    pendingFormat_.reset();
}

void RichEditCtrl::SetSelectionCharFormat(CharFormat& format) {
    format.cbSize = kCharFormatSize;
    BeginBatch();
    QTextCharFormat change = ToQt(format);
    if (change.hasProperty(QTextFormat::ForegroundBrush)) {
        const QColor written = change.foreground().color();
        change.setProperty(kWrittenColour, written);
        change.setForeground(Shown(written));
    }
    if (!cursor_.hasSelection()) {
        QTextCharFormat next = InsertionFormat();
        next.merge(change);
        pendingFormat_ = next;
        return;
    }
    cursor_.mergeCharFormat(change);
}

void RichEditCtrl::ReplaceSel(const char* text) {
    BeginBatch();
    const QTextCharFormat format = InsertionFormat();
    const std::size_t count = text != nullptr ? std::strlen(text) : 0;
    const qsizetype room = std::numeric_limits<std::int32_t>::max() - 1 -
                           (TextLength() - (cursor_.selectionEnd() - cursor_.selectionStart()));
    const QString inserted = QString::fromLatin1(text, static_cast<qsizetype>(std::min<std::size_t>(count, room)));
    replacedAll_ = replacedAll_ || (cursor_.selectionStart() == 0 && cursor_.selectionEnd() == TextLength());
    if (inserted.isEmpty()) {
        cursor_.removeSelectedText();
    } else {
        cursor_.insertText(inserted, format);
    }
    pendingFormat_.reset();
}

std::int32_t RichEditCtrl::TextLength() const { return document()->characterCount() - 1; }

std::string RichEditCtrl::PlainText() const {
    // toPlainText() would turn non-breaking spaces into spaces; the raw text keeps every byte,
    // with paragraph separators for line breaks.
    QString text = document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    if (!text.isEmpty() && text.back() == QLatin1Char('\n') && text.size() > TextLength()) {
        text.chop(1);
    }
    return text.toLatin1().toStdString();
}

QTextCharFormat RichEditCtrl::QtFormatAt(std::int32_t position) const {
    const QTextBlock block = document()->findBlock(position);
    if (position == block.position() + block.length() - 1) {
        // A line break: its format is the one the next line starts with.
        return block.next().isValid() ? block.next().charFormat() : block.charFormat();
    }
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (position >= fragment.position() && position < fragment.position() + fragment.length()) {
            return fragment.charFormat();
        }
    }
    return block.charFormat();
}

CharFormat RichEditCtrl::FormatAt(std::int32_t position) const {
    const QTextCharFormat shown = QtFormatAt(position);
    CharFormat format;
    format.cbSize = kCharFormatSize;
    format.dwMask = kCfmSize | kCfmColor | kCfmFace | kCfmBold | kCfmItalic | kCfmUnderline;
    const QStringList families = shown.fontFamilies().toStringList();
    format.SetFaceName((families.isEmpty() ? shown.font().family() : families.front()).toStdString());
    format.yHeight = static_cast<std::int32_t>(std::lround(shown.font().pointSizeF() * 20.0));
    format.crTextColor = ToColorRef(shown.foreground().color());
    format.dwEffects = (shown.font().bold() ? kCfeBold : 0u) | (shown.fontItalic() ? kCfeItalic : 0u) |
                       (shown.fontUnderline() ? kCfeUnderline : 0u);
    return format;
}

QTextCharFormat RichEditCtrl::ToQt(const CharFormat& format) {
    QTextCharFormat change;
    if ((format.dwMask & kCfmFace) != 0) {
        change.setFontFamilies(QStringList{QString::fromLatin1(format.FaceName().data(),
                                                               static_cast<qsizetype>(format.FaceName().size()))});
    }
    if ((format.dwMask & kCfmSize) != 0 && format.yHeight > 0) {
        change.setFontPointSize(format.yHeight / 20.0);
    }
    if ((format.dwMask & kCfmColor) != 0) {
        change.setForeground(FromColorRef(format.crTextColor));
    }
    if ((format.dwMask & kCfmBold) != 0) {
        change.setFontWeight((format.dwEffects & kCfeBold) != 0 ? QFont::Bold : QFont::Normal);
    }
    if ((format.dwMask & kCfmItalic) != 0) {
        change.setFontItalic((format.dwEffects & kCfeItalic) != 0);
    }
    if ((format.dwMask & kCfmUnderline) != 0) {
        change.setFontUnderline((format.dwEffects & kCfeUnderline) != 0);
    }
    return change;
}

QTextCharFormat RichEditCtrl::InsertionFormat() const {
    if (pendingFormat_) {
        return *pendingFormat_;
    }
    if (cursor_.hasSelection()) {
        return QtFormatAt(cursor_.selectionStart());
    }
    if (cursor_.position() > 0) {
        return QtFormatAt(cursor_.position() - 1);
    }
    return QTextCharFormat();
}

void RichEditCtrl::SetColourMap(ColourMap map) {
    colourMap_ = std::move(map);
    // Every run of text written in a colour is shown again through the new map, in one edit
    // block, so that the document is laid out once. The runs are found first: recolouring merges
    // fragments under the iterator.
    struct Run {
        int start, end;
        QColor written;
    };
    std::vector<Run> runs;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QVariant written = fragment.charFormat().property(kWrittenColour);
            if (written.isValid()) runs.push_back({fragment.position(), fragment.position() + fragment.length(), written.value<QColor>()});
        }
    }
    QTextCursor recolour(document());
    recolour.beginEditBlock();
    for (const Run& run : runs) {
        QTextCharFormat change;
        change.setForeground(Shown(run.written));
        recolour.setPosition(run.start);
        recolour.setPosition(run.end, QTextCursor::KeepAnchor);
        recolour.mergeCharFormat(change);
    }
    recolour.endEditBlock();
    // A format waiting for the next insertion follows as well.
    if (pendingFormat_ && pendingFormat_->hasProperty(kWrittenColour)) {
        pendingFormat_->setForeground(Shown(pendingFormat_->property(kWrittenColour).value<QColor>()));
    }
}

void RichEditCtrl::contextMenuEvent(QContextMenuEvent* event) {
    // The keyboard's menu keys belong to the window's own menu; the mouse gets Copy and Select All.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        event->ignore();
        return;
    }
    QMenu* menu = CreateContextMenu(event->pos());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void RichEditCtrl::AddContextAction(QAction* action) { contextActions_.push_back(action); }

QMenu* RichEditCtrl::CreateContextMenu(const QPoint& position) {
    QMenu* menu = createStandardContextMenu(position);
    if (!contextActions_.empty()) {
        menu->addSeparator();
        for (QAction* action : contextActions_) menu->addAction(action);
    }
    return menu;
}

}  // namespace kelvara::platform::qt
