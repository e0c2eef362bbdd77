#pragma once

#include "level/LevelData.h"
#include "raster/MapRaster.h"
#include "raster/TileRow.h"

#include <QEvent>
#include <QImage>
#include <QPoint>
#include <QString>

#include <functional>

class CLevelView;
class QRandomGenerator;
class QWidget;

namespace tiletest {

// Distinct, never black, white or magenta colours: background tiles have
// blue 200, foreground elements blue 100.
QRgb BackgroundColour(int index);
QRgb ElementColour(int index);

// A strip image of count solid tiles coloured by colourOf.
QImage MakeStripImage(int count, QRgb (*colourOf)(int));

// A strip image of count tiles of random opaque pixels.
QImage RandomStripImage(int count, QRandomGenerator& random);

// A scene of level at zoom (16 x zoom pixel cells) scrolled to scroll, with
// both tile rows scaled for it; nothing else set.
MapRaster::Scene ZoomedScene(const LevelData& level, const TileRow& background,
                             const TileRow& elements, int zoom, QPoint scroll = {});

// Gives the view a level of width x height cells, all background 0 and
// foreground 0, a background strip of backgroundTiles tiles and a
// foreground strip of 47 elements, both solid-coloured, and the given
// client size at the given zoom.
void OpenTestLevel(CLevelView& view, int width, int height, QSize clientSize, int zoom = 1,
                   int backgroundTiles = 64);

// Changes the view's level as a test's fixture, behind the history: a copy
// of the level is edited and installed (LevelDocument::Install), so the
// history starts anew and the copy's isModified tells whether the level
// counts as saved.
void EditLevel(CLevelView& view, const std::function<void(LevelData&)>& edit);

// The client area as the widget paints it.
QImage GrabClient(CLevelView& view);

// Names the first pixel where the images differ; empty when they agree.
QString FirstDifference(const QImage& actual, const QImage& expected);

// Sends one mouse event at a point in widget coordinates.
void SendMouse(QWidget* widget, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons,
               QPoint widgetPoint, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

} // namespace tiletest

// Fails the test at the first pixel where two images differ, naming it.
#define COMPARE_IMAGES(actual, expected)                                                           \
    do {                                                                                           \
        const QString difference = tiletest::FirstDifference(actual, expected);                    \
        QVERIFY2(difference.isEmpty(), qPrintable(difference));                                    \
    } while (false)
