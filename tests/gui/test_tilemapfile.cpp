// The tile map of New and Open when "tilemap.bmp" is no whole bitmap: a
// FIFO or device is refused without waiting for a writer, and a bitmap the
// reader would decode only in part is refused; both with the strip's "not a
// valid bitmap" message, and the editor stays as it was.

#include "app/CEditorApp.h"
#include "app/CMainFrame.h"
#include "support/EditorSessionTest.h"
#include "support/ShellTestSupport.h"

#include <QFile>
#include <QTest>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace shelltest;
using namespace ResourceId;

namespace {

const QString kSample = QStringLiteral(TESSEL_SOURCE_DIR "/examples/first-steps.gvl");
const QString kTileMap = QStringLiteral(TESSEL_SOURCE_DIR "/examples/tilemap.bmp");

QByteArray Native(const QString& path) {
    return QFile::encodeName(path);
}

} // namespace

class TestTileMapFile : public EditorSessionTest {
    Q_OBJECT
public:
    TestTileMapFile() : EditorSessionTest(0) {}

private:
    QString TileMapPath() const { return folder->File(QStringLiteral("tilemap.bmp")); }

    // "tilemap.bmp" as the given kind of file.
    void MakeTileMap(const QString& kind) {
        QFile::remove(TileMapPath());
        if (kind == QLatin1String("FIFO")) {
            QCOMPARE(::mkfifo(Native(TileMapPath()).constData(), 0600), 0);
        } else if (kind == QLatin1String("device")) {
            QCOMPARE(::symlink("/dev/zero", Native(TileMapPath()).constData()), 0);
        } else {
            QFile source(kTileMap);
            QVERIFY(source.open(QIODevice::ReadOnly));
            const QByteArray whole = source.readAll();
            const qsizetype keep = kind == QLatin1String("cut in the header")   ? 40
                                   : kind == QLatin1String("cut in the pixels") ? whole.size() - 200
                                                                                : whole.size();
            QFile file(TileMapPath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(whole.left(keep)), qint64(keep));
        }
    }

private slots:

    void newAndOpenRefuseIt_data() {
        QTest::addColumn<QString>("kind");
        for (const char* kind : {"FIFO", "device", "cut in the header", "cut in the pixels"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }

    void newAndOpenRefuseIt() {
        QFETCH(QString, kind);
        MakeTileMap(kind);
        const QString level = folder->File(QStringLiteral("level.gvl"));
        QVERIFY(QFile::copy(kSample, level));

        MessageScript messages;
        QVERIFY(frame->RouteCommand(kCmdNew));
        QCOMPARE(messages.shown, std::vector<int>{kNotABitmap});
        QVERIFY(!view->Document().Level().isOpen);
        QCOMPARE(view->BackgroundStrip().tileCount, 0);
        QVERIFY(!view->BackgroundPalette().isVisible());

        messages.shown.clear();
        FileDialogScript files;
        files.answers = {level};
        QVERIFY(frame->RouteCommand(kCmdOpen));
        QCOMPARE(messages.shown, (std::vector<int>{kNotABitmap, kLoadFailed}));
        QVERIFY(!view->Document().Level().isOpen);
        QCOMPARE(view->BackgroundStrip().tileCount, 0);

        // The whole bitmap in its place is taken.
        messages.shown.clear();
        MakeTileMap(QStringLiteral("whole"));
        QVERIFY(frame->RouteCommand(kCmdNew));
        QVERIFY(messages.shown.empty());
        QVERIFY(view->Document().Level().isOpen);
        QCOMPARE(view->BackgroundStrip().tileCount, 7);
    }
};

QTEST_MAIN(TestTileMapFile)
#include "test_tilemapfile.moc"
