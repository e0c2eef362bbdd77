#pragma once

#include "dialogs/CNewLevelDlg.h"
#include "dialogs/CSlotTextDlg.h"
#include "level/FileOps.h"
#include "level/LevelData.h"
#include "services/CCommandTarget.h"
#include "services/ResourceIds.h"
#include "view/CTilePalette.h"
#include "view/ScrollInfo.h"
#include "view/TileStrip.h"

#include <QWidget>

#include <optional>
#include <vector>

class QScrollBar;

// The map view: shows the level's two layers from the two tile strips at a
// zoom of 1 to 4, with its own scroll bars in pixel steps and an optional
// grid, and edits the layers with the mouse. It owns the level, both strips
// and both palette windows for its whole life. Its commands are the first
// of the routing; stateChanged tells when their states may have changed.
class CLevelView : public QWidget, public CCommandTarget {
    Q_OBJECT
public:
    // Command ids of the view's own commands.
    enum Command {
        kCmdBackgroundPalette = ResourceId::kCmdBackgroundPalette,
        kCmdZoom1 = ResourceId::kCmdZoom1,
        kCmdZoom2 = ResourceId::kCmdZoom2,
        kCmdZoom3 = ResourceId::kCmdZoom3,
        kCmdZoom4 = ResourceId::kCmdZoom4,
        kCmdForegroundPalette = ResourceId::kCmdForegroundPalette,
        kCmdGrid = ResourceId::kCmdGrid,
    };
    // Scroll request codes, as the scroll bars send them.
    enum ScrollCode {
        kLineUp = 0,
        kLineDown = 1,
        kPageUp = 2,
        kPageDown = 3,
        kThumbPosition = 4,
        kThumbTrack = 5,
        kTop = 6,
        kBottom = 7,
        kEndScroll = 8,
    };
    // Width of the sunken edge around the client area.
    static constexpr int kEdge = 2;
    // A line step moves 16 pixels at every zoom.
    static constexpr int kLineStep = 16;

    struct Cell {
        int column;
        int row;
    };

    // Creates both palettes, loads the foreground strip from resource 131
    // and shows the fitted foreground palette; the background palette stays
    // hidden until a level is installed.
    explicit CLevelView(QWidget* parent = nullptr);
    ~CLevelView() override;

    // Recomputes both scroll ranges from the level and the client size,
    // shows or hides the bars (which changes the client size and so
    // recomputes again), and reads scrollX and scrollY back from the bars.
    void RefreshScrollBars();
    // Moves one bar as scroll request code asks (codes 0 to 8), then reads
    // its position back and repaints. Every action of the bars comes here.
    void ApplyScrollCode(Qt::Orientation bar, int code, int thumbPosition = 0);
    // The state of one bar as it stands.
    ScrollInfo ScrollState(Qt::Orientation bar) const;
    bool IsScrollBarShown(Qt::Orientation bar) const;

    // The client area: the widget inside the edge, less the shown bars.
    QRect ClientRect() const;
    // Sets the widget's size so that the client area gets the given size
    // with the bars as they are now shown.
    void ResizeClient(const QSize& size);

    // The cell under a client point; nothing when no cell is hit. Rounds
    // toward zero, so points up to one cell left of or above the map still
    // hit column or row 0.
    std::optional<Cell> CellFromPoint(int x, int y) const;

    // Paints the client area as the map view shows it, into any device;
    // (0, 0) of painter is the client area's top-left corner.
    void PaintClient(QPainter& painter, const QSize& clientSize) const;

    void SetZoom(int newZoom);
    void OnViewGrid();
    // Shows a hidden or minimized palette, hides a shown one.
    void OnViewPalette(CTilePalette& palette);
    // Palette windows follow the map's focus: above all windows while the
    // map has the focus, in the normal order otherwise.
    void SetPalettesTopmost(bool topmost);

    // ---- Document and dialog commands ----
    // (declared and implemented in CLevelViewDocument.cpp)

    void OnFileNew();
    void OnFileOpen();
    void OnFileSave();
    void OnFileSaveAs();
    void OnValidate();
    void OnFileExport();
    void OnEditProperties();
    void OnEditStrings();
    void OnEditScripts();

    // The save question: asks whether to save a modified level and saves on
    // Yes. True when the level may be discarded; false on Cancel and when
    // the save failed or its dialog was cancelled.
    bool QueryCloseLevel();
    // Writes the level to path. False on failure; the level is unchanged
    // either way and shows nothing.
    bool SaveLevelFile(const QString& path);
    // Reads path, then the background tiles from "tilemap.bmp" in the current
    // folder, and only when both succeeded installs the level (filePath,
    // isOpen and isModified stay as they were). False leaves the level and
    // the strip untouched; the strip has shown its own message.
    bool LoadLevelFile(const QString& path);
    // Checks the level and writes "valid.log" in the current folder; true
    // when the level passed. An unwritable log does not change the outcome.
    bool ValidateLevel();
    // ValidateLevel as Validate and Export run it: under the busy cursor,
    // and false when memory ran out.
    bool ValidateAsCommand();

    // The file calls that saving and export go through; tests put
    // failures in. Not owned.
    FileOps* fileOps = &FileOps::Default();

    // Before the dialogs, which edit its texts in place.
    LevelData level;
    // The parameters New uses; never shown.
    CNewLevelDlg newLevelDialog;
    // The dialogs over the level's strings and scripts; they keep the slot
    // shown last between runs.
    CSlotTextDlg stringsDialog{CSlotTextDlg::kStringsTemplate, level.strings};
    CSlotTextDlg scriptsDialog{CSlotTextDlg::kScriptsTemplate, level.scripts};

    // ---- end of document and dialog commands ----

    TileStrip backgroundStrip;
    TileStrip foregroundStrip;
    CTilePalette backgroundPalette;
    CTilePalette foregroundPalette;
    int cellWidth = 16;
    int cellHeight = 16;
    int zoom = 1;
    int scrollX = 0;
    int scrollY = 0;
    bool isDragging = false;
    bool showGrid = true;

signals:
    // The level or the display state changed: a level was created or
    // opened, edited or saved, the zoom or the grid changed, or a palette
    // was shown or hidden.
    void stateChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // The view's command table: every command, its rule and its handler.
    std::vector<CCommandEntry> Commands();

    void OnLeftButtonDown(const QPoint& point, bool shift);
    void OnMouseMove(const QPoint& point);
    void OnLeftButtonUp();
    void OnRightButtonDown(const QPoint& point);
    // Marks the level modified and repaints the whole view.
    void LevelEdited();

    QScrollBar* Bar(Qt::Orientation bar) const;
    ScrollInfo& Info(Qt::Orientation bar);
    void WriteScrollInfo(Qt::Orientation bar, const ScrollInfo& info);
    void LayoutScrollBars();
    void OnBarMoved(Qt::Orientation bar);
    void OnBarAction(Qt::Orientation bar, int action);
    QPoint ToClient(const QPointF& widgetPoint) const;

    QScrollBar* horizontalBar;
    QScrollBar* verticalBar;
    // The ranges and pages the bars were given; the positions live in the
    // bars themselves.
    ScrollInfo horizontalInfo;
    ScrollInfo verticalInfo;
    bool horizontalShown = false;
    bool verticalShown = false;
    // Where the client is painted for devices that cannot be written
    // directly; kept between paints at the client's size.
    mutable QImage paintBuffer;
};
