#include "app/CToolBarStyle.h"

#include <QApplication>
#include <QMainWindow>
#include <QPainter>
#include <QStyleOptionToolBar>

namespace {
// Fusion's light and dark shades, the colours of its toolbar lines.
QColor LightShade() {
    return QColor(255, 255, 255, 90);
}
QColor DarkShade() {
    return QColor(0, 0, 0, 60);
}
const QLatin1String kFusion("fusion");
} // namespace

CToolBarStyle::CToolBarStyle() : QProxyStyle(kFusion) {}

bool CToolBarStyle::SuitsApplication() {
    return QApplication::style() != nullptr && QApplication::style()->name() == kFusion;
}

bool CToolBarStyle::FillsTheLines(const QStyleOption& option, const QPainter& painter,
                                  const QWidget* widget) const {
    const auto* bar = qstyleoption_cast<const QStyleOptionToolBar*>(&option);
    return bar != nullptr && baseStyle()->name() == kFusion &&
           bar->toolBarArea == Qt::TopToolBarArea && (option.state & State_Horizontal) &&
           widget != nullptr && qobject_cast<const QMainWindow*>(widget->parentWidget()) &&
           !painter.testRenderHint(QPainter::Antialiasing) && painter.opacity() == 1.0 &&
           painter.compositionMode() == QPainter::CompositionMode_SourceOver &&
           painter.deviceTransform().type() <= QTransform::TxTranslate &&
           painter.device() != nullptr && painter.device()->devicePixelRatio() == 1.0;
}

void CToolBarStyle::drawControl(ControlElement element, const QStyleOption* option,
                                QPainter* painter, const QWidget* widget) const {
    if (element != CE_ToolBar || option == nullptr || painter == nullptr ||
        !FillsTheLines(*option, *painter, widget)) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    // Fusion draws the lines only for a toolbar in an area: without one, its
    // gradient alone.
    QStyleOptionToolBar plain(*qstyleoption_cast<const QStyleOptionToolBar*>(option));
    plain.toolBarArea = Qt::NoToolBarArea;
    QProxyStyle::drawControl(element, &plain, painter, widget);

    const QRect& rect = option->rect;
    const auto line = [painter, &rect](int y, const QColor& colour) {
        painter->fillRect(QRect(rect.left(), y, rect.width(), 1), colour);
    };
    // The last line of toolbars (or the only one) ends in a double line, to
    // blend with the central widget; the others in a dark one. All have a
    // light line at the top.
    if (plain.positionOfLine == QStyleOptionToolBar::End ||
        plain.positionOfLine == QStyleOptionToolBar::OnlyOne) {
        line(rect.bottom(), LightShade());
        line(rect.bottom() - 1, DarkShade());
    } else {
        line(rect.bottom(), DarkShade());
    }
    line(rect.top(), LightShade());
}
