#pragma once

#include <QProxyStyle>

// The style of the frame's toolbars where the application's is Fusion:
// Fusion, except that the shading lines along the edges of a toolbar in the
// top area are drawn as fills one pixel high, in the same colours, over the
// same pixels. The lines are translucent, and Qt blends a translucent line
// span by span, handing every few hundred pixels to its thread pool and
// waiting for them: a millisecond a toolbar in the window's first frame.
class CToolBarStyle : public QProxyStyle {
    Q_OBJECT
public:
    CToolBarStyle();

    // Whether the application's style is the one this style paints as.
    static bool SuitsApplication();

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;

private:
    // Whether the fills give exactly the pixels of the lines: Fusion, a
    // horizontal toolbar of a main window's top area, an aliased painter
    // whose device pixels are the widget's.
    bool FillsTheLines(const QStyleOption& option, const QPainter& painter,
                       const QWidget* widget) const;
};
