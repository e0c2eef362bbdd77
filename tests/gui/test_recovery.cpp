// Recovery copies in the real window: a copy follows unsaved edits and goes
// with a save; the start offers a copy left behind (Recover, Discard,
// Later); a damaged copy is kept aside and reported; a folder that cannot
// be written is said once in the message pane.

#include "app/CRecoveryKeeper.h"
#include "level/LevelFile.h"
#include "support/EditorSessionTest.h"
#include "support/ShellTestSupport.h"

#include <QDir>
#include <QFile>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

using namespace shelltest;
using namespace ResourceId;

namespace {

// Encodes a path the way the file system takes it, as the std::string that the store, the level
// file and the document's FilePath() work with. Comparing against FilePath() needs this same
// encoding on both sides.
std::string Native(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// Reads the folder anew on each call, so the QTRY macros can poll it until a copy comes or goes. A
// folder that does not exist gives an empty list, the same as an empty one; subfolders and hidden
// files are left out.
QStringList Entries(const QString& folder, const QString& pattern = QStringLiteral("*")) {
    return QDir(folder).entryList({pattern}, QDir::Files, QDir::Name);
}

} // namespace

class TestRecovery : public EditorSessionTest {
    Q_OBJECT

    CRecoveryKeeper* Keeper() const { return session->app.RecoveryKeeper(); }
    QString Folder() const { return session->stateHome.RecoveryFolder(); }

    // The middle of a cell in view coordinates: with cells 32 wide and no scroll, column 2 gives 2
    // * 32 + 16 = 80 from the client's left edge. The cell must be scrolled into view, since
    // nothing here clips the point.
    QPoint CellPoint(int column, int row) const {
        return view->ClientRect().topLeft() +
               QPoint(column * view->CellWidth() + view->CellWidth() / 2 - view->ScrollX(),
                      row * view->CellHeight() + view->CellHeight() / 2 - view->ScrollY());
    }

    // A copy that an editor no longer running left behind.
    void LeaveCopy(const LevelData& level, const std::string& path) {
        RecoveryWriter gone{RecoveryStore(Native(Folder()))};
        // A QVERIFY that fails in here returns from this helper only; the test is marked failed
        // but its body runs on.
        QVERIFY(gone.Start());
        QVERIFY(gone.WriteNow(std::make_shared<const RecoveryWriter::Snapshot>(
            RecoveryWriter::Snapshot{level, path})));
        // Must come before gone leaves scope, so that the copy outlasts its writer and
        // OfferAtStart finds it.
        gone.Keep();
    }

    // Builds the same level on each call, so a test can leave one as a copy and compare the
    // recovered level with a fresh one.
    static LevelData Edited() {
        LevelData level;
        level.ApplyNewLevel(NewLevelParameters{});
        level.background[4][6] = 3;
        level.title = "Kept";
        return level;
    }

private slots:
    void aCopyFollowsUnsavedEditsAndGoesWithASave() {
        QVERIFY(frame->RouteCommand(kCmdNew));
        // New alone leaves nothing unsaved worth a copy.
        QVERIFY(!Keeper()->Writer());
        QTest::mouseClick(view, Qt::LeftButton, {}, CellPoint(2, 2));
        // The copy is written some time after the edit, hence the polling with a limit of ten
        // seconds instead of the usual five.
        QTRY_COMPARE_WITH_TIMEOUT(Entries(Folder(), QStringLiteral("*.copy")).size(), 1, 10000);
        const QString copy =
            QDir(Folder()).filePath(Entries(Folder(), QStringLiteral("*.copy")).front());
        // The mask keeps the read, write and execute bits of owner, user, group and others. The
        // expected value is 0x6600, so a single bit for group or others fails the comparison.
        QCOMPARE(QFile::permissions(copy) & 0x7777,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                     QFileDevice::WriteUser);
        // The new level has no path yet, so Save asks for one; the script must be in place before
        // the command runs.
        FileDialogScript files;
        files.answers = {session->folder.File(QStringLiteral("saved.gvl"))};
        QVERIFY(frame->RouteCommand(kCmdSave));
        QTRY_COMPARE(Entries(Folder(), QStringLiteral("*.copy")).size(), 0);
    }

    // New and Open (the changes dropped at the save question) remove it too.
    void newAndOpenRemoveTheCopy() {
        const QString level = session->folder.File(QStringLiteral("level.gvl"));
        LevelData saved;
        saved.ApplyNewLevel(NewLevelParameters{});
        QVERIFY(LevelFile::Write(saved, Native(level)));
        QVERIFY(frame->RouteCommand(kCmdNew));
        // Each pass makes its own edit and copy. New leaves an unmodified level open, which the
        // second pass edits again before Open replaces it.
        for (const int command : {kCmdNew, kCmdOpen}) {
            QTest::mouseClick(view, Qt::LeftButton, {}, CellPoint(2, 2));
            QTRY_COMPARE_WITH_TIMEOUT(Entries(Folder(), QStringLiteral("*.copy")).size(), 1, 10000);
            MessageScript messages;
            messages.answers = {MessageAnswer::No};
            FileDialogScript files;
            // Used by the Open pass only.
            files.answers = {level};
            QVERIFY(frame->RouteCommand(command));
            QCOMPARE(messages.shown, std::vector<int>{61204});
            QTRY_COMPARE(Entries(Folder(), QStringLiteral("*.copy")).size(), 0);
        }
        QCOMPARE(view->Document().FilePath(), Native(level));
    }

    void theOfferRecoversDiscardsOrKeeps_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("kept");
        QTest::newRow("Recover") << int(MessageAnswer::Recover) << false;
        QTest::newRow("Discard") << int(MessageAnswer::Discard) << false;
        QTest::newRow("Later") << int(MessageAnswer::Later) << true;
    }
    void theOfferRecoversDiscardsOrKeeps() {
        QFETCH(int, answer);
        QFETCH(bool, kept);
        const std::string levelPath = Native(session->folder.File(QStringLiteral("mine.gvl")));
        LeaveCopy(Edited(), levelPath);
        MessageScript messages;
        messages.answers = {MessageAnswer(answer)};
        const bool recovered = Keeper()->OfferAtStart();
        QCOMPARE(messages.requests.size(), std::size_t(1));
        QCOMPARE(messages.requests[0].caption, QStringLiteral("Tessel"));
        QCOMPARE(messages.requests[0].buttons, MessageButtons::RecoverDiscardLater);
        QVERIFY2(messages.requests[0].text.contains(QStringLiteral("mine.gvl")),
                 qPrintable(messages.requests[0].text));
        QCOMPARE(recovered, answer == int(MessageAnswer::Recover));
        if (recovered) {
            QVERIFY(view->Document().IsOpen());
            QVERIFY(view->Document().IsModified());
            QCOMPARE(view->Document().FilePath(), levelPath);
            // Compares the levels as file contents, which covers what a saved level would hold.
            QCOMPARE(LevelFile::Serialize(view->Document().Level()),
                     LevelFile::Serialize(Edited()));
            // Adopted: the copy is this editor's now, not offered again.
            QCOMPARE(Entries(Folder(), QStringLiteral("*.copy")).size(), 1);
            // Cleared so that the check below sees only requests from the second offer.
            messages.requests.clear();
            QVERIFY(!Keeper()->OfferAtStart());
            QVERIFY(messages.requests.empty());
        } else {
            QVERIFY(!view->Document().IsOpen());
            QCOMPARE(Entries(Folder(), QStringLiteral("*.copy")).size(), kept ? 1 : 0);
        }
    }

    void aDamagedCopyIsKeptAsideAndReported() {
        QVERIFY(QDir().mkpath(Folder()));
        QFile damaged(QDir(Folder()).filePath(QStringLiteral("x.copy")));
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        // The text breaks off after its second line, with no level in it.
        damaged.write("Tessel recovery copy 1\npath 3\n");
        damaged.close();
        MessageScript messages;
        QVERIFY(!Keeper()->OfferAtStart());
        QCOMPARE(messages.requests.size(), std::size_t(1));
        QCOMPARE(messages.requests[0].buttons, MessageButtons::Ok);
        QVERIFY2(messages.requests[0].text.contains(QStringLiteral("x.damaged")),
                 qPrintable(messages.requests[0].text));
        // Lists every file, not just copies: x.copy must be gone and nothing else left beside the
        // renamed one.
        QCOMPARE(Entries(Folder()), QStringList{QStringLiteral("x.damaged")});
    }

    void aFolderThatCannotBeWrittenIsSaid() {
        // The state folder is a file: nothing can be made under it.
        EndSession();
        QTemporaryDir temp;
        const QString blocked = temp.filePath(QStringLiteral("file"));
        QFile file(blocked);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        StartSession();
        // Set after the session has started and before DefaultFolder() is called below, so that
        // the keeper made here gets the blocked path. A folder under a regular file cannot be made
        // even by root, which a test based on permissions could not ensure.
        qputenv("XDG_STATE_HOME", QFile::encodeName(blocked));
        CRecoveryKeeper keeper(*frame, RecoveryStore(RecoveryStore::DefaultFolder()));
        QVERIFY(frame->RouteCommand(kCmdNew));
        QTest::mouseClick(view, Qt::LeftButton, {}, CellPoint(2, 2));
        QTRY_VERIFY_WITH_TIMEOUT(
            frame->MessageText().startsWith(QStringLiteral("Recovery copies cannot be kept")),
            10000);
        QVERIFY2(frame->MessageText().contains(blocked), qPrintable(frame->MessageText()));
        // Editing goes on.
        QTest::mouseClick(view, Qt::LeftButton, {}, CellPoint(3, 2));
        QVERIFY(view->Document().IsModified());
    }
};

QTEST_MAIN(TestRecovery)
#include "test_recovery.moc"
