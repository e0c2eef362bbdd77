// The toolbars' style paints every pixel as the application's style does:
// toolbars on one line and on several, in each area, into the formats a
// window's backing store and a grab use, and the frame's own toolbars.

#include "app/CToolBarStyle.h"
#include "app/CToolsToolBar.h"
#include "support/ShellTestSupport.h"

#include <QMainWindow>
#include <QPainter>
#include <QStyle>
#include <QTest>
#include <QToolBar>

#include <vector>

using namespace shelltest;

namespace {

// The toolbar as its style paints it, children and all, into an image of
// format over a background no style paints.
QImage Painted(QToolBar& bar, QImage::Format format) {
    QImage image(bar.size(), format);
    image.fill(QColor(12, 200, 90));
    QPainter painter(&image);
    bar.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Compares every toolbar under the application's style and under style.
void CompareBars(const std::vector<QToolBar*>& bars, QStyle* style) {
    for (QToolBar* bar : bars) {
        for (const QImage::Format format :
             {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
            bar->setStyle(nullptr);
            const QImage plain = Painted(*bar, format);
            bar->setStyle(style);
            const QImage styled = Painted(*bar, format);
            bar->setStyle(nullptr);
            QVERIFY2(plain == styled, qPrintable(bar->objectName()));
        }
    }
}

QToolBar* AddBar(QMainWindow& window, Qt::ToolBarArea area, const QString& name) {
    auto* bar = new QToolBar(name, &window);
    bar->setObjectName(name);
    bar->addAction(name);
    bar->addSeparator();
    bar->addAction(QStringLiteral("x"));
    window.addToolBar(area, bar);
    return bar;
}

} // namespace

class TestToolBarStyle : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // The lines it draws as fills are Fusion's; the frame takes it only
        // where the application's style is Fusion too.
        QCOMPARE(QApplication::style()->name(), QStringLiteral("fusion"));
        QVERIFY(CToolBarStyle::SuitsApplication());
        CToolBarStyle style;
        QCOMPARE(style.baseStyle()->name(), QStringLiteral("fusion"));
    }

    // One toolbar alone, two on one line, lines of one to three toolbars
    // (the first, middle and last line end differently), and the other
    // areas, which it leaves to Fusion; in the default palette and in a dark
    // one, where a shade one step off shows.
    void paintsAsTheApplicationStyle_data() {
        QTest::addColumn<int>("topLines");
        QTest::addColumn<int>("barsPerLine");
        QTest::addColumn<bool>("otherAreas");
        QTest::addColumn<bool>("dark");
        for (const bool dark : {false, true}) {
            const char* palette = dark ? ", dark" : "";
            QTest::addRow("one toolbar%s", palette) << 1 << 1 << false << dark;
            QTest::addRow("two on one line%s", palette) << 1 << 2 << false << dark;
            QTest::addRow("two lines%s", palette) << 2 << 1 << false << dark;
            QTest::addRow("three lines of two%s", palette) << 3 << 2 << false << dark;
            QTest::addRow("every area%s", palette) << 1 << 1 << true << dark;
        }
    }
    void paintsAsTheApplicationStyle() {
        QFETCH(int, topLines);
        QFETCH(int, barsPerLine);
        QFETCH(bool, otherAreas);
        QFETCH(bool, dark);
        QMainWindow window;
        if (dark) {
            QPalette palette = window.palette();
            palette.setColor(QPalette::Window, QColor(40, 60, 80));
            window.setPalette(palette);
        }
        window.setCentralWidget(new QWidget);
        std::vector<QToolBar*> bars;
        for (int line = 0; line < topLines; ++line) {
            if (line > 0)
                window.addToolBarBreak(Qt::TopToolBarArea);
            for (int i = 0; i < barsPerLine; ++i)
                bars.push_back(AddBar(window, Qt::TopToolBarArea,
                                      QStringLiteral("top %1.%2").arg(line).arg(i)));
        }
        if (otherAreas) {
            bars.push_back(AddBar(window, Qt::BottomToolBarArea, QStringLiteral("bottom")));
            bars.push_back(AddBar(window, Qt::LeftToolBarArea, QStringLiteral("left")));
            bars.push_back(AddBar(window, Qt::RightToolBarArea, QStringLiteral("right")));
        }
        window.resize(640, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        CToolBarStyle style;
        CompareBars(bars, &style);
    }

    // The frame's two toolbars, as the frame paints them, against the same
    // toolbars under the application's style.
    void frameToolBarsPaintAsTheApplicationStyle() {
        EditorSession session;
        CMainFrame& frame = *session.frame;
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        std::vector<QToolBar*> bars{frame.toolBar(), static_cast<QToolBar*>(frame.ToolsBar())};
        QStyle* frameStyle = bars.front()->style();
        QVERIFY(frameStyle != QApplication::style());
        QCOMPARE(bars.back()->style(), frameStyle);
        CompareBars(bars, frameStyle);
        for (QToolBar* bar : bars)
            bar->setStyle(frameStyle);
    }
};

QTEST_MAIN(TestToolBarStyle)
#include "test_toolbarstyle.moc"
