// tesselc render against the editor: the sample levels opened in a real map
// view, sized so that the whole map shows, painted at every zoom with and
// without the grid, and the pictures tesselc writes for the same levels,
// pixel for pixel.

#include "support/ShellTestSupport.h"
#include "support/TileTestSupport.h"
#include "view/CLevelView.h"

#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QTest>

#include <memory>

using namespace shelltest;

namespace {

const QString kExamples = QStringLiteral(TESSEL_SOURCE_DIR "/examples/");

// Runs the built tesselc in folder; its exit status, -1 when it did not end.
int RunTesselc(const QString& folder, const QStringList& arguments, QString* errors = nullptr) {
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral(TESSELC_PATH), arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    if (errors)
        *errors = QString::fromLocal8Bit(process.readAllStandardError());
    return process.exitCode();
}

QImage Rgb(const QImage& image) {
    return image.convertToFormat(QImage::Format_RGB32);
}

} // namespace

class TestRender : public QObject {
    Q_OBJECT

    std::unique_ptr<TempCurrentFolder> folder;
    std::unique_ptr<CLevelView> view;

private slots:
    void init();
    void cleanup();

    void tesselcDrawsWhatTheViewPaints_data();
    void tesselcDrawsWhatTheViewPaints();
};

void TestRender::init() {
    // The levels and their tile map in the current folder, where both the
    // editor and tesselc look first.
    folder = std::make_unique<TempCurrentFolder>(0);
    for (const char* name : {"first-steps.gvl", "unfinished.gvl", "tilemap.bmp"})
        QVERIFY(QFile::copy(kExamples + QLatin1String(name), folder->File(QLatin1String(name))));
    view = std::make_unique<CLevelView>();
    view->ForegroundPalette().hide();
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
}

void TestRender::cleanup() {
    view.reset();
    folder.reset();
}

void TestRender::tesselcDrawsWhatTheViewPaints_data() {
    QTest::addColumn<QString>("level");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<bool>("grid");
    for (const char* level : {"first-steps.gvl", "unfinished.gvl"})
        for (int zoom = 1; zoom <= 4; ++zoom)
            for (bool grid : {false, true})
                QTest::addRow("%s, zoom %d, grid %s", level, zoom, grid ? "on" : "off")
                    << QString::fromLatin1(level) << zoom << grid;
}

void TestRender::tesselcDrawsWhatTheViewPaints() {
    QFETCH(QString, level);
    QFETCH(int, zoom);
    QFETCH(bool, grid);

    FileDialogScript files;
    files.answers = {folder->File(level)};
    view->OnFileOpen();
    QVERIFY(view->Document().Level().isOpen);
    view->SetZoom(zoom);
    if (view->ShowGrid() != grid)
        view->OnViewGrid();
    // One pixel more than the map, so that both scroll bars go: the last
    // scroll position would show that pixel.
    const QSize map(view->Document().Level().width * view->CellWidth(),
                    view->Document().Level().height * view->CellHeight());
    view->ResizeClient(map + QSize(1, 1));
    QVERIFY(!view->IsScrollBarShown(Qt::Horizontal));
    QVERIFY(!view->IsScrollBarShown(Qt::Vertical));
    QCOMPARE(view->ScrollX(), 0);
    QCOMPARE(view->ScrollY(), 0);

    QStringList arguments{QStringLiteral("render"), level,
                          QStringLiteral("-o"),     QStringLiteral("picture.png"),
                          QStringLiteral("--zoom"), QString::number(zoom)};
    if (grid)
        arguments << QStringLiteral("--grid");
    QString errors;
    QCOMPARE(RunTesselc(folder->path(), arguments, &errors), 0);
    QCOMPARE(errors, QString());
    const QImage picture = Rgb(QImage(folder->File(QStringLiteral("picture.png")), "PNG"));
    QCOMPARE(picture.size(), map);

    // The window's own paint, and the client painted into an image.
    const QImage grabbed = tiletest::GrabClient(*view);
    QCOMPARE(grabbed.copy(QRect(QPoint(0, 0), map)), picture);
    QImage painted(map, QImage::Format_RGB32);
    {
        QPainter painter(&painted);
        view->PaintClient(painter, map);
    }
    QCOMPARE(painted, picture);
}

QTEST_MAIN(TestRender)
#include "test_render.moc"
