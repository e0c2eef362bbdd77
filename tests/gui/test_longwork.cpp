// Long work (Validate, Export, a fill, a load, New's layers): the busy
// cursor shows while it runs and is gone before any message, and running out
// of memory is a failed command that leaves the level as it was.

#include "app/CMainFrame.h"
#include "level/LevelFile.h"
#include "services/LongWork.h"
#include "support/AddressSpaceLimit.h"
#include "support/EditorSessionTest.h"
#include "support/ShellTestSupport.h"
#include "support/TileTestSupport.h"

#include <QCursor>
#include <QDir>
#include <QGuiApplication>
#include <QTest>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <stdexcept>

using namespace shelltest;
using tiletest::EditLevel;
using namespace ResourceId;

namespace {

constexpr std::size_t kMiB = std::size_t(1) << 20;

// While set, operator new refuses every request of half a MiB or more: the
// report's buffer is one, and nothing else a check of a small level asks
// for as much.
std::atomic<bool> largeRequestsFail{false};

class LargeRequestsFail {
public:
    LargeRequestsFail() { largeRequestsFail = true; }
    ~LargeRequestsFail() { largeRequestsFail = false; }
};

// The shape of the override cursor now; -1 when there is none.
int OverrideShape() {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor ? int(cursor->shape()) : -1;
}

// Every message box, with the override cursor it was shown under; the
// save question is answered No.
class MessagesSeen {
public:
    MessagesSeen() {
        CMessageBox::SetResponder([this](const MessageRequest& request) {
            shown.push_back(request.stringId);
            cursors.push_back(OverrideShape());
            return request.buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::No;
        });
    }
    std::vector<int> shown;
    std::vector<int> cursors;

private:
    MessageScript restoresTheFailingResponder;
};

// Real file calls that note the override cursor at every write, and throw
// as a write that runs out of memory would when asked to.
class CursorNotingOps : public FileOps {
public:
    bool outOfMemory = false;
    std::vector<int> cursors;
    long Write(int fd, const void* data, std::size_t size) override {
        cursors.push_back(OverrideShape());
        if (outOfMemory)
            throw std::bad_alloc();
        return FileOps::Write(fd, data, size);
    }
};

} // namespace

#ifndef TESSEL_SANITIZED
// The sanitizers bring operator new of their own.
void* operator new(std::size_t size) {
    if (size >= kMiB / 2 && largeRequestsFail)
        throw std::bad_alloc();
    if (void* block = std::malloc(size == 0 ? 1 : size))
        return block;
    throw std::bad_alloc();
}
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
#endif

class TestLongWork : public EditorSessionTest {
    Q_OBJECT

    // A level from New with a player start, saved as "level.gvl": it passes
    // validation and is not modified.
    void SavedValidLevel() {
        MessageScript messages;
        FileDialogScript files;
        QVERIFY(frame->RouteCommand(kCmdNew));
        EditLevel(*view, [&](LevelData& level) {
            level.foreground[2][3] = 1;
            level.title = "Kept";
        });
        files.answers = {QStringLiteral("level")};
        QVERIFY(frame->RouteCommand(kCmdSaveAs));
        QVERIFY(messages.shown.empty());
    }

    // Writes "valid.log" as Export does before it writes its source.
    void ValidateOnce() {
        MessageScript messages;
        QVERIFY(frame->RouteCommand(kCmdValidate));
        QCOMPARE(messages.shown, std::vector<int>{kValidationSucceeded});
    }

    static void SkipWithoutLimits() {
        if (!AddressSpaceLimit::Available())
            QSKIP("the sanitizers reserve their memory up front and bring their own operator "
                  "new, so no limit can make an allocation fail");
    }

private slots:
    void init() { StartSession(); }
    void cleanup() {
        EndSession();
        QCOMPARE(OverrideShape(), -1);
    }

    // The busy cursor is on during the work and off after it, whether the
    // work ends, runs out of memory or throws anything else; a cursor set
    // before comes back.
    void busyCursorWhileTheWorkRuns() {
        int during = -1;
        QVERIFY(LongWork::Run([&] { during = OverrideShape(); }));
        QCOMPARE(during, int(Qt::WaitCursor));
        QCOMPARE(OverrideShape(), -1);

        QVERIFY(!LongWork::Run([] { throw std::bad_alloc(); }));
        QCOMPARE(OverrideShape(), -1);

        QGuiApplication::setOverrideCursor(Qt::CrossCursor);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 LongWork::Run([] { throw std::runtime_error("other"); }));
        QCOMPARE(OverrideShape(), int(Qt::CrossCursor));
        QGuiApplication::restoreOverrideCursor();
    }

    // Export writes under the busy cursor, and its message comes after it.
    void exportRunsUnderTheBusyCursor() {
        SavedValidLevel();
        MessagesSeen messages;
        FileDialogScript files;
        CursorNotingOps ops;
        view->Document().SetFileOps(&ops);
        files.answers = {QStringLiteral("level.cpp")};
        QVERIFY(frame->RouteCommand(kCmdExport));
        QVERIFY(messages.shown.empty());
        QVERIFY(!ops.cursors.empty());
        for (int shape : ops.cursors)
            QCOMPARE(shape, int(Qt::WaitCursor));
        QVERIFY(QFile::exists(folder->File(QStringLiteral("level.cpp"))));

        QVERIFY(frame->RouteCommand(kCmdValidate));
        QCOMPARE(messages.shown, std::vector<int>{kValidationSucceeded});
        QCOMPARE(messages.cursors, std::vector<int>{-1});
    }

    // A tile map that cannot be read: its message and the failed load come
    // after the read, without the busy cursor.
    void openMessagesComeWithoutTheBusyCursor() {
        SavedValidLevel();
        WriteBytes(folder->File(QStringLiteral("tilemap.bmp")), "not a bitmap");
        const EditorState before(*view);
        MessagesSeen messages;
        FileDialogScript files;
        files.answers = {QStringLiteral("level.gvl")};
        QVERIFY(frame->RouteCommand(kCmdOpen));
        QCOMPARE(messages.shown, (std::vector<int>{61205, kLoadFailed}));
        QCOMPARE(messages.cursors, (std::vector<int>{-1, -1}));
        QVERIFY(EditorState(*view) == before);
    }

    // Running out of memory while the export writes: the export failed, the
    // older source is intact and no other file is left.
    void exportOutOfMemoryFailsTheExport() {
        SavedValidLevel();
        ValidateOnce();
        const QString target = folder->File(QStringLiteral("level.cpp"));
        WriteBytes(target, "an older export\n");
        const QStringList entries = QDir::current().entryList(QDir::Files | QDir::Hidden);
        const EditorState before(*view);
        MessagesSeen messages;
        FileDialogScript files;
        CursorNotingOps ops;
        ops.outOfMemory = true;
        view->Document().SetFileOps(&ops);
        files.answers = {QStringLiteral("level.cpp")};
        QVERIFY(frame->RouteCommand(kCmdExport));
        QCOMPARE(messages.shown, std::vector<int>{kExportFailed});
        QCOMPARE(messages.cursors, std::vector<int>{-1});
        QVERIFY(EditorState(*view) == before);
        QCOMPARE(ReadFile(target), QByteArray("an older export\n"));
        QCOMPARE(QDir::current().entryList(QDir::Files | QDir::Hidden), entries);
    }

    // New whose layers cannot be had keeps the level in memory and says the
    // level could not be loaded.
    void newWithoutMemoryKeepsTheLevel() {
        SavedValidLevel();
        EditLevel(*view, [&](LevelData& level) {
            level.title = "Changed";
            level.isModified = true;
        });
        const EditorState before(*view);
        MessagesSeen messages;
        // Far more than any machine has: the layers cannot be had.
        view->NewLevelDialog().width = view->NewLevelDialog().height = 1 << 30;
        QVERIFY(frame->RouteCommand(kCmdNew));
        QCOMPARE(messages.shown, (std::vector<int>{kSaveQuestion, kLoadFailed}));
        QCOMPARE(messages.cursors, (std::vector<int>{-1, -1}));
        QVERIFY(EditorState(*view) == before);
    }

    // Validate and Export running out of memory during the check: the level
    // failed its check, the older log stays, nothing else is left, and the
    // level is as it was.
    void checkOutOfMemoryFailsTheCheck_data() {
        QTest::addColumn<int>("command");
        QTest::newRow("validate") << int(kCmdValidate);
        QTest::newRow("export") << int(kCmdExport);
    }
    void checkOutOfMemoryFailsTheCheck() {
        SkipWithoutLimits();
        QFETCH(int, command);
        SavedValidLevel();
        const QString log = folder->File(QStringLiteral("valid.log"));
        WriteBytes(log, "an older log\n");
        const QStringList entries = QDir::current().entryList(QDir::Files | QDir::Hidden);
        const EditorState before(*view);
        MessagesSeen messages;
        FileDialogScript files;
        {
            LargeRequestsFail outOfMemory;
            QVERIFY(frame->RouteCommand(command));
        }
        QCOMPARE(messages.shown, std::vector<int>{kValidationFailed});
        QCOMPARE(messages.cursors, std::vector<int>{-1});
        QVERIFY(files.requests.empty());
        QVERIFY(EditorState(*view) == before);
        QCOMPARE(ReadFile(log), QByteArray("an older log\n"));
        QCOMPARE(QDir::current().entryList(QDir::Files | QDir::Hidden), entries);
    }

    // Open of a level too large for the memory left: the load failed, and
    // the level in memory is as it was.
    void openOfALevelTooLargeKeepsTheLevel() {
        SkipWithoutLimits();
        SavedValidLevel();
        {
            LevelData big;
            big.AllocateLayers(2048, 4096); // 16 MiB of cells
            QVERIFY(LevelFile::Write(big, folder->File(QStringLiteral("big.gvl")).toStdString()));
        }
        EditLevel(*view, [&](LevelData& level) {
            level.title = "Changed";
            level.isModified = true;
        });
        const EditorState before(*view);
        MessagesSeen messages;
        FileDialogScript files;
        files.answers = {folder->File(QStringLiteral("big.gvl"))};
        {
            AddressSpaceLimit limit(4 * kMiB);
            QVERIFY(frame->RouteCommand(kCmdOpen));
        }
        QCOMPARE(messages.shown, (std::vector<int>{kSaveQuestion, kLoadFailed}));
        QCOMPARE(messages.cursors, (std::vector<int>{-1, -1}));
        QVERIFY(EditorState(*view) == before);
    }

    // A fill that cannot get its bitmaps changes no cell, does not mark the
    // level modified and takes nothing down.
    void fillWithoutMemoryChangesNothing() {
        SkipWithoutLimits();
        MessagesSeen messages;
        // 32 MiB of cells a layer, never touched; the fill wants 8 MiB.
        tiletest::OpenTestLevel(*view, 4096, 8192, QSize(320, 240));
        view->BackgroundPalette().selected = 3;
        const QPoint cell(CLevelView::kEdge + 40, CLevelView::kEdge + 40);
        {
            AddressSpaceLimit limit(kMiB);
            tiletest::SendMouse(view, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton,
                                cell, Qt::ShiftModifier);
        }
        tiletest::SendMouse(view, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, cell);
        QVERIFY(messages.shown.empty());
        QVERIFY(!view->Document().Level().isModified);
        for (const auto& [x, y] : {std::pair{0, 0}, {2, 2}, {4095, 8191}, {2048, 4096}})
            QCOMPARE(int(view->Document().Level().background[x][y]), 0);

        // With the memory there the same fill fills.
        tiletest::SendMouse(view, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, cell,
                            Qt::ShiftModifier);
        QVERIFY(view->Document().Level().isModified);
        QCOMPARE(int(view->Document().Level().background[4095][8191]), 3);
    }
};

QTEST_MAIN(TestLongWork)
#include "test_longwork.moc"
