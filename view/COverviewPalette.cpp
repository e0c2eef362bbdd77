#include "view/COverviewPalette.h"

#include "view/CLevelView.h"
#include "view/PalettePlacement.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cstdint>

namespace {

// How long a resize must rest before the picture is drawn at the new size;
// meanwhile the last picture is shown scaled, so that dragging the window's
// edge over a large level does not draw it whole at every step.
constexpr int kResizeRestMs = 150;

TileRow RowOf(const TileStrip& strip) {
    return {strip.tiles, strip.tileCount};
}

// Of a picture pixels wide that shows a map extent pixels wide: the picture
// pixel that shows map pixel at, and the one after the last that shows map
// pixel end - 1.
std::int64_t FrameStart(std::int64_t at, std::int64_t extent, std::int64_t pixels) {
    return at * pixels / extent;
}
std::int64_t FrameEnd(std::int64_t end, std::int64_t extent, std::int64_t pixels) {
    return (end * pixels + extent - 1) / extent;
}

} // namespace

COverviewPalette::COverviewPalette(CLevelView& view)
    : CToolWindow(QStringLiteral("Overview")), levelView(view) {
    resizeRest = new QTimer(this);
    resizeRest->setSingleShot(true);
    resizeRest->setInterval(kResizeRestMs);
    connect(resizeRest, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(kMinimumSide, kMinimumSide);
    resize(kInitialSide, kInitialSide);
    OnLevelReplaced();

    const LevelDocument* document = &levelView.Document();
    connect(document, &LevelDocument::levelReplaced, this, &COverviewPalette::OnLevelReplaced);
    connect(document, &LevelDocument::cellsChanged, this, &COverviewPalette::OnCellsChanged);
    connect(document, &LevelDocument::marksChanged, this, &COverviewPalette::OnMarksChanged);
    // Scrolls and zooms move the frame only.
    connect(&levelView, &CLevelView::visibleAreaChanged, this, qOverload<>(&QWidget::update));
    connect(&levelView, &CLevelView::stateChanged, this, qOverload<>(&QWidget::update));
    connect(&levelView, &CLevelView::palettesTopmostChanged, this, &CToolWindow::SetTopmost);
}

COverviewPalette::~COverviewPalette() {
    disconnect(&levelView.Document(), nullptr, this, nullptr);
    disconnect(&levelView, nullptr, this, nullptr);
}

QSize COverviewPalette::LevelSize() const {
    const LevelData& level = levelView.Document().Level();
    if (!level.isOpen || level.width <= 0 || level.height <= 0)
        return {};
    return {level.width, level.height};
}

QRect COverviewPalette::PictureRect() const {
    const QSize level = LevelSize();
    const QRect area = rect().adjusted(kMargin, kMargin, -kMargin, -kMargin);
    if (level.isEmpty() || area.isEmpty())
        return {};
    // The longer side, relative to the area, fills it; the other rounds.
    const std::int64_t w = level.width(), h = level.height();
    const std::int64_t aw = area.width(), ah = area.height();
    QSize size;
    if (w * ah >= h * aw)
        size = QSize(int(aw), int(std::max<std::int64_t>(1, (h * aw * 2 + w) / (2 * w))));
    else
        size = QSize(int(std::max<std::int64_t>(1, (w * ah * 2 + h) / (2 * h))), int(ah));
    const QPoint corner(area.left() + (area.width() - size.width()) / 2,
                        area.top() + (area.height() - size.height()) / 2);
    return {corner, size};
}

QRect COverviewPalette::VisibleFrame() const {
    const QRect place = PictureRect();
    if (place.isEmpty())
        return {};
    const QSize level = LevelSize();
    const std::int64_t mapWidth = std::int64_t(level.width()) * levelView.CellWidth();
    const std::int64_t mapHeight = std::int64_t(level.height()) * levelView.CellHeight();
    const QSize client = levelView.ClientRect().size();
    const std::int64_t left = std::clamp<std::int64_t>(levelView.ScrollX(), 0, mapWidth - 1);
    const std::int64_t top = std::clamp<std::int64_t>(levelView.ScrollY(), 0, mapHeight - 1);
    const std::int64_t right = std::clamp<std::int64_t>(left + client.width(), left + 1, mapWidth);
    const std::int64_t bottom = std::clamp<std::int64_t>(top + client.height(), top + 1, mapHeight);
    // Every picture pixel that shows a map pixel in view.
    const QRect pixels(QPoint(int(FrameStart(left, mapWidth, place.width())),
                              int(FrameStart(top, mapHeight, place.height()))),
                       QPoint(int(FrameEnd(right, mapWidth, place.width())) - 1,
                              int(FrameEnd(bottom, mapHeight, place.height())) - 1));
    return pixels.translated(place.topLeft());
}

const QImage& COverviewPalette::Picture() {
    UpdatePicture();
    return picture;
}

MapOverview::Options COverviewPalette::DrawOptions() const {
    MapOverview::Options options;
    const CellBitmap& marks = levelView.Document().Marks();
    if (!marks.empty())
        options.marks = &marks;
    return options;
}

void COverviewPalette::UpdatePicture() {
    const QSize size = PictureRect().size();
    if (size.isEmpty()) {
        picture = QImage();
        stale = true;
        return;
    }
    if (!stale && picture.size() == size)
        return;
    if (picture.size() != size)
        picture = QImage(size, QImage::Format_RGB32);
    const MapOverview::Options options = DrawOptions();
    Overview().Draw(levelView.Document().Level(), picture, options);
    marksDrawn = options.marks != nullptr;
    stale = false;
    ++wholeDrawings;
    redrawnPixels = QRect();
}

MapOverview& COverviewPalette::Overview() {
    if (!overview)
        overview.emplace(RowOf(levelView.BackgroundStrip()), RowOf(levelView.ForegroundStrip()));
    return *overview;
}

void COverviewPalette::OnLevelReplaced() {
    // Made again from the strips when next drawn; a palette that stays
    // hidden never averages the tiles.
    overview.reset();
    stale = true;
    update();
}

void COverviewPalette::OnCellsChanged(const QRect& cells) {
    // A hidden palette draws nothing until it is shown again.
    if (stale || !isVisible() || picture.size() != PictureRect().size()) {
        stale = true;
        update();
        return;
    }
    const MapOverview::Options options = DrawOptions();
    Overview().Redraw(levelView.Document().Level(), cells, picture, options);
    marksDrawn = options.marks != nullptr;
    const QRect pixels = MapOverview::PixelsOf(cells, LevelSize(), picture.size());
    redrawnPixels |= pixels;
    update(pixels.translated(PictureRect().topLeft()));
}

void COverviewPalette::OnMarksChanged() {
    // Every edit clears the marks: only a change the picture shows draws
    // it anew.
    if (!marksDrawn && levelView.Document().Marks().empty())
        return;
    stale = true;
    update();
}

void COverviewPalette::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect place = PictureRect();
    painter.fillRect(rect(), palette().color(QPalette::Window));
    if (place.isEmpty())
        return;
    if (resizeRest->isActive() && !picture.isNull() && picture.size() != place.size())
        painter.drawImage(place, picture);
    else {
        UpdatePicture();
        painter.drawImage(place.topLeft(), picture);
    }
    const QRect frame = VisibleFrame();
    painter.setPen(QColor::fromRgb(kFrameColour));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(frame.adjusted(0, 0, -1, -1));
}

void COverviewPalette::resizeEvent(QResizeEvent* event) {
    CToolWindow::resizeEvent(event);
    if (!picture.isNull())
        resizeRest->start();
    update();
}

void COverviewPalette::showEvent(QShowEvent* event) {
    if (!placed) {
        // The first time, the top-right corner of the screen, as far as
        // panels leave it free.
        placed = true;
        const QRect available = PalettePlacement::AvailableArea(*this);
        QRect frame = frameGeometry();
        frame.moveTopRight(available.topRight());
        move(PalettePlacement::KeepInside(frame, available));
    }
    CToolWindow::showEvent(event);
}

void COverviewPalette::ScrollMapTo(const QPoint& client) {
    const QRect place = PictureRect();
    if (place.isEmpty())
        return;
    const QSize level = LevelSize();
    const QPoint pixel(std::clamp(client.x() - place.left(), 0, place.width() - 1),
                       std::clamp(client.y() - place.top(), 0, place.height() - 1));
    const QPoint cell = MapOverview::CellAt(pixel, level, place.size());
    const std::int64_t cellWidth = levelView.CellWidth();
    const std::int64_t cellHeight = levelView.CellHeight();
    // The map point under the pixel's centre, kept inside the cell the
    // pixel shows.
    const std::int64_t mapX = (2 * std::int64_t(pixel.x()) + 1) * level.width() * cellWidth /
                              (2 * std::int64_t(place.width()));
    const std::int64_t mapY = (2 * std::int64_t(pixel.y()) + 1) * level.height() * cellHeight /
                              (2 * std::int64_t(place.height()));
    levelView.CentreOn(std::clamp(mapX, cell.x() * cellWidth, (cell.x() + 1) * cellWidth - 1),
                       std::clamp(mapY, cell.y() * cellHeight, (cell.y() + 1) * cellHeight - 1));
}

void COverviewPalette::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        ScrollMapTo(event->position().toPoint());
    event->accept();
}

void COverviewPalette::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons().testFlag(Qt::LeftButton))
        ScrollMapTo(event->position().toPoint());
    event->accept();
}
