#pragma once

#include "dialogs/CNewLevelDlg.h"
#include "dialogs/CSlotTextDlg.h"
#include "level/CellBitmap.h"
#include "level/EditHistory.h"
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
        kCmdUndo = ResourceId::kCmdUndo,
        kCmdRedo = ResourceId::kCmdRedo,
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

    // How the level changed, for those who keep something of it.
    enum class LevelChange {
        Edited,   // cells or texts, by an edit, an undo or a redo
        Replaced, // New or Open installed another level
        Saved,    // written to its file
    };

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
    void OnViewGrid();
    // Shows a hidden or minimized palette, hides a shown one.
    void OnViewPalette(CTilePalette& palette);
    // Palette windows follow the map's focus: above all windows while the
    // map has the focus, in the normal order otherwise.
    void SetPalettesTopmost(bool topmost);

    // ---- Document and dialog commands ----
    // (implemented in CLevelViewDocument.cpp; undo and redo in
    // CLevelViewHistory.cpp)

    void OnFileNew();
    void OnFileOpen();
    void OnFileSave();
    void OnFileSaveAs();
    void OnValidate();
    void OnFileExport();
    void OnEditProperties();
    void OnEditStrings();
    void OnEditScripts();
    // Undo and redo of the edits: strokes, fills, elements and dialog changes.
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

    // The save question: asks whether to save a modified level and saves on
    // Yes. True when the level may be discarded; false on Cancel and when
    // the save failed or its dialog was cancelled.
    bool QueryCloseLevel();
    // Writes the level to path. False on failure; the level is unchanged
    // either way and shows nothing.
    bool SaveLevelFile(const QString& path);
    // Reads path, then the background tiles from the first tile map found
    // (TileMapCandidates), and only when both succeeded installs the level
    // (filePath, isOpen and isModified stay as they were). False leaves the
    // level and the strip untouched; the strip has shown its own message.
    bool LoadLevelFile(const QString& path);
    // Where the tile map of a level at levelPath ("" for New) is looked for:
    // "tilemap.bmp" in the current folder, beside the level, then the
    // installed sample in dataFolder.
    std::vector<std::string> TileMapCandidates(const QString& levelPath) const;
    // Loads the background strip from the first candidate that exists, or
    // from the first candidate when none does, so that its message names
    // the file the editor has always read. False as LoadFromFile.
    bool LoadBackgroundTiles(const QString& levelPath);
    // Checks the level and writes "valid.log" in the current folder; true
    // when the level passed. An unwritable log does not change the outcome.
    // The cells the report names stay outlined until the next edit.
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

    // The installation's data folder, where the sample tile map lies.
    std::string dataFolder;
    // The edits that can be undone and redone, and which state was saved.
    EditHistory history;
    // The cells the last failed validation named, outlined on the map; empty
    // when there are none.
    CellBitmap validationMarks;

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
    // The pointer moved onto another cell, or off the map (column and row
    // -1).
    void pointerCellChanged(int column, int row);
    // The level's content or its file changed.
    void levelChanged(CLevelView::LevelChange change);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // The view's command table: every command, its rule and its handler.
    std::vector<CCommandEntry> Commands();

    void OnLeftButtonDown(const QPoint& point, bool shift);
    void OnMouseMove(const QPoint& point);
    void OnLeftButtonUp();
    void OnRightButtonDown(const QPoint& point);
    // Sets one background cell of the stroke in progress and records it.
    void PaintStrokeCell(const Cell& cell, std::uint8_t tile);
    // Marks the level modified, drops the validation marks and repaints the
    // whole view.
    void LevelEdited();
    // Puts the stroke in progress into the history as one step, so that
    // whatever comes next (its release, a save, another step) follows it.
    void FinishStroke();
    // Adds an edit that has been made to the history.
    void RecordStep(EditStep step);
    // After a level dialog: a step when the texts differ from before.
    void TextsEdited(LevelTexts before);
    // After a successful Save or Save As: unmodified, and the saved state
    // of the history.
    void LevelSaved();
    // The history starts anew with the level just installed.
    void ResetHistory(bool presentIsSaved);
    // After an undo or redo: modified unless back at the saved state.
    void HistoryMoved();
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
    // The cells painted by the stroke in progress, and the unbounded cell of
    // its last pointer position, where the next line starts.
    std::optional<EditStep> stroke;
    Cell strokeEnd{0, 0};
    // The last pointer position over the view, in client coordinates; none
    // once it has left.
    std::optional<QPoint> pointer;
    std::optional<Cell> shownPointerCell;
    // Wheel turns not yet worth a whole pixel or zoom step.
    QPoint wheelRest;
    int zoomRest = 0;
    // Where the client is painted for devices that cannot be written
    // directly; kept between paints at the client's size.
    mutable QImage paintBuffer;
};
