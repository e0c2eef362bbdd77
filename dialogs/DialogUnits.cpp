/*
 * Turns dialog units into pixels by scaling them with base units measured from a font.
 */
#include "dialogs/DialogUnits.h"

#include <QFont>
#include <QFontMetrics>

#include <cmath>

int MulDiv(int a, int b, int c) {
    if (c == 0)
        return -1;
    // Exact in a double for every int product; llround rounds halves away from zero.
    return static_cast<int>(std::llround(static_cast<double>(a) * b / c));
}

DialogBaseUnits DialogBaseUnits::ForFont(const QFont& font) {
    const QFontMetrics metrics(font);
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Adding one before halving rounds the average up at a half: letters 390 pixels wide in all
    // give 15, then 16 / 2 = 8.
    return {(letters / 26 + 1) / 2, metrics.height()};
}

int DialogBaseUnits::ToPixelsX(int units) const {
    return MulDiv(units, x, 4);
}

int DialogBaseUnits::ToPixelsY(int units) const {
    return MulDiv(units, y, 8);
}

// Position and size are rounded separately: with a base x of 7, left 3 and width 3 give 5 + 5 =
// 10, while 6 units at once give 11.
QRect DialogBaseUnits::ToPixels(const QRect& units) const {
    return QRect(ToPixelsX(units.x()), ToPixelsY(units.y()), ToPixelsX(units.width()),
                 ToPixelsY(units.height()));
}

QSize DialogBaseUnits::ToPixels(const QSize& units) const {
    return QSize(ToPixelsX(units.width()), ToPixelsY(units.height()));
}
