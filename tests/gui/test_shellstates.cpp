// What the frame shows of states Qt keeps apart: palettes minimized by the
// window manager, and the prompts of disabled menu items.

#include "app/CMainFrame.h"
#include "support/EditorSessionTest.h"
#include "support/ShellTestSupport.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QWindow>

#include <memory>

using namespace shelltest;
using namespace ResourceId;

class TestShellStates : public EditorSessionTest {
    Q_OBJECT

    // Minimizes the palette's window as a window manager does: the state
    // arrives at the window, not through the widget.
    static void MinimizeByWindowManager(CTilePalette& palette) {
        QVERIFY(QTest::qWaitForWindowExposed(&palette));
        palette.windowHandle()->setWindowState(Qt::WindowMinimized);
        QVERIFY(QTest::qWaitFor([&] { return palette.isMinimized(); }));
    }

private slots:
    // A minimized palette is not checked; its View item brings it back, in
    // front and checked, and the next pick hides it.
    void minimizedPaletteComesBackByItsItem_data() {
        QTest::addColumn<int>("command");
        QTest::newRow("foreground") << int(kCmdForegroundPalette);
        QTest::newRow("background") << int(kCmdBackgroundPalette);
    }
    void minimizedPaletteComesBackByItsItem() {
        QFETCH(int, command);
        MessageScript messages;
        QVERIFY(frame->RouteCommand(kCmdNew));
        CTilePalette& palette = command == kCmdForegroundPalette ? view->ForegroundPalette()
                                                                 : view->BackgroundPalette();
        QVERIFY(frame->CommandState(command).checked);

        MinimizeByWindowManager(palette);
        // The item's check follows without a command in between.
        QVERIFY(!frame->Action(command)->isChecked());
        QVERIFY(!frame->CommandState(command).checked);

        QVERIFY(frame->RouteCommand(command));
        QVERIFY(palette.isVisible());
        QVERIFY(!palette.isMinimized());
        QVERIFY(!palette.windowHandle()->windowStates().testFlag(Qt::WindowMinimized));
        QVERIFY(frame->Action(command)->isChecked());

        QVERIFY(frame->RouteCommand(command));
        QVERIFY(!palette.isVisible());
        QVERIFY(!frame->Action(command)->isChecked());
        QVERIFY(messages.shown.empty());
    }

    // Highlighting a disabled item, with the keyboard or the pointer, shows
    // its prompt; it still cannot be chosen.
    void disabledItemsShowTheirPrompts() {
        QMenu* file = frame->menuBar()->actions().first()->menu();
        QAction* save = frame->Action(kCmdSave);
        QAction* saveAs = frame->Action(kCmdSaveAs);
        file->popup(QPoint(0, 0));
        QVERIFY(QTest::qWaitForWindowExposed(file));
        QVERIFY(!save->isEnabled());

        file->setActiveAction(save);
        QCOMPARE(file->activeAction(), save);
        QCOMPARE(frame->MessageText(), QStringLiteral("Save the current Level"));

        QTest::mouseMove(file, file->actionGeometry(saveAs).center());
        QVERIFY(QTest::qWaitFor([&] { return file->activeAction() == saveAs; }));
        QCOMPARE(frame->MessageText(), QStringLiteral("Save the Level as a particular file"));

        QTest::keyClick(file, Qt::Key_Return);
        QVERIFY(!view->Document().Level().isOpen);
        file->hide();
        QCOMPARE(frame->MessageText(), QStringLiteral("Ready"));
    }
};

QTEST_MAIN(TestShellStates)
#include "test_shellstates.moc"
