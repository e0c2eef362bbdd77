/*
 * Drives the editor's main window as a user would and checks what it shows: menus, toolbar,
 * shortcuts, status bar, command states and closing, with a few checks of the command router,
 * lock-key panes and file dialog on their own. Before each test a fresh application is started,
 * with no level open, and it is destroyed afterwards. Most tests send a command id through the
 * frame or trigger its action, then read back the action, the widget or the recorded dialog
 * requests. Command states are held twice, as the router's answer and as the action's enabled and
 * checked flags, and several tests check that the two agree.
 */
#include "app/CCommandRouter.h"
#include "app/CEditorApp.h"
#include "app/CMainFrame.h"
#include "app/LockKeys.h"
#include "services/CFileDialog.h"
#include "services/CStringTable.h"
#include "support/ShellTestSupport.h"
#include "support/TileTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <iterator>
#include <map>
#include <memory>

using namespace shelltest;

namespace {

// A stand-in target: a table of the ids it is given, all with one fixed
// state, whose handlers record what reaches them.
class CStandIn : public CCommandTarget {
public:
    CStandIn(const std::vector<int>& ids, bool enabled) {
        std::vector<CCommandEntry> table;
        for (const int id : ids)
            table.push_back({id, CCommandEntry::EnabledWhile([enabled] { return enabled; }),
                             [this, id] { executed.push_back(id); }});
        // The table is built first and handed over in one piece; the local is not used after the
        // move.
        SetCommands(std::move(table));
    }

    // Ids in the order their handlers ran. A refused command leaves no trace here, which is how
    // the router test tells refusal from execution.
    std::vector<int> executed;
};

// One expected menu line. The text keeps its ampersand because it is compared with the action's
// raw text, mnemonic included.
struct MenuEntry {
    int id; // 0 for a separator
    const char* text;
};

// Menu 128 as the editor shows it.
const std::vector<std::pair<const char*, std::vector<MenuEntry>>> kMenu = {
    {"&File",
     {{57600, "&New..."},
      {57601, "&Open..."},
      {57603, "&Save"},
      {32778, "Save &As..."},
      {0, ""},
      {32786, "&Validate"},
      {32785, "&Export..."},
      {0, ""},
      {57665, "E&xit"}}},
    {"&Edit",
     {{32780, "Level &Properties..."}, {32781, "Edit &Strings..."}, {32784, "Edit S&cripts..."}}},
    {"&View",
     {{32772, "Zoom x&1"},
      {32773, "Zoom x&2"},
      {32774, "Zoom x&3"},
      {32775, "Zoom x&4"},
      {0, ""},
      {59392, "&Toolbar"},
      {59393, "&Status Bar"},
      {32771, "&Background Palette"},
      {32776, "&Foreground Palette"},
      {32779, "&Grid"}}},
    {"&Help", {{57664, "&About Tessel..."}}},
};

} // namespace

// Each test gets its own application through init, so a test may leave toolbars hidden, a level
// open or the window closed without putting them back.
class TestMainFrame : public QObject {
    Q_OBJECT

    std::unique_ptr<CEditorApp> app;
    // Borrowed from the application. It is valid from init until cleanup resets app, and is
    // cleared there so that no stale pointer stays behind.
    CMainFrame* frame = nullptr;

private slots:
    // Qt Test calls this before every test function and every data row. When a check fails here
    // the test function is not run, so the tests use frame without a null check.
    void init() {
        app = std::make_unique<CEditorApp>();
        QVERIFY(app->InitInstance());
        frame = app->MainFrame();
        QVERIFY(frame);
    }
    void cleanup() {
        app.reset();
        frame = nullptr;
    }

    // The targets are asked in the order given to SetTargets. With 1 and 2 in the view and 2 and 3
    // in the frame target, id 2 stops at the view while id 3 passes it and reaches the frame
    // target.
    void routerOffersInOrderAndRefusesDisabled() {
        CStandIn view({1, 2}, true);
        CStandIn frameTarget({2, 3}, true);
        CStandIn application({4}, false);
        CCommandRouter router;
        router.SetTargets({&view, &frameTarget, &application});

        QVERIFY(router.Execute(2)); // both handle it: the first one wins
        QCOMPARE(view.executed, std::vector<int>{2});
        QVERIFY(frameTarget.executed.empty());
        QVERIFY(router.Execute(3)); // not the view's: reaches the next
        QCOMPARE(frameTarget.executed, std::vector<int>{3});
        QVERIFY(!router.Update(4).enabled);
        QVERIFY(!router.Execute(4)); // disabled: never carried out
        QVERIFY(application.executed.empty());
        // An id that no target knows still reads as enabled and unchecked, yet Execute returns
        // false. An enabled answer alone is therefore no proof that a command can be carried out.
        const CCmdUI nobody = router.Update(99);
        QVERIFY(nobody.enabled && !nobody.checked);
        QVERIFY(!router.Execute(99));

        // A disabling answer early in the chain holds even though a later
        // target would carry the command out.
        CStandIn blocker({5}, false);
        CStandIn doer({5}, true);
        router.SetTargets({&blocker, &doer});
        QVERIFY(!router.Execute(5));
        QVERIFY(doer.executed.empty() && blocker.executed.empty());
        // Offered directly, a disabled command is taken and not carried out.
        QVERIFY(blocker.OnCommand(5));
        QVERIFY(blocker.executed.empty());
        // The result of OnCommand tells whether the id is in the target's table, not whether its
        // handler ran: 5 gives true with nothing executed, 6 gives false.
        QVERIFY(!blocker.OnCommand(6));
    }

    // The view announces every change of its state, and the frame's items
    // and buttons follow at once, without a menu being opened.
    void itemsFollowTheViewsAnnouncements() {
        TempCurrentFolder folder;
        CLevelView& view = frame->levelView;
        view.OnFileNew(); // not through the frame
        QVERIFY(frame->Action(ResourceId::kCmdSave)->isEnabled());
        QVERIFY(frame->Action(ResourceId::kCmdBackgroundPalette)->isChecked());
        // The zoom items behave as one group: choosing x3 has to clear x1, which is the checked
        // one at start-up.
        view.SetZoom(3);
        QVERIFY(frame->Action(ResourceId::kCmdZoom3)->isChecked());
        QVERIFY(!frame->Action(ResourceId::kCmdZoom1)->isChecked());
        // The grid is on to begin with, so a single call turns it off and must clear the check
        // mark.
        view.OnViewGrid();
        QVERIFY(!frame->Action(ResourceId::kCmdGrid)->isChecked());
        // The palettes are hidden directly here, not by their commands, so the check marks can
        // only follow if the frame hears of the change from the view.
        view.ForegroundPalette().hide();
        QVERIFY(!frame->Action(ResourceId::kCmdForegroundPalette)->isChecked());
        view.BackgroundPalette().hide();
        QVERIFY(!frame->Action(ResourceId::kCmdBackgroundPalette)->isChecked());
    }

    // A pane shows its text while its key is locked, nothing while it is
    // not, and its text greyed where the platform does not tell.
    void lockKeyPanes_data() {
        // The state travels as an int and is cast back in the test, so the enum needs no metatype
        // declaration of its own for QFETCH.
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("on") << int(LockKeys::State::On) << "NUM" << true;
        QTest::newRow("off") << int(LockKeys::State::Off) << "" << true;
        QTest::newRow("unknown") << int(LockKeys::State::Unknown) << "NUM" << false;
    }
    void lockKeyPanes() {
        QFETCH(int, state);
        QFETCH(QString, text);
        QFETCH(bool, enabled);
        // Off and Unknown must stay distinct: Off gives an empty text in an enabled pane, Unknown
        // keeps the text but disables the pane.
        const LockKeys::Pane pane =
            LockKeys::PaneFor(LockKeys::State(state), QStringLiteral("NUM"));
        QCOMPARE(pane.text, text);
        QCOMPARE(pane.enabled, enabled);
    }

    void frameHasTitleIconAndTheViewAsItsPane() {
        QCOMPARE(frame->windowTitle(), QStringLiteral("CODENAME: Gravel-Rush Level Editor"));
        const QList<QSize> sizes = frame->windowIcon().availableSizes();
        QVERIFY(sizes.contains(QSize(32, 32)));
        QVERIFY(sizes.contains(QSize(16, 16)));
        // The cast gives both sides the type QWidget*, so the comparison is between pointers of
        // one type.
        QCOMPARE(frame->centralWidget(), static_cast<QWidget*>(&frame->levelView));
        QVERIFY(frame->isVisible());
    }

    void menuHoldsEveryCommandInOrder() {
        const QList<QAction*> popups = frame->menuBar()->actions();
        // The size is compared before any indexing. A failed QCOMPARE returns from the test, so
        // the loop below cannot run past the end of either list. The same order is kept for the
        // items of each popup.
        QCOMPARE(popups.size(), qsizetype(kMenu.size()));
        for (std::size_t m = 0; m < kMenu.size(); ++m) {
            QCOMPARE(popups[qsizetype(m)]->text(), QString::fromLatin1(kMenu[m].first));
            const QList<QAction*> items = popups[qsizetype(m)]->menu()->actions();
            QCOMPARE(items.size(), qsizetype(kMenu[m].second.size()));
            for (qsizetype i = 0; i < items.size(); ++i) {
                const MenuEntry& entry = kMenu[m].second[std::size_t(i)];
                QAction* item = items[i];
                // Id 0 and a separator must imply each other. A separator has no command data,
                // text or prompt to compare, so the rest of the loop body is skipped for it.
                QCOMPARE(item->isSeparator(), entry.id == 0);
                if (entry.id == 0)
                    continue;
                QCOMPARE(item->data().toInt(), entry.id);
                QCOMPARE(item->text(), QString::fromLatin1(entry.text));
                // The keys belong to separate QShortcut objects, which
                // acceleratorsAreBoundToTheirCommands looks at. A shortcut on the action as well
                // would make the same key ambiguous in Qt.
                QVERIFY(item->shortcut().isEmpty());
                QCOMPARE(item->statusTip(), CStringTable::Prompt(entry.id));
                QVERIFY(!item->statusTip().isEmpty());
            }
        }
        // The check mark is independent of the enabled state: without a level Zoom x1 is checked
        // although its command is disabled.
        QVERIFY(frame->Action(32772)->isChecked()); // Zoom x1
    }

    void toolbarHasButtonsInOrderWithTooltips() {
        QToolBar* toolBar = frame->toolBar();
        QCOMPARE(toolBar->allowedAreas(), Qt::AllToolBarAreas);
        QVERIFY(toolBar->isMovable());
        QCOMPARE(toolBar->iconSize(), QSize(16, 15));
        // The expected buttons from left to right, with 0 for a separator. About comes last, and a
        // later test relies on that to find its button.
        const std::vector<int> expected = {57600, 57601, 57603, 0, 32780, 32781,
                                           32784, 0,     32786, 0, 57664};
        const QList<QAction*> buttons = toolBar->actions();
        QCOMPARE(buttons.size(), qsizetype(expected.size()));
        for (std::size_t i = 0; i < expected.size(); ++i) {
            QAction* button = buttons[qsizetype(i)];
            QCOMPARE(button->isSeparator(), expected[i] == 0);
            if (expected[i] == 0)
                continue;
            QCOMPARE(button->data().toInt(), expected[i]);
            QCOMPARE(button->toolTip(), CStringTable::Tooltip(expected[i]));
            QVERIFY(!button->icon().pixmap(QSize(16, 15)).isNull());
            // Menu and toolbar share one action per command, so an icon given for the button would
            // also appear in the menu unless it is switched off there.
            QVERIFY(!button->isIconVisibleInMenu());
        }
        // One tooltip is compared with a literal, because the loop above only shows that the
        // button agrees with the string table, not that the table holds the right text.
        QCOMPARE(frame->Action(57600)->toolTip(), QStringLiteral("New"));
    }

    void startUpDisablesEveryLevelCommand() {
        // These commands need an open level. The router's answer and the action's flag are checked
        // separately, since the action only holds the state of its last refresh.
        for (const int id : {57603, 32778, 32780, 32781, 32784, 32785, 32786, 32772, 32773, 32774,
                             32775, 32779, 32771}) {
            QVERIFY2(!frame->CommandState(id).enabled, qPrintable(QString::number(id)));
            QVERIFY2(!frame->Action(id)->isEnabled(), qPrintable(QString::number(id)));
        }
        for (const int id : {57600, 57601, 57665, 57664, 59392, 59393, 32776})
            QVERIFY2(frame->Action(id)->isEnabled(), qPrintable(QString::number(id)));
        // This matches the two lists above: the foreground palette's command is enabled and its
        // window is up without a level, while the background palette's command is disabled and its
        // window is hidden.
        QVERIFY(frame->levelView.ForegroundPalette().isVisible());
        QVERIFY(!frame->levelView.BackgroundPalette().isVisible());
    }

    // A disabled command is refused whatever sends it, and its enabling
    // state follows the view before a menu opens.
    void disabledCommandsAreRefused() {
        FileDialogScript files;
        // Both ways in are tried: RouteCommand has to refuse by itself, and trigger does nothing
        // on a disabled action. Neither may get as far as asking for a file name.
        QVERIFY(!frame->RouteCommand(32778)); // Save As without a level
        frame->Action(32778)->trigger();
        QVERIFY(files.requests.empty());

        {
            // Behind the frame's back: the document tells nobody.
            const QSignalBlocker quiet(&frame->levelView.Document());
            // With the document's signals blocked the view has nothing to announce, so the action
            // still holds its old disabled state after the level appears.
            tiletest::EditLevel(frame->levelView,
                                [](LevelData& level) { level.ApplyNewLevel({}); });
        }
        QMenu* file = frame->menuBar()->actions().first()->menu();
        // Emitting the signal by hand has the effect of opening the menu without showing it. The
        // refresh has to happen here, or Save As would stay disabled although a level is open.
        emit file->aboutToShow();
        QVERIFY(frame->Action(32778)->isEnabled());
        frame->Action(32778)->trigger();
        // Exactly one request: the two refused attempts above left none, and the enabled action
        // asks once.
        QCOMPARE(files.requests.size(), std::size_t{1});
    }

    void commandsTheViewDoesNotHandleReachFrameAndApplication() {
        QToolBar* toolBar = frame->toolBar();
        QVERIFY(frame->Action(59392)->isChecked());
        QVERIFY(frame->RouteCommand(59392));
        // isHidden tells whether the bar itself was hidden, whatever the state of its parent
        // window, which isVisible would mix in.
        QVERIFY(toolBar->isHidden());
        QVERIFY(!frame->Action(59392)->isChecked());
        // The second toggle goes through the action instead of RouteCommand, so both paths are
        // seen to reach the frame's handler, and the bar is back afterwards.
        frame->Action(59392)->trigger();
        QVERIFY(!toolBar->isHidden());

        QVERIFY(frame->RouteCommand(59393));
        QVERIFY(frame->statusBar()->isHidden());
        QVERIFY(!frame->Action(59393)->isChecked());
        QVERIFY(frame->RouteCommand(59393));
        QVERIFY(!frame->statusBar()->isHidden());

        std::vector<int> shown;
        // The callback runs while the dialog is up. It has to click OK, since that is what ends
        // the dialog and lets the trigger below return. The list is declared before the script so
        // that it outlives the callback writing to it.
        DialogScript dialogs([&](CDialog& dialog) {
            shown.push_back(dialog.templateId());
            QCOMPARE(dialog.window()->windowTitle(), QStringLiteral("About Tessel"));
            QTest::mouseClick(qobject_cast<QWidget*>(dialog.GetDlgItem(CDialog::IDOK)),
                              Qt::LeftButton);
        });
        frame->toolBar()->actions().last()->trigger(); // the About button
        QCOMPARE(shown, std::vector<int>{100});
    }

    // The table binds the pane keys to commands nobody handles, and the
    // clipboard keys, undo and redo to the view's commands.
    void acceleratorsAreBoundToTheirCommands() {
        std::map<QKeySequence, int> keys;
        // The map is used as a set of key sequences. Two shortcuts on the same sequence fall into
        // one entry, so the count below is one of distinct keys.
        for (QShortcut* shortcut : frame->findChildren<QShortcut*>())
            keys[shortcut->key()] = 0;
        const std::pair<const char*, int> table[] = {
            {"Ctrl+C", 57634}, {"Ctrl+Ins", 57634},     {"Ctrl+V", 57637}, {"Shift+Ins", 57637},
            {"Ctrl+X", 57635}, {"Shift+Del", 57635},    {"Ctrl+Z", 57643}, {"Alt+Backspace", 57643},
            {"Ctrl+Y", 57644}, {"Ctrl+Shift+Z", 57644}, {"F6", 57680},     {"Shift+F6", 57681}};
        // New, Open and Save's keys of their own, beside the table.
        const std::pair<const char*, int> fileKeys[] = {
            {"Ctrl+N", 57600}, {"Ctrl+O", 57601}, {"Ctrl+S", 57603}};
        for (const auto& [key, id] : table)
            QVERIFY2(keys.count(QKeySequence(QString::fromLatin1(key))) == 1, key);
        for (const auto& [key, id] : fileKeys)
            QVERIFY2(keys.count(QKeySequence(QString::fromLatin1(key))) == 1, key);
        // Together with the lookups above this makes the set exact: 12 table keys and 3 file keys,
        // so any further shortcut in the frame raises the count past 15 and fails.
        QCOMPARE(keys.size(), std::size(table) + std::size(fileKeys));
        for (const int id : {57680, 57681}) {
            CCmdUI ui;
            ui.id = id;
            // False means that the view does not know the id at all. The checks below expect true
            // with enabled cleared, which means the view owns the command but cannot carry it out
            // now. RouteCommand returns false in both cases.
            QVERIFY(!frame->levelView.OnUpdateCommand(ui));
            QVERIFY(!frame->RouteCommand(id));
        }
        // Copy, cut and paste are the view's: nothing to copy or cut
        // without a selection, nowhere to paste without a level.
        for (const int id : {57634, 57635, 57637}) {
            CCmdUI ui;
            ui.id = id;
            QVERIFY(frame->levelView.OnUpdateCommand(ui));
            QVERIFY(!ui.enabled);
            QVERIFY(!frame->RouteCommand(id));
        }
        // Undo and redo are the view's, disabled while there is nothing to
        // undo or redo.
        for (const int id : {57643, 57644}) {
            CCmdUI ui;
            ui.id = id;
            QVERIFY(frame->levelView.OnUpdateCommand(ui));
            QVERIFY(!ui.enabled);
            QVERIFY(!frame->RouteCommand(id));
        }
    }

    void statusBarShowsReadyPromptsAndLockKeys() {
        QCOMPARE(frame->MessageText(), QStringLiteral("Ready"));

        // Hovering a toolbar button shows its prompt; leaving brings "Ready" back.
        auto* button =
            qobject_cast<QToolButton*>(frame->toolBar()->widgetForAction(frame->Action(57601)));
        // A null result would mean that the toolbar does not hold the frame's own action for this
        // id.
        QVERIFY(button);
        // The enter and leave events are sent by hand, so the test does not depend on where the
        // real pointer is.
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QApplication::sendEvent(button, &enter);
        QCOMPARE(frame->MessageText(), QStringLiteral("Open a Level"));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(button, &leave);
        QCOMPARE(frame->MessageText(), QStringLiteral("Ready"));

        // Highlighting a menu item shows its prompt.
        QMenu* file = frame->menuBar()->actions().first()->menu();
        // popup returns at once, unlike exec, so the test can go on while the menu is open. The
        // menu has to be exposed before an item is made active in it.
        file->popup(QPoint(0, 0));
        QVERIFY(QTest::qWaitForWindowExposed(file));
        file->setActiveAction(frame->Action(57600));
        QCOMPARE(frame->MessageText(), QStringLiteral("Create a new Level Map"));
        file->hide();

        // Offscreen there is no keyboard to ask: the panes keep their
        // texts, greyed.
        for (const auto& [id, text] : {std::pair{59137, "CAP"}, {59138, "NUM"}, {59139, "SCRL"}}) {
            // The ids name the panes, not commands, and the text must survive the Unknown state
            // that lockKeyPanes checks on its own.
            QLabel* pane = frame->Indicator(id);
            QVERIFY(pane);
            QCOMPARE(pane->text(), QString::fromLatin1(text));
            QVERIFY(!pane->isEnabled());
        }
    }

    void activatingTheWindowFocusesTheView() {
        frame->activateWindow();
        // A widget reports focus only while its window is active, so the last check would fail
        // without this wait.
        QVERIFY(QTest::qWaitForWindowActive(frame));
        // Focus is taken away first, so that only the handling of the activation event can bring
        // it back. The event is sent by hand because the window is active already and would not
        // get another.
        frame->levelView.clearFocus();
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(frame, &activate);
        QVERIFY(frame->levelView.hasFocus());
    }

    // With no level the window closes at once, by the close box or by Exit.
    void closingWithoutALevelAsksNothing_data() {
        QTest::addColumn<bool>("byExit");
        QTest::newRow("close box") << false;
        QTest::newRow("exit") << true;
    }
    void closingWithoutALevelAsksNothing() {
        QFETCH(bool, byExit);
        MessageScript messages;
        QSignalSpy closed(frame, &CMainFrame::closed);
        if (byExit)
            QVERIFY(frame->RouteCommand(57665));
        else
            QVERIFY(frame->close());
        QVERIFY(!frame->isVisible());
        // Both ways of closing must announce it exactly once; a second signal would count as 2
        // here.
        QCOMPARE(closed.count(), 1);
        QVERIFY(messages.shown.empty());
    }

    void fileDialogFiltersAndNames() {
        QCOMPARE(CFileDialog::NameFilters(QString::fromLatin1(CFileDialog::kLevelFilter)),
                 (QStringList{QStringLiteral("Gravel-Rush Level (*.gvl)"),
                              QStringLiteral("All Files (*)")}));
        const QString folder = QDir::tempPath();
        // A name without an extension gets the default one and is placed in the given folder.
        QCOMPARE(CFileDialog::CompletePath(QStringLiteral("level"), folder, QStringLiteral("gvl")),
                 QDir(folder).filePath(QStringLiteral("level.gvl")));
        QCOMPARE(
            CFileDialog::CompletePath(QStringLiteral("level.txt"), folder, QStringLiteral("gvl")),
            QDir(folder).filePath(QStringLiteral("level.txt")));
        // An absolute path ignores the folder argument, and only the last part of the path is
        // searched for an extension: the dot in "a.b" does not count, so ".cpp" is still added.
        QCOMPARE(
            CFileDialog::CompletePath(QStringLiteral("/a.b/level"), folder, QStringLiteral("cpp")),
            QStringLiteral("/a.b/level.cpp"));
    }

    // The real dialog: a typed name gets the default extension, and the
    // current folder stays where it was.
    void platformSaveDialogKeepsTheCurrentFolder() {
        TempCurrentFolder here(0);
        QTemporaryDir elsewhere;
        const QString initial = QDir(elsewhere.path()).filePath(QStringLiteral("old.gvl"));
        CFileDialog dialog(false, QStringLiteral("gvl"), initial,
                           CFileDialog::OverwritePrompt | CFileDialog::NoChangeDir |
                               CFileDialog::HideReadOnly,
                           QString::fromLatin1(CFileDialog::kLevelFilter));
        // DoModal blocks in its own event loop, so the typing has to be queued beforehand. The
        // zero timer fires once that loop runs and finds the dialog as the active modal widget.
        QTimer::singleShot(0, [] {
            auto* shown = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!shown)
                return;
            QLineEdit* name = shown->findChild<QLineEdit*>();
            name->setText(QStringLiteral("typed"));
            QTest::keyClick(name, Qt::Key_Return);
        });
        QVERIFY(dialog.DoModal());
        // Only "typed" was entered: the folder comes from the initial path and the extension from
        // the dialog's default, replacing the proposed old.gvl.
        QCOMPARE(dialog.GetPathName(),
                 QDir(elsewhere.path()).filePath(QStringLiteral("typed.gvl")));
        QCOMPARE(dialog.GetFileName(), QStringLiteral("typed.gvl"));
        // The current folder is reported with symbolic links resolved, while a temporary path may
        // contain one, so the expected side is made canonical first.
        QCOMPARE(QDir::currentPath(), QDir(here.path()).canonicalPath());
    }
};

// The test class is declared in a source file, so its moc output has to be included below, after
// the class definition.
QTEST_MAIN(TestMainFrame)
#include "test_mainframe.moc"
