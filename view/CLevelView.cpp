#include "view/CLevelView.h"

#include "check/ElementNames.h"
#include "level/TileMapSearch.h"
#include "raster/MapRaster.h"
#include "services/LongWork.h"
#include "view/PalettePlacement.h"

#include <QCoreApplication>
#include <QFile>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <qdrawutil.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>

namespace {

// The pixels of painter's image when they can be written directly: a
// 32-bit image whose opaque pixels read 0xffRRGGBB, a whole-pixel move as
// the only transform, plain source-over drawing and a clip that is one
// rectangle. Nothing otherwise.
std::optional<MapRaster::Target> DirectTarget(QPainter& painter, const QSize& clientSize) {
    QPaintDevice* device = painter.device();
    QPaintEngine* engine = painter.paintEngine();
    // A widget's own paint goes to its window's backing store, which raster
    // painting keeps as an image: writing it directly spares an off-screen
    // copy of the whole client.
    if (device != nullptr && device->devType() == QInternal::Widget && engine != nullptr)
        device = engine->paintDevice();
    if (device == nullptr || device->devType() != QInternal::Image)
        return std::nullopt;
    auto* image = static_cast<QImage*>(device);
    switch (image->format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        break;
    default:
        return std::nullopt;
    }
    if (painter.opacity() != 1.0 ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return std::nullopt;
    const QTransform transform = painter.deviceTransform();
    if (transform.type() > QTransform::TxTranslate)
        return std::nullopt;
    const QPoint origin(qRound(transform.dx()), qRound(transform.dy()));
    if (origin.x() != transform.dx() || origin.y() != transform.dy())
        return std::nullopt;

    QRect clip = QRect(QPoint(0, 0), clientSize) & image->rect().translated(-origin);
    if (painter.hasClipping()) {
        const QRegion region = painter.clipRegion();
        if (region.rectCount() > 1)
            return std::nullopt;
        clip &= region.boundingRect();
    }
    // The region the window system asked for, in device coordinates.
    if (engine != nullptr && !engine->systemClip().isEmpty()) {
        const QRegion system = engine->systemClip();
        if (system.rectCount() > 1)
            return std::nullopt;
        clip &= system.boundingRect().translated(-origin);
    }
    MapRaster::Target target;
    target.bits = reinterpret_cast<quint32*>(image->bits());
    target.stride = image->bytesPerLine() / qsizetype(sizeof(quint32));
    target.origin = origin;
    target.clip = clip;
    return target;
}

// The scroll code of a scroll bar's action; kEndScroll for one that moves
// nothing.
int ScrollCodeOf(int action) {
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        return CLevelView::kLineUp;
    case QAbstractSlider::SliderSingleStepAdd:
        return CLevelView::kLineDown;
    case QAbstractSlider::SliderPageStepSub:
        return CLevelView::kPageUp;
    case QAbstractSlider::SliderPageStepAdd:
        return CLevelView::kPageDown;
    case QAbstractSlider::SliderToMinimum:
        return CLevelView::kTop;
    case QAbstractSlider::SliderToMaximum:
        return CLevelView::kBottom;
    case QAbstractSlider::SliderMove:
        return CLevelView::kThumbTrack;
    default:
        return CLevelView::kEndScroll;
    }
}

// Cells x cell size in pixels, kept within int for absurdly large levels.
int PixelExtent(int cells, int cellSize) {
    const std::int64_t extent = std::int64_t(std::max(cells, 0)) * cellSize;
    return int(std::min<std::int64_t>(extent, INT_MAX));
}

QString ElementTooltip(int element) {
    return QString::fromStdString(ForegroundElementName(std::uint8_t(element)));
}

QString TileTooltip(int tile) {
    const std::string kind = BackgroundKindName(std::uint8_t(tile));
    if (kind.empty())
        return QStringLiteral("Tile %1: no kind (invalid on the map)").arg(tile);
    return QStringLiteral("Tile %1: %2").arg(tile).arg(QString::fromStdString(kind));
}

// The screen area windows may take, less panels and docks.
QRect AvailableArea(const QWidget& window) {
    const QScreen* screen = window.screen();
    return screen != nullptr ? screen->availableGeometry() : QRect();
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
    foregroundPalette.move(PalettePlacement::KeepInside(foregroundPalette.frameGeometry(),
                                                        AvailableArea(foregroundPalette)));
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
        RefreshScrollBars();
        update();
    });
}

void CLevelView::SelectTool(ToolId id) {
    if (activeTool) {
        if (isDragging)
            activeTool->Cancel(ToolEvent{});
        activeTool->Deactivate();
    }
    activeTool = ToolInfoOf(id).make(*this);
    activeToolId = id;
    activeTool->Activate();
    setCursor(activeTool->Cursor());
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
        {kCmdUndo, CCommandEntry::EnabledWhile([this] { return document.CanUndo() && !isDragging; }),
         [this] { OnEditUndo(); }},
        {kCmdRedo, CCommandEntry::EnabledWhile([this] { return document.CanRedo() && !isDragging; }),
         [this] { OnEditRedo(); }},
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

void CLevelView::SetZoom(int newZoom) {
    zoom = std::clamp(newZoom, 1, 4);
    cellWidth = cellHeight = TileStrip::kTileSize * zoom;
    RefreshScrollBars();
    update();
    emit stateChanged();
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
    // The palette announces the change.
    if (palette.IsShown())
        palette.hide();
    else
        palette.ShowRestored();
}

void CLevelView::ShowBackgroundPaletteFirstTime() {
    // Both palettes have the same frame; the foreground one, shown already,
    // tells how large it is.
    const QRect upper = foregroundPalette.frameGeometry();
    const QRect inner = foregroundPalette.geometry();
    const QMargins frame(inner.left() - upper.left(), inner.top() - upper.top(),
                         upper.right() - inner.right(), upper.bottom() - inner.bottom());
    const QSize lower = backgroundPalette.size().grownBy(frame);
    backgroundPalette.move(PalettePlacement::Below(upper, lower, AvailableArea(foregroundPalette)));
    backgroundPalette.show();
}

void CLevelView::SetPalettesTopmost(bool topmost) {
    foregroundPalette.SetTopmost(topmost);
    backgroundPalette.SetTopmost(topmost);
}

QScrollBar* CLevelView::Bar(Qt::Orientation bar) const {
    return bar == Qt::Horizontal ? horizontalBar : verticalBar;
}

ScrollInfo& CLevelView::Info(Qt::Orientation bar) {
    return bar == Qt::Horizontal ? horizontalInfo : verticalInfo;
}

ScrollInfo CLevelView::ScrollState(Qt::Orientation bar) const {
    ScrollInfo info = bar == Qt::Horizontal ? horizontalInfo : verticalInfo;
    info.position = Bar(bar)->value();
    return info;
}

bool CLevelView::IsScrollBarShown(Qt::Orientation bar) const {
    return bar == Qt::Horizontal ? horizontalShown : verticalShown;
}

void CLevelView::WriteScrollInfo(Qt::Orientation bar, const ScrollInfo& info) {
    const ScrollInfo accepted = info.Accepted();
    Info(bar) = accepted;
    QScrollBar* scrollBar = Bar(bar);
    scrollBar->setRange(accepted.minimum, accepted.LastPosition());
    scrollBar->setPageStep(accepted.page);
    scrollBar->setValue(accepted.position);
}

QRect CLevelView::ClientRect() const {
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const int clientWidth = width() - 2 * kEdge - (verticalShown ? extent : 0);
    const int clientHeight = height() - 2 * kEdge - (horizontalShown ? extent : 0);
    return {kEdge, kEdge, std::max(clientWidth, 0), std::max(clientHeight, 0)};
}

void CLevelView::ResizeClient(const QSize& size) {
    // The bars may appear or go with the new size; a second round sizes the
    // widget for the bars as they end up.
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    for (int round = 0; round < 3 && ClientRect().size() != size; ++round) {
        resize(size.width() + 2 * kEdge + (verticalShown ? extent : 0),
               size.height() + 2 * kEdge + (horizontalShown ? extent : 0));
        RefreshScrollBars();
    }
}

void CLevelView::LayoutScrollBars() {
    const QRect client = ClientRect();
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    horizontalBar->setGeometry(client.left(), client.bottom() + 1, client.width(), extent);
    verticalBar->setGeometry(client.right() + 1, client.top(), extent, client.height());
    horizontalBar->setVisible(horizontalShown);
    verticalBar->setVisible(verticalShown);
}

void CLevelView::RefreshScrollBars() {
    LayoutScrollBars();
    // Showing or hiding a bar changes the client size, and with it the
    // pages; a few passes settle every case.
    for (int pass = 0; pass < 4; ++pass) {
        const QRect client = ClientRect();
        ScrollInfo horizontal = ScrollState(Qt::Horizontal);
        ScrollInfo vertical = ScrollState(Qt::Vertical);
        horizontal.minimum = vertical.minimum = 0;
        const LevelData& level = document.Level();
        if (level.isOpen) {
            horizontal.maximum = PixelExtent(level.width, cellWidth);
            horizontal.page = client.width();
            vertical.maximum = PixelExtent(level.height, cellHeight);
            vertical.page = client.height();
        } else {
            horizontal.maximum = vertical.maximum = 0;
            horizontal.page = vertical.page = 1;
        }
        WriteScrollInfo(Qt::Horizontal, horizontal);
        WriteScrollInfo(Qt::Vertical, vertical);

        const bool horizontalNeeded = horizontalInfo.IsNeeded();
        const bool verticalNeeded = verticalInfo.IsNeeded();
        if (horizontalNeeded == horizontalShown && verticalNeeded == verticalShown)
            break;
        horizontalShown = horizontalNeeded;
        verticalShown = verticalNeeded;
        LayoutScrollBars();
    }
    scrollX = horizontalBar->value();
    scrollY = verticalBar->value();
    update();
    UpdatePointerCell();
}

void CLevelView::ApplyScrollCode(Qt::Orientation bar, int code, int thumbPosition) {
    ScrollInfo info = ScrollState(bar);
    const std::int64_t position = info.position;
    std::int64_t next = position;
    switch (code) {
    case kLineUp:
        next = position - kLineStep;
        break;
    case kLineDown:
        next = position + kLineStep;
        break;
    case kPageUp:
        next = position - info.page;
        break;
    case kPageDown:
        next = position + info.page;
        break;
    case kThumbPosition:
    case kThumbTrack:
        next = thumbPosition;
        break;
    case kTop:
        next = info.minimum;
        break;
    case kBottom:
        next = info.maximum;
        break;
    default:
        break;
    }
    info.position = int(std::clamp<std::int64_t>(next, INT_MIN, INT_MAX));
    WriteScrollInfo(bar, info);
    OnBarMoved(bar);
}

void CLevelView::OnBarAction(Qt::Orientation bar, int action) {
    // The bar has moved its slider but not yet its value: the position is
    // worked out here from the value, as for a scroll code, and the bar then
    // settles on it.
    const int code = ScrollCodeOf(action);
    if (code != kEndScroll)
        ApplyScrollCode(bar, code, Bar(bar)->sliderPosition());
}

void CLevelView::OnBarMoved(Qt::Orientation bar) {
    if (bar == Qt::Horizontal)
        scrollX = horizontalBar->value();
    else
        scrollY = verticalBar->value();
    update();
    UpdatePointerCell();
}

void CLevelView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    RefreshScrollBars();
}

void CLevelView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    qDrawWinPanel(&painter, rect(), palette(), true);
    const QRect client = ClientRect();
    if (horizontalShown && verticalShown) {
        const QRect corner(client.right() + 1, client.bottom() + 1, verticalBar->width(),
                           horizontalBar->height());
        painter.fillRect(corner, palette().color(QPalette::Window));
    }
    painter.setClipRect(client);
    painter.translate(client.topLeft());
    PaintClient(painter, client.size());
}

void CLevelView::PaintClient(QPainter& painter, const QSize& clientSize) const {
    const LevelData& level = document.Level();
    const CellBitmap& marks = document.Marks();
    MapRaster::Scene scene;
    scene.level = &level;
    scene.cellWidth = cellWidth;
    scene.cellHeight = cellHeight;
    scene.scrollX = scrollX;
    scene.scrollY = scrollY;
    scene.showGrid = showGrid;
    scene.marks = marks.empty() ? nullptr : &marks;
    if (level.isOpen) {
        scene.background = backgroundStrip.Scaled(cellWidth, cellHeight);
        scene.elements = foregroundStrip.Scaled(MapRaster::ElementExtent(cellWidth),
                                                MapRaster::ElementExtent(cellHeight));
    }
    if (const std::optional<MapRaster::Target> target = DirectTarget(painter, clientSize)) {
        MapRaster::Paint(scene, clientSize, *target);
        return;
    }
    // Any other device gets the client painted off-screen first, then copied
    // over in one draw.
    if (clientSize.isEmpty())
        return;
    if (paintBuffer.size() != clientSize)
        paintBuffer = QImage(clientSize, QImage::Format_RGB32);
    if (paintBuffer.isNull())
        return;
    MapRaster::Target buffer;
    buffer.bits = reinterpret_cast<quint32*>(paintBuffer.bits());
    buffer.stride = paintBuffer.bytesPerLine() / qsizetype(sizeof(quint32));
    buffer.clip = paintBuffer.rect();
    MapRaster::Paint(scene, clientSize, buffer);
    painter.drawImage(QPoint(0, 0), paintBuffer);
}
