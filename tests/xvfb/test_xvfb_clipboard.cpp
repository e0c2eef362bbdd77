// A block copied in one running editor and pasted into another, two
// processes sharing the X clipboard under Xvfb: the copying editor (this
// program again, running only copyAndHold) opens the sample level, selects
// a block and copies it, and stays running to serve the clipboard until
// told to end; the pasting editor puts the block into a new level, saves
// it, and the saved file holds the copied cells at the place clicked.

#include "level/CellBlockCodec.h"
#include "level/LevelFile.h"
#include "support/EditorSessionTest.h"
#include "support/ShellTestSupport.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace shelltest;
using namespace ResourceId;

namespace {

const QString kSample = QStringLiteral(TESSEL_SOURCE_DIR "/examples/first-steps.gvl");
const char* const kChildVariable = "TESSEL_CLIPBOARD_STOP_FILE";
// The block the copying editor selects: columns 0..5, rows 0..3, where the
// sample has walls and two elements.
constexpr int kLeft = 0;
constexpr int kTop = 0;
constexpr int kWidth = 6;
constexpr int kHeight = 4;
// Generous: an editor under the sanitizers with the suite beside it.
constexpr int kTimeoutMs = 90000;

std::optional<LevelData> ReadLevel(const QString& path) {
    return LevelFile::Read(QFile::encodeName(path).toStdString());
}

} // namespace

class TestXvfbClipboard : public EditorSessionTest {
    Q_OBJECT

private slots:
    // The copying editor's part; skipped unless this program started itself
    // for it.
    void copyAndHold() {
        const QString stopFile = qEnvironmentVariable(kChildVariable);
        if (stopFile.isEmpty())
            QSKIP("run by pasteFromAnotherEditor");
        FileDialogScript files;
        files.answers = {kSample};
        QVERIFY(frame->RouteCommand(kCmdOpen));
        QTest::keyClick(view, Qt::Key_S);
        QTest::mousePress(view, Qt::LeftButton, {}, CellPoint(kLeft, kTop));
        QTest::mouseMove(view, CellPoint(kLeft + kWidth - 1, kTop + kHeight - 1));
        QTest::mouseRelease(view, Qt::LeftButton, {},
                            CellPoint(kLeft + kWidth - 1, kTop + kHeight - 1));
        QCOMPARE(view->Tools().Selection(), (CellRect{kLeft, kTop, kWidth, kHeight}));
        QVERIFY(frame->RouteCommand(kCmdCopy));
        QTRY_VERIFY(QGuiApplication::clipboard()->ownsClipboard());
        std::fputs("copied\n", stdout);
        std::fflush(stdout);
        // The clipboard is served from this event loop until the other
        // editor is done.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(stopFile), kTimeoutMs);
    }

    void pasteFromAnotherEditor() {
        if (!qEnvironmentVariable(kChildVariable).isEmpty())
            QSKIP("the copying editor's run");
        QTemporaryDir scratch;
        const QString stopFile = scratch.filePath(QStringLiteral("stop"));
        QProcess copier;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kChildVariable), stopFile);
        copier.setProcessEnvironment(environment);
        copier.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        copier.start(QCoreApplication::applicationFilePath(), {QStringLiteral("copyAndHold")});
        QVERIFY(copier.waitForStarted(kTimeoutMs));
        QByteArray said;
        QTRY_VERIFY_WITH_TIMEOUT((said += copier.readAllStandardOutput()).contains("copied\n") ||
                                     copier.state() == QProcess::NotRunning,
                                 kTimeoutMs);
        QVERIFY2(said.contains("copied\n"), said.constData());

        // The other editor owns the clipboard; this one sees the block.
        QVERIFY(!QGuiApplication::clipboard()->ownsClipboard());
        const QString cellsType = QString::fromLatin1(CellBlockCodec::kMimeType);
        QTRY_VERIFY(QGuiApplication::clipboard()->mimeData()->hasFormat(cellsType));
        QVERIFY(frame->RouteCommand(kCmdNew));
        QVERIFY(frame->RouteCommand(kCmdPaste));
        QVERIFY(view->Tools().Floating());
        QTest::mouseMove(view, CellPoint(20, 10));
        QTest::mouseClick(view, Qt::LeftButton, {}, CellPoint(20, 10));
        QVERIFY(!view->Tools().Floating());
        const QString saved = folder->File(QStringLiteral("pasted.gvl"));
        {
            FileDialogScript files;
            files.answers = {saved};
            QVERIFY(frame->RouteCommand(kCmdSaveAs));
        }

        QFile(stopFile).open(QIODevice::WriteOnly);
        QVERIFY(copier.waitForFinished(kTimeoutMs));
        QCOMPARE(copier.exitStatus(), QProcess::NormalExit);
        QCOMPARE(copier.exitCode(), 0);

        const std::optional<LevelData> source = ReadLevel(kSample);
        const std::optional<LevelData> pasted = ReadLevel(saved);
        QVERIFY(source && pasted);
        LevelData expected;
        expected.ApplyNewLevel({});
        for (int x = 0; x < kWidth; ++x)
            for (int y = 0; y < kHeight; ++y) {
                expected.background[20 + x][10 + y] = source->background[kLeft + x][kTop + y];
                expected.foreground[20 + x][10 + y] = source->foreground[kLeft + x][kTop + y];
            }
        QVERIFY(pasted->background == expected.background);
        QVERIFY(pasted->foreground == expected.foreground);
        // The block holds tiles and elements, so the paste shows.
        QCOMPARE(int(pasted->background[20][10]), 3);
        QCOMPARE(int(pasted->foreground[23][13]), 1);
    }
};

QTEST_MAIN(TestXvfbClipboard)
#include "test_xvfb_clipboard.moc"
