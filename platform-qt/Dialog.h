#pragma once

#include <QDialog>
#include <QFont>

#include <cstdint>
#include <map>

#include "platform-qt/DialogTemplate.h"
#include "platform-qt/DialogUnits.h"

class QPixmap;

namespace kelvara::platform::qt {

// The sans-serif face that stands in for the templates' 8-point "MS Sans Serif", which Linux
// does not have: at 8 points on a 96-DPI screen its average width is 6 and its height 13
// pixels, the base units the templates were laid out with.
inline constexpr char kDialogFontStandIn[] = "DejaVu Sans";

// System commands (the low four bits are the window system's own).
inline constexpr std::uint32_t kScMove = 0xF010;
inline constexpr std::uint32_t kScClose = 0xF060;

// A modal dialog built from a template: its controls at their template places, in tab order,
// the default button, the first tab stop focused, Enter for the default button, Escape and
// the close box for cancel.
// The context under which the templates' texts are translated.
inline constexpr char kTemplateTextContext[] = "Resources";

// A template's text in the user's language. The templates are written in Latin-1.
QString TemplateText(std::string_view text);

class Dialog : public QDialog {
    Q_OBJECT

public:
    // Resolves a picture control's bitmap name to its picture.
    using PictureLoader = QPixmap (*)(std::string_view name);

    Dialog(const DialogTemplate& dialogTemplate, QWidget* parent, PictureLoader pictures = nullptr);

    // Creates the controls and runs OnInitDialog, once; then runs the dialog modally and gives
    // kIdOk or kIdCancel.
    int DoModal();
    // The first half of DoModal: the window with its controls, initialised but not shown.
    bool Create();

    QWidget* GetDlgItem(int id) const;
    DialogBaseUnits BaseUnits() const { return baseUnits_; }

    void EndDialog(int result) { done(result); }

    void accept() override { OnOK(); }
    void reject() override { OnCancel(); }

protected:
    // Returns true to give the focus to the first tab stop.
    virtual bool OnInitDialog();
    virtual void OnOK() { EndDialog(kIdOk); }
    virtual void OnCancel() { EndDialog(kIdCancel); }
    // A button other than OK and Cancel was clicked.
    virtual void OnCommand(int /*id*/) {}
    // What the window system does with a system command that the dialog leaves alone.
    void DefaultSysCommand(std::uint32_t id);
    // A control's text as shown: the template's, in the user's language.
    virtual QString ControlText(const ControlTemplate& control) const;

private:
    QWidget* CreateControl(const ControlTemplate& control);

    const DialogTemplate& template_;
    PictureLoader pictures_;
    DialogBaseUnits baseUnits_;
    std::map<int, QWidget*> controls_;
    bool created_ = false;
};

QFont DialogFont(const DialogTemplate& dialogTemplate);

}  // namespace kelvara::platform::qt
