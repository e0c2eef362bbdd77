#include "app/ToolIcons.h"

#include <QPainter>
#include <QPixmap>

namespace ToolIcons {
namespace {

constexpr int kSize = 16;

void DrawPaint(QPainter& p) {
    // A brush: handle and bristles, and a dab of paint.
    p.setPen(QPen(QColor(120, 72, 24), 2));
    p.drawLine(13, 2, 7, 8);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 40, 40));
    p.drawPolygon(
        QPolygon({QPoint(7, 7), QPoint(9, 9), QPoint(5, 13), QPoint(2, 14), QPoint(3, 11)}));
    p.setBrush(QColor(30, 110, 220));
    p.drawRect(1, 14, 5, 2);
}

void DrawRectangle(QPainter& p) {
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(30, 110, 220));
    p.drawRect(2, 3, 11, 9);
}

void DrawLine(QPainter& p) {
    p.setPen(QPen(QColor(30, 110, 220), 2));
    p.drawLine(2, 13, 13, 2);
    p.setPen(QPen(Qt::black, 1));
    p.drawPoint(2, 13);
    p.drawPoint(13, 2);
}

void DrawSelect(QPainter& p) {
    // A dashed frame of black and white, as the map draws the selection.
    for (int i = 1; i < 15; ++i) {
        const QColor color = (i / 2) % 2 == 0 ? Qt::black : Qt::white;
        p.setPen(color);
        p.drawPoint(i, 2);
        p.drawPoint(i, 13);
        p.drawPoint(1, i);
        p.drawPoint(14, i);
    }
}

void DrawPick(QPainter& p) {
    // A dropper over a cell.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 110, 220));
    p.drawRect(1, 9, 6, 6);
    p.setPen(QPen(Qt::black, 2));
    p.drawLine(5, 10, 12, 3);
    p.setBrush(Qt::black);
    p.drawEllipse(QPoint(12, 3), 2, 2);
}

void DrawElements(QPainter& p) {
    // A cell with an element in its bottom-right corner.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(150, 150, 150));
    p.drawRect(1, 1, 14, 14);
    p.setBrush(QColor(220, 40, 40));
    p.drawEllipse(QRect(8, 8, 7, 7));
}

void DrawDim(QPainter& p) {
    // Half the cell strong, half faded.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 110, 220));
    p.drawRect(1, 1, 7, 14);
    p.setBrush(QColor(111, 151, 206));
    p.drawRect(8, 1, 7, 14);
}

void DrawProblems(QPainter& p) {
    // A cell outlined in red, as the map outlines a cell a check names,
    // with a mark of warning in it.
    p.setPen(QPen(QColor(220, 30, 30), 2));
    p.setBrush(QColor(235, 235, 235));
    p.drawRect(2, 2, 12, 12);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 20, 20));
    p.drawRect(7, 4, 2, 5);
    p.drawRect(7, 10, 2, 2);
}

} // namespace

QIcon Icon(const QString& name) {
    using Draw = void (*)(QPainter&);
    const std::pair<const char*, Draw> pictures[] = {
        {"paint", DrawPaint},   {"rectangle", DrawRectangle}, {"line", DrawLine},
        {"select", DrawSelect}, {"pick", DrawPick},           {"elements", DrawElements},
        {"dim", DrawDim},       {"problems", DrawProblems},
    };
    for (const auto& [pictureName, draw] : pictures) {
        if (name != QLatin1String(pictureName))
            continue;
        QPixmap pixmap(kSize, kSize);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        draw(painter);
        painter.end();
        return QIcon(pixmap);
    }
    return {};
}

} // namespace ToolIcons
