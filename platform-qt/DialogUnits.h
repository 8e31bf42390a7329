#pragma once

#include <QFont>
#include <QRect>

namespace kelvara::platform::qt {

// A dialog's horizontal unit is a quarter of its font's average character width, the vertical
// unit an eighth of its height. Both are in the toolkit's device-independent pixels, so the
// screen's scale factor applies on top.
struct DialogBaseUnits {
    int x = 0;
    int y = 0;
};

DialogBaseUnits BaseUnitsOf(const QFont& font);

// number * numerator / denominator, rounded half away from zero, in 64 bits so nothing wraps.
int MulDiv(int number, int numerator, int denominator);

// A rectangle in dialog units (position and size) to pixels.
QRect MapDialogRect(const QRect& units, DialogBaseUnits base);

}  // namespace kelvara::platform::qt
