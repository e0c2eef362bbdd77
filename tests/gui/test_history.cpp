// Undo and redo through the real window: edits made with the mouse and the
// dialogs, taken back and made again with the keys, the saved file compared
// byte for byte with the level expected, and the save question following
// the history.

#include "level/FloodFill.h"
#include "level/LevelFile.h"
#include "support/EditorSessionTest.h"
#include "support/ShellTestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QKeySequence>
#include <QTest>

#include <memory>
#include <optional>

using namespace shelltest;
using namespace ResourceId;

namespace {

const QString kSample = QStringLiteral(TESSEL_SOURCE_DIR "/examples/first-steps.gvl");

LevelData ReadLevel(const QString& path) {
    std::optional<LevelData> level = LevelFile::Read(QFile::encodeName(path).toStdString());
    return level ? std::move(*level) : LevelData();
}

} // namespace

class TestHistory : public EditorSessionTest {
    Q_OBJECT

    // A left-button drag through the given cells, one move each.
    void Stroke(std::initializer_list<QPoint> cells) {
        const QPoint first = *cells.begin();
        QTest::mousePress(view, Qt::LeftButton, {}, CellPoint(first.x(), first.y()));
        for (const QPoint& cell : cells)
            QTest::mouseMove(view, CellPoint(cell.x(), cell.y()));
        const QPoint last = *(cells.end() - 1);
        QTest::mouseRelease(view, Qt::LeftButton, {}, CellPoint(last.x(), last.y()));
    }

    void Keys(const char* keys) {
        QTest::keySequence(frame, QKeySequence(QString::fromLatin1(keys)));
    }
    void Undo() { Keys("Ctrl+Z"); }
    void Redo() { Keys("Ctrl+Y"); }

    std::string Bytes() const { return LevelFile::Serialize(view->Document().Level()); }

    QString CopySample(const QString& name) {
        const QString path = session->folder.File(name);
        QFile::copy(kSample, path);
        QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }

    void Open(const QString& path) {
        FileDialogScript files;
        files.answers = {path};
        QVERIFY(frame->RouteCommand(kCmdOpen));
        QVERIFY(view->Document().Level().isOpen);
        QVERIFY(!view->Document().Level().isModified);
    }

private slots:
    // The menu items and buttons follow the document and the view as they
    // change, with no command routed and no menu opened: a level put in
    // place enables the level commands, the zoom and the grid check their
    // items, a palette hidden unchecks its own.
    void actionsFollowTheDocumentAndTheView() {
        QAction* save = frame->Action(kCmdSave);
        QAction* zoom3 = frame->Action(kCmdZoom3);
        QAction* grid = frame->Action(kCmdGrid);
        QAction* palette = frame->Action(kCmdBackgroundPalette);
        QVERIFY(save && zoom3 && grid && palette);
        QVERIFY(!save->isEnabled());
        LevelData level;
        level.ApplyNewLevel({});
        view->Document().Install(std::move(level));
        QVERIFY(save->isEnabled());
        QVERIFY(zoom3->isEnabled() && !zoom3->isChecked());
        view->SetZoom(3);
        QVERIFY(zoom3->isChecked());
        QVERIFY(grid->isChecked());
        view->SetShowGrid(false);
        QVERIFY(!grid->isChecked());
        view->BackgroundPalette().show();
        QVERIFY(palette->isChecked());
        view->BackgroundPalette().hide();
        QVERIFY(!palette->isChecked());
    }

    // A stroke, a fill, an element and a dialog change, each undone and
    // redone with the keys; the file saved at the end of each way holds
    // exactly the level expected, and the modified flag follows.
    void everyKindOfEditUndoneAndRedone() {
        const QString path = CopySample(QStringLiteral("level.gvl"));
        Open(path);
        LevelData expected = ReadLevel(path);
        std::vector<std::string> states{LevelFile::Serialize(expected)};

        // A stroke of tile 3 from (1, 1) along the row, its first cell included.
        SelectTile(view->BackgroundPalette(), 3);
        Stroke({{1, 1}, {2, 1}, {3, 1}, {4, 1}});
        for (int x = 1; x <= 4; ++x)
            expected.background[x][1] = 3;
        states.push_back(LevelFile::Serialize(expected));
        QCOMPARE(Bytes(), states.back());

        // A fill of tile 5 from (10, 10).
        SelectTile(view->BackgroundPalette(), 5);
        QTest::mouseClick(view, Qt::LeftButton, Qt::ShiftModifier, CellPoint(10, 10));
        QVERIFY(FloodFillBackground(expected.background, 10, 10, 5) > 0);
        states.push_back(LevelFile::Serialize(expected));
        QCOMPARE(Bytes(), states.back());

        // An element: the yellow key at (6, 7).
        SelectTile(view->ForegroundPalette(), 11);
        QTest::mouseClick(view, Qt::RightButton, {}, CellPoint(6, 7));
        expected.foreground[6][7] = 11;
        states.push_back(LevelFile::Serialize(expected));
        QCOMPARE(Bytes(), states.back());

        // The title, through Level Properties.
        {
            DialogScript dialogs([](CDialog& dialog) {
                Type(dialog.GetDlgItem(1004), QStringLiteral("!"));
                ClickButton(dialog, CDialog::IDOK);
            });
            QVERIFY(frame->RouteCommand(kCmdProperties));
        }
        expected.title = "!" + expected.title;
        states.push_back(LevelFile::Serialize(expected));
        QCOMPARE(Bytes(), states.back());
        QVERIFY(view->Document().Level().isModified);

        // All the way back: the level as opened, not modified, and closing
        // asks nothing then.
        for (int step = int(states.size()) - 2; step >= 0; --step) {
            Undo();
            QCOMPARE(Bytes(), states[std::size_t(step)]);
            QCOMPARE(view->Document().Level().isModified, step != 0);
        }
        Undo(); // nothing more to undo
        QCOMPARE(Bytes(), states.front());
        QVERIFY(!frame->CommandState(kCmdUndo).enabled);

        // All the way forward again, then saved.
        for (std::size_t step = 1; step < states.size(); ++step) {
            Keys(step % 2 ? "Ctrl+Y" : "Ctrl+Shift+Z");
            QCOMPARE(Bytes(), states[step]);
            QVERIFY(view->Document().Level().isModified);
        }
        QVERIFY(!frame->CommandState(kCmdRedo).enabled);
        QVERIFY(frame->RouteCommand(kCmdSave));
        QCOMPARE(ReadFile(path).toStdString(), states.back());

        // Back one step and forward again: the saved state once more.
        Keys("Alt+Backspace");
        QVERIFY(view->Document().Level().isModified);
        QCOMPARE(Bytes(), states[states.size() - 2]);
        Redo();
        QVERIFY(!view->Document().Level().isModified);

        // Back to the level as opened and saved in that state: the file is
        // as it was first opened again.
        for (std::size_t i = 1; i < states.size(); ++i)
            Undo();
        QVERIFY(view->Document().Level().isModified); // the saved state is the last one now
        QVERIFY(frame->RouteCommand(kCmdSave));
        QCOMPARE(ReadFile(path), ReadFile(kSample));
        QVERIFY(frame->close()); // no message box: the default responder fails on one
    }

    // Undoing back to the state that was opened leaves nothing to save: the
    // window closes without the question.
    void undoToTheOpenedStateAsksNothingOnClose() {
        Open(CopySample(QStringLiteral("level.gvl")));
        SelectTile(view->BackgroundPalette(), 2);
        Stroke({{3, 3}, {4, 4}});
        QVERIFY(view->Document().Level().isModified);
        Undo();
        QVERIFY(!view->Document().Level().isModified);
        QVERIFY(frame->close());
        QVERIFY(!frame->isVisible());
    }

    // A new edit after an undo drops the steps that could have been redone.
    void newEditDropsTheRedoSteps() {
        Open(CopySample(QStringLiteral("level.gvl")));
        const std::string opened = Bytes();
        SelectTile(view->BackgroundPalette(), 4);
        QTest::mouseClick(view, Qt::LeftButton, {}, CellPoint(2, 2));
        const std::string painted = Bytes();
        Undo();
        QCOMPARE(Bytes(), opened);
        QVERIFY(frame->CommandState(kCmdRedo).enabled);
        QTest::mouseClick(view, Qt::LeftButton, {}, CellPoint(5, 2));
        QVERIFY(!frame->CommandState(kCmdRedo).enabled);
        Redo();
        QCOMPARE(view->Document().Level().background[2][2], ReadLevel(kSample).background[2][2]);
        QCOMPARE(view->Document().Level().background[5][2], 4);
        Undo();
        QCOMPARE(Bytes(), opened);
        QVERIFY(Bytes() != painted);
    }

    // New and Open start the history anew; Save keeps it. A new level has
    // never been saved, so every state of it counts as modified.
    void newOpenAndSaveAndTheHistory() {
        MessageScript messages;
        FileDialogScript files;
        QVERIFY(frame->RouteCommand(kCmdNew));
        QVERIFY(!frame->CommandState(kCmdUndo).enabled);
        SelectTile(view->BackgroundPalette(), 1);
        QTest::mouseClick(view, Qt::LeftButton, {}, CellPoint(0, 0));
        Undo();
        QCOMPARE(view->Document().Level().background[0][0], 0);
        QVERIFY(view->Document().Level().isModified);

        // Saved, then edited and undone: back at the saved state.
        files.answers = {QStringLiteral("saved")};
        QVERIFY(frame->RouteCommand(kCmdSave));
        QVERIFY(!view->Document().Level().isModified);
        QVERIFY(frame->CommandState(kCmdRedo).enabled); // Save kept the history
        Redo();
        QVERIFY(view->Document().Level().isModified);
        Undo();
        QVERIFY(!view->Document().Level().isModified);

        // Open drops every step, of either way.
        Redo();
        messages.answers = {MessageAnswer::No};
        files.answers = {CopySample(QStringLiteral("other.gvl"))};
        QVERIFY(frame->RouteCommand(kCmdOpen));
        QVERIFY(!frame->CommandState(kCmdUndo).enabled);
        QVERIFY(!frame->CommandState(kCmdRedo).enabled);

        // So does New: a stroke on the opened level cannot come back.
        Stroke({{1, 1}});
        messages.answers = {MessageAnswer::No};
        QVERIFY(frame->RouteCommand(kCmdNew));
        QVERIFY(!frame->CommandState(kCmdUndo).enabled);
        QCOMPARE(messages.shown, (std::vector<int>{61204, 61204}));
    }

    // While the button is held, undo does nothing; the stroke becomes one
    // step with its release, its first cell included.
    void undoDuringAStrokeDoesNothing() {
        Open(CopySample(QStringLiteral("level.gvl")));
        const std::string opened = Bytes();
        SelectTile(view->BackgroundPalette(), 6);
        QTest::mousePress(view, Qt::LeftButton, {}, CellPoint(1, 5));
        QTest::mouseMove(view, CellPoint(2, 5));
        const std::string during = Bytes();
        QVERIFY(during != opened);
        QVERIFY(!frame->CommandState(kCmdUndo).enabled);
        Undo();
        QCOMPARE(Bytes(), during);
        QTest::mouseMove(view, CellPoint(3, 5));
        QTest::mouseRelease(view, Qt::LeftButton, {}, CellPoint(3, 5));
        QCOMPARE(view->Document().Level().background[3][5], 6);
        Undo();
        QCOMPARE(Bytes(), opened);
        QVERIFY(!view->Document().Level().isModified);
    }

    // A save in the middle of a stroke: the cells painted so far are the
    // saved state, so undoing the rest of the stroke returns to it.
    void saveDuringAStroke() {
        const QString path = CopySample(QStringLiteral("level.gvl"));
        Open(path);
        SelectTile(view->BackgroundPalette(), 6);
        QTest::mousePress(view, Qt::LeftButton, {}, CellPoint(1, 5));
        QVERIFY(frame->RouteCommand(kCmdSave));
        const QByteArray saved = ReadFile(path);
        QTest::mouseMove(view, CellPoint(4, 5));
        QTest::mouseRelease(view, Qt::LeftButton, {}, CellPoint(4, 5));
        QVERIFY(view->Document().Level().isModified);
        Undo();
        QCOMPARE(QByteArray::fromStdString(Bytes()), saved);
        QVERIFY(!view->Document().Level().isModified);
    }

    // Edit Strings: Cancel drops the slot shown, but a slot stored by a
    // change of selection stays changed, and that is a step. A dialog that
    // changed nothing leaves none, though it marks the level.
    void stringsCancelThatStoredASlotIsAStep() {
        Open(CopySample(QStringLiteral("level.gvl")));
        const std::string opened = Bytes();
        {
            DialogScript cancel([](CDialog& dialog) { ClickButton(dialog, CDialog::IDCANCEL); });
            QVERIFY(frame->RouteCommand(kCmdStrings));
        }
        QVERIFY(view->Document().Level().isModified);
        QVERIFY(!frame->CommandState(kCmdUndo).enabled);

        const std::string before = view->Document().Level().strings[4];
        {
            DialogScript type([](CDialog& dialog) {
                auto* combo = qobject_cast<QComboBox*>(dialog.GetDlgItem(1007));
                for (int i = 0; i < 4; ++i)
                    QTest::keyClick(combo, Qt::Key_Down);
                Type(dialog.GetDlgItem(1009), QStringLiteral("kept"));
                QTest::keyClick(combo, Qt::Key_Down); // stores slot 4
                Type(dialog.GetDlgItem(1009), QStringLiteral("dropped"));
                ClickButton(dialog, CDialog::IDCANCEL);
            });
            QVERIFY(frame->RouteCommand(kCmdStrings));
        }
        QCOMPARE(view->Document().Level().strings[4], "kept" + before);
        QVERIFY(frame->CommandState(kCmdUndo).enabled);
        Undo();
        QCOMPARE(view->Document().Level().strings[4], before);
        QCOMPARE(Bytes(), opened);
        QVERIFY(!view->Document().Level().isModified);
        Redo();
        QCOMPARE(view->Document().Level().strings[4], "kept" + before);
    }
};

QTEST_MAIN(TestHistory)
#include "test_history.moc"
