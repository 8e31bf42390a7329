/*
 * Turns dialog units into pixels: BaseUnitsOf measures a font, and MapDialogRect scales each
 * coordinate through MulDiv, a quarter of the average width or an eighth of the height per unit.
 */
#include "platform-qt/DialogUnits.h"

#include <QFontMetrics>

#include <cstdint>
#include <cstdlib>

namespace kelvara::platform::qt {

DialogBaseUnits BaseUnitsOf(const QFont& font) {
    const QFontMetrics metrics(font);
    return {metrics.averageCharWidth(), metrics.height()};
}

int MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0) {
        return 0;
    }
    const std::int64_t product = std::int64_t{number} * numerator;
    const std::int64_t half = std::llabs(denominator) / 2;
    const bool negative = (product < 0) != (denominator < 0);
    // Adding half the divisor before dividing rounds half away from zero: 7 * 6 / 4 = 10.5 becomes
    // (42 + 2) / 4 = 11, and -7 gives -11.
    const std::int64_t magnitude = (std::llabs(product) + half) / std::llabs(denominator);
    return static_cast<int>(negative ? -magnitude : magnitude);
}

QRect MapDialogRect(const QRect& units, DialogBaseUnits base) {
    return QRect(MulDiv(units.x(), base.x, 4), MulDiv(units.y(), base.y, 8), MulDiv(units.width(), base.x, 4),
                 MulDiv(units.height(), base.y, 8));
}

}  // namespace kelvara::platform::qt
