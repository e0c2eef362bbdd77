#include "view/CLevelView.h"

#include "check/ElementNames.h"
#include "level/TileMapSearch.h"
#include "services/LongWork.h"
#include "view/PalettePlacement.h"

#include <QCoreApplication>
#include <QFile>
#include <QScrollBar>

#include <algorithm>
#include <cstdint>
#include <functional>

namespace {

QString ElementTooltip(int element) {
    return QString::fromStdString(ForegroundElementName(std::uint8_t(element)));
}

QString TileTooltip(int tile) {
    const std::string kind = BackgroundKindName(std::uint8_t(tile));
    if (kind.empty())
        return QStringLiteral("Tile %1: no kind (invalid on the map)").arg(tile);
    return QStringLiteral("Tile %1: %2").arg(tile).arg(QString::fromStdString(kind));
}

} // namespace

CLevelView::CLevelView(QWidget* parent)
    : QWidget(parent), horizontalBar(new QScrollBar(Qt::Horizontal, this)),
      verticalBar(new QScrollBar(Qt::Vertical, this)),
      backgroundPalette(&backgroundStrip, QStringLiteral("Background Tile Palette")),
      foregroundPalette(&foregroundStrip, QStringLiteral("Foreground Tile Palette")) {
    document.SetDataFolder(TileMapSearch::DataFolderOf(
        QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString(),
        TESSEL_DATA_FROM_PROGRAMS));
    // The document's long work runs under the busy cursor.
    document.SetLongWork([](const std::function<void()>& work) { return LongWork::Run(work); });
    ConnectDocument();
    toolContext.SetSelections([this] { return std::uint8_t(backgroundPalette.selected); },
                              [this] { return std::uint8_t(foregroundPalette.selected); });
    // Qt keeps the mouse grabbed for this widget while a button is held,
    // which is the capture a drag needs.
    toolContext.SetDragObserver([this](bool dragging) { emit draggingChanged(dragging); });
    Tools().SetPickers([this](std::uint8_t tile) { return backgroundPalette.Select(tile); },
                       [this](std::uint8_t element) { return foregroundPalette.Select(element); });
    connect(&Tools(), &ToolState::drawingChanged, this, [this] { update(); });
    toolContext.SetStatusObserver([this] { emit toolChanged(); });

    // The paint routine covers every pixel itself, so nothing is erased
    // first and repaints do not flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::ArrowCursor);
    // Moves without a button tell the status bar the cell under the pointer.
    setMouseTracking(true);

    for (QScrollBar* bar : {horizontalBar, verticalBar}) {
        bar->setFocusPolicy(Qt::NoFocus);
        bar->setSingleStep(kLineStep);
        bar->setTracking(true);
        bar->setRange(0, 0);
        bar->hide();
        const Qt::Orientation orientation = bar->orientation();
        connect(bar, &QScrollBar::valueChanged, this,
                [this, orientation](int) { OnBarMoved(orientation); });
        connect(bar, &QScrollBar::actionTriggered, this,
                [this, orientation](int action) { OnBarAction(orientation, action); });
    }
    for (CTilePalette* palette : {&backgroundPalette, &foregroundPalette})
        connect(palette, &CTilePalette::visibilityChanged, this, &CLevelView::stateChanged);
    SetCommands(Commands());

    foregroundPalette.tileName = ElementTooltip;
    backgroundPalette.tileName = TileTooltip;

    foregroundStrip.LoadFromResource(TileStrip::kElementsResource, this);
    foregroundPalette.FitToStrip();
    // The screen's top-left corner, as far as panels leave it free.
    foregroundPalette.move(PalettePlacement::KeepInside(
        foregroundPalette.frameGeometry(), PalettePlacement::AvailableArea(foregroundPalette)));
    foregroundPalette.show();
    SelectTool(ToolId::Paint);
    RefreshScrollBars();
}

CLevelView::~CLevelView() {
    // The tool may still hold a drag; it ends with nobody to tell.
    disconnect(&document, nullptr, this, nullptr);
    activeTool.reset();
}

void CLevelView::ConnectDocument() {
    // Every change of the level is repainted whole: the paint covers every
    // visible cell anyway, and the marks' frames reach past their cells.
    connect(&document, &LevelDocument::cellsChanged, this, [this] { update(); });
    connect(&document, &LevelDocument::marksChanged, this, [this] { update(); });
    connect(&document, &LevelDocument::levelReplaced, this, [this] {
        // New and Open drop the selection and a paste floating over the map.
        pasteTool.Cancel(ToolEvent{});
        Tools().SetSelection(std::nullopt);
        RefreshScrollBars();
        update();
        emit toolChanged();
    });
}

std::vector<CCommandEntry> CLevelView::Commands() {
    using namespace ResourceId;
    const auto levelOpen = [this] { return document.IsOpen(); };
    const auto whileOpen = CCommandEntry::EnabledWhile(levelOpen);
    const auto zoomRule = [&](int n) {
        return CCommandEntry::Checked([this, n] { return zoom == n; }, levelOpen);
    };
    return {
        {kCmdNew, CCommandEntry::Always(), [this] { OnFileNew(); }},
        {kCmdOpen, CCommandEntry::Always(), [this] { OnFileOpen(); }},
        {kCmdSave, whileOpen, [this] { OnFileSave(); }},
        {kCmdSaveAs, whileOpen, [this] { OnFileSaveAs(); }},
        {kCmdValidate, whileOpen, [this] { OnValidate(); }},
        {kCmdExport, whileOpen, [this] { OnFileExport(); }},
        {kCmdProperties, whileOpen, [this] { OnEditProperties(); }},
        {kCmdStrings, whileOpen, [this] { OnEditStrings(); }},
        {kCmdScripts, whileOpen, [this] { OnEditScripts(); }},
        // Not in the middle of a stroke: its cells are not a step yet.
        {kCmdUndo,
         CCommandEntry::EnabledWhile([this] { return document.CanUndo() && !IsDragging(); }),
         [this] { OnEditUndo(); }},
        {kCmdRedo,
         CCommandEntry::EnabledWhile([this] { return document.CanRedo() && !IsDragging(); }),
         [this] { OnEditRedo(); }},
        // The clipboard's keys, bound by the accelerator table.
        {kCmdCopy,
         CCommandEntry::EnabledWhile([this] { return Tools().Selection() && !IsDragging(); }),
         [this] { OnEditCopy(); }},
        {kCmdCut,
         CCommandEntry::EnabledWhile([this] { return Tools().Selection() && !IsDragging(); }),
         [this] { OnEditCut(); }},
        {kCmdPaste,
         CCommandEntry::EnabledWhile([this] { return document.IsOpen() && !IsDragging(); }),
         [this] { OnEditPaste(); }},
        {kCmdZoom1, zoomRule(1), [this] { SetZoom(1); }},
        {kCmdZoom2, zoomRule(2), [this] { SetZoom(2); }},
        {kCmdZoom3, zoomRule(3), [this] { SetZoom(3); }},
        {kCmdZoom4, zoomRule(4), [this] { SetZoom(4); }},
        {kCmdGrid, CCommandEntry::Checked([this] { return showGrid; }, levelOpen),
         [this] { OnViewGrid(); }},
        {kCmdBackgroundPalette,
         CCommandEntry::Checked([this] { return backgroundPalette.IsShown(); }, levelOpen),
         [this] { OnViewPalette(backgroundPalette); }},
        {kCmdForegroundPalette,
         CCommandEntry::Checked([this] { return foregroundPalette.IsShown(); }),
         [this] { OnViewPalette(foregroundPalette); }},
    };
}

void CLevelView::OnViewGrid() {
    SetShowGrid(!showGrid);
}

void CLevelView::SetShowGrid(bool shown) {
    showGrid = shown;
    update();
    emit stateChanged();
}

void CLevelView::OnViewPalette(CTilePalette& palette) {
    // Brought back, it leaves the keyboard with the map, so that the
    // editor's keys (undo among them) still reach it.
    palette.ToggleShown(this);
}
