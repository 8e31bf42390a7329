#pragma once

#include "platform-qt/Dialog.h"

namespace kelvara::app {

// The About box: product name, copyright, credit, home page and picture; OK closes it.
class AboutDialog : public platform::qt::Dialog {
    Q_OBJECT

public:
    explicit AboutDialog(QWidget* owner = nullptr);

protected:
    bool OnInitDialog() override;
    QString ControlText(const platform::qt::ControlTemplate& control) const override;
};

}  // namespace kelvara::app
