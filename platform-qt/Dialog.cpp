/*
 * Turns a dialog template into a Qt dialog. The constructor sets the window flags, title and font
 * from the template and derives base units from that font. Create runs once: it fixes the size,
 * builds each control mapped through those base units, records every non-static control by id, and
 * after OnInitDialog returns true gives focus to the first tab-stop control. DoModal runs Create
 * and then exec, window-modal; button clicks go to OnOK, OnCancel or OnCommand by id.
 */
#include "platform-qt/Dialog.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QWindow>

#include "platform-qt/RichEditCtrl.h"

namespace kelvara::platform::qt {

QFont DialogFont(const DialogTemplate& dialogTemplate) {
    // The face "MS Sans Serif" is swapped for kDialogFontStandIn; any other face is used as the
    // template names it, read as Latin-1.
    const QString face = dialogTemplate.fontFace == "MS Sans Serif"
                             ? QString::fromLatin1(kDialogFontStandIn)
                             : QString::fromLatin1(dialogTemplate.fontFace.data(),
                                                   static_cast<qsizetype>(dialogTemplate.fontFace.size()));
    QFont font(face, dialogTemplate.pointSize);
    // The hint lets Qt fall back to a sans-serif face when the named one is missing.
    font.setStyleHint(QFont::SansSerif);
    return font;
}

// Template text is Latin-1; its UTF-8 form is the translation key, and empty text skips the
// lookup.
QString TemplateText(std::string_view text) {
    const QString original = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    if (original.isEmpty()) return original;
    const QByteArray key = original.toUtf8();
    return QCoreApplication::translate(kTemplateTextContext, key.constData());
}

QString Dialog::ControlText(const ControlTemplate& control) const { return TemplateText(control.text); }

Dialog::Dialog(const DialogTemplate& dialogTemplate, QWidget* parent, PictureLoader pictures)
    : QDialog(parent), template_(dialogTemplate), pictures_(pictures) {
    // The ex-style bit makes a top-level window; with CustomizeWindowHint, only the hints added
    // here decide the buttons, so the close button comes only with the system-menu bit.
    Qt::WindowFlags flags = (template_.exStyle & kWsExAppWindow) != 0 ? Qt::Window : Qt::Dialog;
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if ((template_.style & kWsSysMenu) != 0) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    }
    setWindowFlags(flags);
    setWindowTitle(TemplateText(template_.caption));
    setFont(DialogFont(template_));
    setSizeGripEnabled(false);
    // Must follow setFont, since Create maps every rectangle through these units.
    baseUnits_ = BaseUnitsOf(font());
}

bool Dialog::Create() {
    // Later calls return without rebuilding, so the controls are made only once.
    if (created_) {
        return true;
    }
    created_ = true;
    // Without a thick frame the window cannot be resized; without the boxes, not minimised
    // or maximised either.
    setFixedSize(MapDialogRect(QRect(0, 0, template_.cx, template_.cy), baseUnits_).size());
    for (const ControlTemplate& control : template_.controls) {
        QWidget* widget = CreateControl(control);
        // Static-id controls go unrecorded, so GetDlgItem never finds them; among the other
        // controls, a repeated id keeps the later control.
        if (control.id != kIdStatic) {
            controls_[control.id] = widget;
        }
    }
    if (OnInitDialog()) {
        for (const ControlTemplate& control : template_.controls) {
            QWidget* widget = GetDlgItem(control.id);
            if (widget != nullptr && (control.style & kWsTabStop) != 0) {
                widget->setFocus(Qt::OtherFocusReason);
                break;
            }
        }
    }
    return true;
}

int Dialog::DoModal() {
    if (!Create()) {
        return -1;
    }
    // A modal dialog holds its owner, not every window of the program: one without an owner
    // leaves the program's other windows free.
    setWindowModality(Qt::WindowModal);
    return exec();
}

QWidget* Dialog::GetDlgItem(int id) const {
    const auto found = controls_.find(id);
    return found != controls_.end() ? found->second : nullptr;
}

bool Dialog::OnInitDialog() { return true; }

void Dialog::DefaultSysCommand(std::uint32_t id) {
    switch (id & 0xFFF0) {
        case kScClose:
            OnCancel();
            break;
        case kScMove:
            if (windowHandle() != nullptr) {
                // A move can only start once the dialog has a native window.
                windowHandle()->startSystemMove();
            }
            break;
        default:
            break;
    }
}

QWidget* Dialog::CreateControl(const ControlTemplate& control) {
    const QString text = ControlText(control);
    const QRect place = MapDialogRect(QRect(control.x, control.y, control.cx, control.cy), baseUnits_);
    QWidget* widget = nullptr;
    switch (control.controlClass) {
        case ControlClass::Button: {
            auto* button = new QPushButton(text, this);
            button->setDefault((control.style & kBsDefPushButton) != 0);
            const int id = control.id;
            // The id is captured by value, so each button keeps its own.
            connect(button, &QPushButton::clicked, this, [this, id] {
                if (id == kIdOk) {
                    OnOK();
                } else if (id == kIdCancel) {
                    OnCancel();
                } else {
                    OnCommand(id);
                }
            });
            widget = button;
            break;
        }
        case ControlClass::Static: {
            auto* label = new QLabel(this);
            if ((control.style & kSsTypeMask) == kSsBitmap) {
                // A picture keeps its own size, whatever its place says.
                const QPixmap picture = pictures_ != nullptr ? pictures_(control.text) : QPixmap();
                label->setPixmap(picture);
                label->setGeometry(QRect(place.topLeft(), picture.deviceIndependentSize().toSize()));
                widget = label;
                break;
            }
            if ((control.style & kSsNoPrefix) != 0) {
                label->setTextFormat(Qt::PlainText);
                label->setText(text);
            } else {
                // "&&" is a literal ampersand; a single "&" marks an access key, which a static
                // text has no use for here.
                label->setTextFormat(Qt::PlainText);
                QString shown = text;
                // "Tom && Jerry &Save" becomes "Tom \x01 Jerry &Save", then "Tom \x01 Jerry Save",
                // then "Tom & Jerry Save" at the next line.
                shown.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(QLatin1Char('&'));
                label->setText(shown.replace(QLatin1Char('\x01'), QLatin1Char('&')));
            }
            widget = label;
            break;
        }
        case ControlClass::RichEdit:
            widget = new RichEditCtrl(control.style, this);
            break;
    }
    // Bitmap statics were already placed at their picture's size.
    if (control.controlClass != ControlClass::Static || (control.style & kSsTypeMask) != kSsBitmap) {
        widget->setGeometry(place);
    }
    widget->setFocusPolicy((control.style & kWsTabStop) != 0 ? Qt::StrongFocus : Qt::NoFocus);
    widget->setVisible((control.style & kWsVisible) != 0);
    return widget;
}

}  // namespace kelvara::platform::qt
