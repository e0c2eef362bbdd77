#pragma once

#include "dialogs/CNewLevelDlg.h"
#include "dialogs/CSlotTextDlg.h"
#include "document/LevelDocument.h"
#include "level/LevelData.h"
#include "services/CCommandTarget.h"
#include "services/ResourceIds.h"
#include "tools/PasteTool.h"
#include "tools/Tool.h"
#include "tools/ToolContext.h"
#include "tools/ToolTable.h"
#include "view/CTilePalette.h"
#include "view/ScrollInfo.h"
#include "view/TileStrip.h"

#include <QWidget>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CellOverlay;
class QKeyEvent;
class QMouseEvent;
class QScrollBar;
class QTimer;
namespace MapRaster {
struct Scene;
}

// The map view: shows its document's level from the two tile strips at a
// zoom of 1 to 4, with its own scroll bars in pixel steps and an optional
// grid, and hands the mouse to the active tool, which edits the document.
// It owns its document, both strips and both palette windows for its whole
// life, and keeps only display state of its own (zoom, scroll, grid, drag).
// Its commands are the first of the routing; the document's signals,
// stateChanged and draggingChanged tell when their states may have changed.
//
// The sources, each building only on those after it: CLevelView.cpp (the
// view made, its commands, grid and palettes), CLevelViewDocument.cpp (the
// document and dialog commands), CLevelViewInput.cpp (the pointer to the
// tools, the focus), CLevelViewNavigation.cpp (zoom, wheel, keys),
// CLevelViewPaint.cpp (painting), CLevelViewTools.cpp (the tools' keys,
// the layer views, the tools' drawing), CLevelViewClipboard.cpp (the
// selection's commands), CLevelViewToolState.cpp (the tool at work and the
// tools' state) and CLevelViewGeometry.cpp (client area, scroll bars, cells
// under points).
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
        kCmdUndo = ResourceId::kCmdUndo,
        kCmdRedo = ResourceId::kCmdRedo,
        kCmdCopy = ResourceId::kCmdCopy,
        kCmdCut = ResourceId::kCmdCut,
        kCmdPaste = ResourceId::kCmdPaste,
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
    // How long ShowCell flashes its cell.
    static constexpr int kFlashMs = 1200;

    struct Cell {
        int column;
        int row;
        bool operator==(const Cell&) const = default;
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
    // The same arithmetic without the map's bounds: the column and row a
    // point would have, also far off the map.
    Cell UnboundedCellFromPoint(int x, int y) const;
    // The cell under the pointer while it is over the client area, as the
    // status bar shows it.
    std::optional<Cell> PointerCell() const;
    // Reads where the pointer is now, after a menu or another window had
    // it, and tells the status bar its cell.
    void RefreshPointer();

    // Paints the client area as the map view shows it, into any device;
    // (0, 0) of painter is the client area's top-left corner.
    void PaintClient(QPainter& painter, const QSize& clientSize) const;

    void SetZoom(int newZoom);
    // Zooms one step in (steps > 0) or out, within 1 to 4, keeping the map
    // pixel under the client point where it is as far as the bars allow.
    void ZoomAround(const QPoint& client, int steps);
    // Moves one bar by pixels, as far as it accepts.
    void ScrollBy(Qt::Orientation bar, int pixels);
    // Scrolls so that the map pixel (at the present zoom) is at the centre
    // of the client area, as far as the bars allow.
    void CentreOn(qint64 mapX, qint64 mapY);
    void OnViewGrid();
    // Shows a hidden or minimized palette, hides a shown one.
    void OnViewPalette(CTilePalette& palette);
    // Palette windows follow the map's focus: above all windows while the
    // map has the focus, in the normal order otherwise.
    void SetPalettesTopmost(bool topmost);

    // ---- Document and dialog commands ----
    // (implemented in CLevelViewDocument.cpp). They ask the user what the
    // command needs, call the document and show its outcome.

    void OnFileNew();
    void OnFileOpen();
    void OnFileSave();
    void OnFileSaveAs();
    void OnValidate();
    void OnFileExport();
    void OnEditProperties();
    void OnEditStrings();
    void OnEditScripts();
    // Undo and redo of the edits: strokes, fills, elements and dialog
    // changes; nothing during a drag.
    void OnEditUndo();
    void OnEditRedo();
    // Opens path as Open does once its dialog has chosen it: the level, its
    // tile map, the palette and the history; message 61208 on failure.
    void OpenLevelFile(const QString& path);
    // Installs a level that was kept for recovery as Open installs a file's,
    // but modified and with path as its file ("" for none): the tile map is
    // looked for beside path. False, with the strip's message shown, when
    // no tile map can be read; nothing changes then.
    bool InstallRecoveredLevel(LevelData recovered, const std::string& path);
    // Scrolls so that the cell is in view (centred where the bars allow)
    // and flashes it for a moment.
    void ShowCell(int column, int row);
    // The cell flashing now, if any.
    std::optional<Cell> FlashingCell() const { return flashCell; }
    // Edit Scripts opened on slot (0..14) with its line (from 1) selected.
    void OnEditScriptsAt(int slot, int line);

    // The save question: asks whether to save a modified level and saves on
    // Yes. True when the level may be discarded; false on Cancel and when
    // the save failed or its dialog was cancelled.
    bool QueryCloseLevel();
    // Saves the level to path as its file (LevelDocument::Save). False on
    // failure, with nothing changed; shows nothing.
    bool SaveLevelFile(const QString& path);
    // Reads path and the background tiles from the first tile map found
    // (TileMapCandidates), and only when both succeeded installs the level
    // (LevelDocument::Load). False leaves the level and the strip
    // untouched; the strip has shown its own message.
    bool LoadLevelFile(const QString& path);
    // Loads the background strip from the first of the document's tile map
    // candidates for levelPath that exists, or from the first when none
    // does, so that its message names the file the editor has always read.
    // False as LoadFromFile.
    bool LoadBackgroundTiles(const QString& levelPath);
    // Checks the level and writes "valid.log" in the current folder, under
    // the busy cursor (LevelDocument::Validate); true when the level passed.
    bool ValidateLevel();

    // ---- The document, the tools and the display state ----

    // The level this view shows and edits.
    LevelDocument& Document() { return document; }
    const LevelDocument& Document() const { return document; }

    // The active tool, which every press, move and release of the client
    // area goes to; Paint unless another was chosen.
    ToolId ActiveTool() const { return activeToolId; }
    // Makes id the active tool: a drag of the old one ends first. Emits
    // toolChanged.
    void SelectTool(ToolId id);
    // What the tools show beyond the level: selection, floating block,
    // preview, messages.
    ToolState& Tools();
    const ToolState& Tools() const;
    // What the message pane shows over the map for the tool at work: the
    // hint of any tool but Paint, "" for Paint.
    QString ToolHint() const;

    // ---- Selection and clipboard ----
    // (implemented in CLevelViewClipboard.cpp).

    // Both layers of the selected cells onto the system clipboard, as the
    // cell type and, up to a million cells, as text. Nothing without a
    // selection.
    void OnEditCopy();
    // Copies, then erases the selected cells as one step.
    void OnEditCut();
    // The clipboard's cell block floats over the map until a left click
    // places it; text that is no cell block pastes nothing and the message
    // pane says why.
    void OnEditPaste();
    // Erases the selected cells (background 0, no element), keeping the
    // selection.
    void OnEditDelete();
    // Selects every cell of the level.
    void OnSelectAll();
    // Ends what Escape ends: a floating paste, a gesture, else the selection.
    void OnEscape();

    // ---- Layer views: display only, never the level ----
    bool ElementsShown() const { return elementsShown; }
    void SetElementsShown(bool shown);
    bool BackgroundDimmed() const { return backgroundDimmed; }
    void SetBackgroundDimmed(bool dimmed);
    // What the active tool says of itself for the status bar; "" for
    // nothing (Paint says nothing).
    QString ToolStatusText() const;

    // The parameters New uses; never shown.
    CNewLevelDlg& NewLevelDialog() { return newLevelDialog; }
    TileStrip& BackgroundStrip() { return backgroundStrip; }
    TileStrip& ForegroundStrip() { return foregroundStrip; }
    const TileStrip& BackgroundStrip() const { return backgroundStrip; }
    const TileStrip& ForegroundStrip() const { return foregroundStrip; }
    CTilePalette& BackgroundPalette() { return backgroundPalette; }
    CTilePalette& ForegroundPalette() { return foregroundPalette; }
    const CTilePalette& BackgroundPalette() const { return backgroundPalette; }
    const CTilePalette& ForegroundPalette() const { return foregroundPalette; }

    int CellWidth() const { return cellWidth; }
    int CellHeight() const { return cellHeight; }
    int Zoom() const { return zoom; }
    int ScrollX() const { return scrollX; }
    int ScrollY() const { return scrollY; }
    bool ShowGrid() const { return showGrid; }
    void SetShowGrid(bool shown);
    // A left-button drag is in progress and the view holds the pointer.
    bool IsDragging() const { return toolContext.IsDragging(); }

signals:
    // The display state changed: the zoom or the grid, or a palette was
    // shown or hidden. What changes in the level the document tells.
    void stateChanged();
    // A drag started or ended.
    void draggingChanged(bool dragging);
    // Another tool became the active one, the active tool's status text
    // changed, or a paste started or ended floating: ToolHint may say
    // something else.
    void toolChanged();
    // The pointer moved onto another cell, or off the map (column and row
    // -1).
    void pointerCellChanged(int column, int row);
    // The part of the map in view may have moved or changed its size: a
    // scroll, a zoom, a resize, another level.
    void visibleAreaChanged();
    // The palettes went above all windows (the map got the focus) or back
    // into the normal order; other tool windows of the map follow.
    void palettesTopmostChanged(bool topmost);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // The view's command table: every command, its rule and its handler.
    std::vector<CCommandEntry> Commands();

    // The pointer at a client point as the tools get it.
    ToolEvent ToolEventAt(const QPoint& point, const QMouseEvent& event) const;
    // The tool the pointer goes to: the paste while a block floats, else
    // the active tool.
    Tool& InputTool();
    // The keys of the tools and the layer views; true when key was one.
    bool ToolKey(QKeyEvent& event);
    // Shift pressed or let go during a drag: the tool sees the pointer
    // again with the keys as they are now, so a preview follows them.
    void ModifiersChanged(Qt::KeyboardModifiers modifiers);
    // The selection, floating block and preview as the raster draws them.
    void AddToolDrawing(MapRaster::Scene& scene, std::unique_ptr<CellOverlay>& overlay) const;
    // The cell a paste starts floating at: under the pointer, else the
    // top-left visible cell.
    Cell PasteCell() const;
    // Follows the document: repaints what it changed.
    void ConnectDocument();
    // Shows the first-time background palette directly below the
    // foreground palette, both inside the screen's available area.
    void ShowBackgroundPaletteFirstTime();
    // Tells the status bar the cell under the last pointer position.
    void UpdatePointerCell();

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
    LevelDocument document;
    // The parameters New uses; never shown.
    CNewLevelDlg newLevelDialog;
    // What the dialogs over the level's strings and scripts edit while they
    // run; the document gets them when they close. The dialogs keep the
    // slot shown last between runs.
    std::array<std::string, LevelData::kStringCount> stringSlots;
    std::array<std::string, LevelData::kScriptCount> scriptSlots;
    CSlotTextDlg stringsDialog{CSlotTextDlg::kStringsTemplate, stringSlots};
    CSlotTextDlg scriptsDialog{CSlotTextDlg::kScriptsTemplate, scriptSlots};

    TileStrip backgroundStrip;
    TileStrip foregroundStrip;
    CTilePalette backgroundPalette;
    CTilePalette foregroundPalette;
    int cellWidth = 16;
    int cellHeight = 16;
    int zoom = 1;
    int scrollX = 0;
    int scrollY = 0;
    bool showGrid = true;

    // What the tools get of the view: the document, the palettes'
    // selections, and the drag state (isDragging).
    ToolContext toolContext{document};
    std::unique_ptr<Tool> activeTool;
    ToolId activeToolId = ToolId::Paint;
    PasteTool pasteTool{toolContext};
    bool elementsShown = true;
    bool backgroundDimmed = false;
    // The last pointer position over the view, in client coordinates; none
    // once it has left.
    std::optional<QPoint> pointer;
    std::optional<Cell> shownPointerCell;
    // Wheel turns not yet worth a whole pixel or zoom step.
    QPoint wheelRest;
    int zoomRest = 0;
    // The cell ShowCell flashes, until flashTimer ends it.
    std::optional<Cell> flashCell;
    QTimer* flashTimer = nullptr;
    // Where the client is painted for devices that cannot be written
    // directly; kept between paints at the client's size.
    mutable QImage paintBuffer;
};
