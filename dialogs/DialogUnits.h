#pragma once

#include <QRect>
#include <QSize>

class QFont;

// Dialog templates measure in dialog units: a quarter of the dialog font's
// average character width across, an eighth of its height down.
struct DialogBaseUnits {
    int x = 0; // average character width in pixels
    int y = 0; // character height in pixels

    // The base units of a font: the average width of the 52 ASCII letters,
    // rounded, and the font's height (ascent plus descent).
    static DialogBaseUnits ForFont(const QFont& font);

    int ToPixelsX(int units) const;
    int ToPixelsY(int units) const;
    QRect ToPixels(const QRect& units) const;
    QSize ToPixels(const QSize& units) const;
};

// a * b / c rounded to the nearest integer, halves away from zero.
int MulDiv(int a, int b, int c);
