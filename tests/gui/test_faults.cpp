// The editor's Save, Save As, the save question and Export with a failure
// injected at every step of writing, and Open of damaged level files.

#include "../core/support/FileFaults.h"
#include "app/CEditorApp.h"
#include "app/CMainFrame.h"
#include "check/Exporter.h"
#include "level/LevelFile.h"
#include "support/EditorSessionTest.h"
#include "support/ShellTestSupport.h"
#include "support/TileTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <span>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace shelltest;
using tiletest::EditLevel;
using namespace ResourceId;

namespace {

QStringList Entries() {
    return QDir::current().entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// A small level that fills every kind of field, as a file from elsewhere.
std::string SmallLevelFile() {
    LevelData level;
    level.AllocateLayers(4, 3);
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 3; ++y) {
            level.background[x][y] = std::uint8_t(x + y);
            level.foreground[x][y] = std::uint8_t(x == y ? 1 + x : 0);
        }
    level.title = "Small";
    level.description = "Cut\r\nand flipped";
    level.playersAllowed = {1, 1, 0, 0};
    level.strings[0] = "Text \"one\"";
    level.strings[31] = "\xe9t\xe9";
    level.scripts[0] = "#\r\ntext 0\r\n";
    level.scripts[15] = "slot 15";
    return LevelFile::Serialize(level);
}

} // namespace

class TestFaults : public EditorSessionTest {
    Q_OBJECT

    // A level from New that validates, with texts and a script, saved once
    // to "level.gvl" and then changed again.
    void ModifiedSavedLevel() {
        MessageScript messages;
        FileDialogScript files;
        QVERIFY(frame->RouteCommand(kCmdNew));
        EditLevel(*view, [&](LevelData& level) {
            level.foreground[3][4] = 1; // player 1
            level.title = "Level \"with\" texts";
            level.strings[5] = "A line\r\nand another";
            level.scripts[0] = "haveitem banana\r\n#\r\nendl win\r\n";
        });
        files.answers = {QStringLiteral("level")};
        QVERIFY(frame->RouteCommand(kCmdSaveAs));
        QVERIFY(messages.shown.empty());
        QVERIFY(!view->Document().Level().isModified);
        EditLevel(*view, [&](LevelData& level) {
            level.description = "changed after the save";
            level.isModified = true;
        });
    }

private slots:
    // Save in place and Save As onto an existing file: at every failure the
    // old file keeps every byte, no temporary file is left, the editor says
    // the save failed, and the level stays as it was, modified.
    void failedSavesLoseNothing() {
        ModifiedSavedLevel();
        const QString target = folder->File(QStringLiteral("level.gvl"));
        const QString other = folder->File(QStringLiteral("other.gvl"));
        WriteBytes(other, "another level");
        const QByteArray old = ReadFile(target);
        const QStringList entries = Entries();
        const EditorState before(*view);
        MessageScript messages;
        FileDialogScript files;

        for (FaultyFileOps& ops : EveryFailure(before.levelBytes.size(), 211)) {
            for (int command : {kCmdSave, kCmdSaveAs}) {
                view->Document().SetFileOps(&ops);
                ops.written = ops.writeCalls = 0;
                messages.shown.clear();
                files.answers = {other};
                QVERIFY(frame->RouteCommand(command));
                const QString failure = QString::fromStdString(FailureName(ops));
                QVERIFY2(messages.shown == std::vector<int>{kSaveFailed}, qPrintable(failure));
                QVERIFY2(EditorState(*view) == before, qPrintable(failure));
                QVERIFY2(ReadFile(target) == old, qPrintable(failure));
                QVERIFY2(ReadFile(other) == "another level", qPrintable(failure));
                QVERIFY2(Entries() == entries, qPrintable(failure));
            }
        }
    }

    // The save question on closing: a save that fails keeps the editor open
    // and the level modified.
    void failedSaveOnCloseKeepsTheEditorOpen() {
        ModifiedSavedLevel();
        const QByteArray old = ReadFile(folder->File(QStringLiteral("level.gvl")));
        const EditorState before(*view);
        MessageScript messages;
        FaultyFileOps ops;
        ops.failRename = true;
        view->Document().SetFileOps(&ops);
        messages.answers = {MessageAnswer::Yes};
        QVERIFY(!view->QueryCloseLevel());
        QCOMPARE(messages.shown, (std::vector<int>{61204, kSaveFailed}));
        QVERIFY(EditorState(*view) == before);
        QCOMPARE(ReadFile(folder->File(QStringLiteral("level.gvl"))), old);
    }

    // Export over an older source: at every failure that source keeps every
    // byte, no temporary file is left, the editor says the export failed,
    // and the level is untouched, still modified.
    void failedExportsLoseNothing() {
        ModifiedSavedLevel();
        MessageScript messages;
        FileDialogScript files;
        files.answers = {QStringLiteral("level.cpp")};
        QVERIFY(frame->RouteCommand(kCmdExport));
        QVERIFY(messages.shown.empty());
        const QString target = folder->File(QStringLiteral("level.cpp"));
        const QByteArray old = ReadFile(target);
        QVERIFY(!old.isEmpty());
        EditLevel(*view, [&](LevelData& level) { level.strings[0] = "the export differs now"; });
        const std::optional<std::string> source =
            ExportSource(view->Document().Level(), "level.cpp");
        QVERIFY(source);
        const QStringList entries = Entries();
        const EditorState before(*view);

        for (FaultyFileOps& ops : EveryFailure(source->size(), 1021)) {
            view->Document().SetFileOps(&ops);
            messages.shown.clear();
            files.answers = {QStringLiteral("level.cpp")};
            QVERIFY(frame->RouteCommand(kCmdExport));
            const QString failure = QString::fromStdString(FailureName(ops));
            QVERIFY2(messages.shown == std::vector<int>{kExportFailed}, qPrintable(failure));
            QVERIFY2(EditorState(*view) == before, qPrintable(failure));
            QVERIFY2(ReadFile(target) == old, qPrintable(failure));
            QVERIFY2(Entries() == entries, qPrintable(failure));
        }
    }

    // A small level file cut at every offset is refused and the level in
    // memory stays as it was; with any one byte flipped it is refused the
    // same way or opened as the level those bytes hold.
    void damagedFilesAreRefusedOrRead() {
        ModifiedSavedLevel();
        MessageScript messages;
        FileDialogScript files;
        QVERIFY(frame->RouteCommand(kCmdSave));
        QVERIFY(!view->Document().Level().isModified);
        const std::string bytes = SmallLevelFile();
        const QString damaged = folder->File(QStringLiteral("damaged.gvl"));

        for (std::size_t length = 0; length < bytes.size(); ++length) {
            WriteBytes(damaged, bytes.substr(0, length));
            const EditorState before(*view);
            messages.shown.clear();
            files.answers = {damaged};
            QVERIFY(frame->RouteCommand(kCmdOpen));
            QVERIFY2(messages.shown == std::vector<int>{kLoadFailed},
                     qPrintable(QString::number(length)));
            QVERIFY2(EditorState(*view) == before, qPrintable(QString::number(length)));
        }

        int opened = 0;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            std::string flipped = bytes;
            flipped[i] = char(~flipped[i]);
            WriteBytes(damaged, flipped);
            const EditorState before(*view);
            messages.shown.clear();
            files.answers = {damaged};
            QVERIFY(frame->RouteCommand(kCmdOpen));
            const std::optional<LevelData> expected = LevelFile::Parse(
                std::span(reinterpret_cast<const std::uint8_t*>(flipped.data()), flipped.size()));
            const QString where = QString::number(i);
            if (!expected) {
                QVERIFY2(messages.shown == std::vector<int>{kLoadFailed}, qPrintable(where));
                QVERIFY2(EditorState(*view) == before, qPrintable(where));
                continue;
            }
            ++opened;
            QVERIFY2(messages.shown.empty(), qPrintable(where));
            QVERIFY2(LevelFile::Serialize(view->Document().Level()) ==
                         LevelFile::Serialize(*expected),
                     qPrintable(where));
            QVERIFY(view->Document().Level().isOpen && !view->Document().Level().isModified);
            QCOMPARE(
                QFile::decodeName(QByteArray::fromStdString(view->Document().Level().filePath)),
                damaged);
        }
        // Flips in the texts and cells still read; flips of a size or a
        // terminator do not.
        QVERIFY(opened > 0 && opened < int(bytes.size()));
    }

    // Save As into a FIFO whose reader goes away after a few bytes: with
    // SIGPIPE ignored, as the editor's main has it, the write fails and the
    // save is reported failed; the level stays modified.
    void saveIntoAFifoWhoseReaderGoesAway() {
        ModifiedSavedLevel();
        EditLevel(*view, [&](LevelData& level) {
            level.strings[1] = std::string(200000, 'x'); // more than a pipe holds
        });
        const QByteArray fifo = QFile::encodeName(folder->File(QStringLiteral("pipe.gvl")));
        QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
        const int reader = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        QVERIFY(reader >= 0);
        std::thread readsALittle([reader] {
            pollfd wait{reader, POLLIN, 0};
            char bytes[16];
            if (::poll(&wait, 1, 30000) == 1)
                (void)!::read(reader, bytes, sizeof bytes);
            ::close(reader);
        });
        const auto previous = std::signal(SIGPIPE, SIG_IGN);
        const EditorState before(*view);
        MessageScript messages;
        FileDialogScript files;
        files.answers = {QString::fromLocal8Bit(fifo)};
        QVERIFY(frame->RouteCommand(kCmdSaveAs));
        readsALittle.join();
        std::signal(SIGPIPE, previous);
        QCOMPARE(messages.shown, std::vector<int>{kSaveFailed});
        QVERIFY(EditorState(*view) == before);
    }
};

QTEST_MAIN(TestFaults)
#include "test_faults.moc"
