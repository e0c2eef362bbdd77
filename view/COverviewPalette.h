#pragma once

#include "raster/MapOverview.h"
#include "view/CToolWindow.h"

#include <QImage>
#include <QRect>
#include <QSize>

#include <optional>

class CLevelView;
class QTimer;

// A floating tool window that shows the whole level of a map view at the
// window's size, with the part of the map in view framed. A click or a drag
// in it scrolls the map there. It follows the view's document: an edit
// redraws only the pixels of the cells it changed, another level (New,
// Open) draws all of it again, and a scroll or zoom moves only the frame.
// Starts hidden; the user may resize it, never close it.
class COverviewPalette : public CToolWindow {
    Q_OBJECT
public:
    // Blank pixels around the picture.
    static constexpr int kMargin = 4;
    static constexpr int kInitialSide = 256 + 2 * kMargin;
    static constexpr int kMinimumSide = 32 + 2 * kMargin;
    // The frame around the part of the map in view.
    static constexpr QRgb kFrameColour = 0xffffd800;

    // view must outlive the palette.
    explicit COverviewPalette(CLevelView& view);
    ~COverviewPalette() override;

    // Where the picture lies in the client area: the level's shape made as
    // large as the area inside the margin holds, centred. Empty while no
    // level is open.
    QRect PictureRect() const;
    // The part of the map in view, in client coordinates, on the picture;
    // empty while no level is open.
    QRect VisibleFrame() const;
    // The picture as it will be painted next, brought up to date first.
    const QImage& Picture();

    // Scrolls the map so that the map point under a client point is at the
    // centre of the view, as far as the scroll bars allow; a point beside
    // the picture stands for the nearest one on it. Nothing while no level
    // is open.
    void ScrollMapTo(const QPoint& client);

    // What the palette drew: whole pictures so far, and the bounds of the
    // picture's pixels redrawn for changed cells since the last whole one
    // (empty if none).
    int WholeDrawings() const { return wholeDrawings; }
    QRect RedrawnPixels() const { return redrawnPixels; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    // The strips may have changed with the level: the averages are made anew.
    void OnLevelReplaced();
    // The tiles' averages, made from the strips on first use.
    MapOverview& Overview();
    void OnCellsChanged(const QRect& cells);
    void OnMarksChanged();
    // Draws the whole picture when it is stale or no longer fits.
    void UpdatePicture();
    MapOverview::Options DrawOptions() const;
    QSize LevelSize() const;

    CLevelView& levelView;
    std::optional<MapOverview> overview;
    QImage picture;
    // The picture no longer shows the level; the next paint draws it whole.
    bool stale = true;
    // The last picture showed marked cells.
    bool marksDrawn = false;
    bool placed = false;
    // Runs while a resize rests; the picture is drawn anew when it ends.
    QTimer* resizeRest = nullptr;
    int wholeDrawings = 0;
    QRect redrawnPixels;
};
