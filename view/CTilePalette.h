#pragma once

#include "view/CToolWindow.h"

#include <functional>

class TileStrip;

// A floating tool window showing a tile strip in rows of 16 with a pitch of
// 24 pixels; a click on a tile selects it. Its size follows the strip
// (FitToStrip), not the user.
class CTilePalette : public CToolWindow {
    Q_OBJECT
public:
    static constexpr int kColumns = 16;
    static constexpr int kPitch = 24;
    static constexpr int kMargin = 8;
    static constexpr int kClientWidth = kColumns * kPitch + kMargin;

    // strip must outlive the palette; the palette never owns it.
    CTilePalette(TileStrip* tileStrip, const QString& title);
    ~CTilePalette() override;

    // Selects tile 0, sizes the window to show every tile and repaints it.
    void FitToStrip();
    // Selects tile index as a click on it would; false, with the selection
    // as it was, when the strip holds no such tile.
    bool Select(int index);

    // The tile index of a client point, or -1 when the point is on a gap,
    // outside the grid or on an empty slot.
    int TileAt(int x, int y) const;

    // Top-left corner of tile index in the client area.
    static QPoint TilePosition(int index);

    TileStrip* const strip;
    int selected = 0;
    // The tooltip of tile index, shown while the pointer rests on it; none
    // when unset.
    std::function<QString(int)> tileName;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};
