// The Problems palette through the real window: the rows of
// examples/unfinished.gvl as its report reads them, the count, the outlines,
// an edit that mends one, rows that show their cell and open Edit Scripts
// on their line, and Validate showing the palette by itself.

#include "app/CProblemsKeeper.h"
#include "dialogs/CSlotTextDlg.h"
#include "support/EditorSessionTest.h"
#include "support/ShellTestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolBar>

using namespace shelltest;
using namespace ResourceId;

namespace {

const QStringList kUnfinishedProblems = {
    QStringLiteral("Invalid map data at location 4, 4"),
    QStringLiteral("Invalid map data at location 9, 9"),
    QStringLiteral("Player 2 start location must exist for 2-player mode"),
    QStringLiteral("Player 3 has a start location but Player 2 does not"),
    QStringLiteral("Script 2, line 3: Error: Invalid parameter to DOOR"),
};

} // namespace

class TestProblems : public EditorSessionTest {
    Q_OBJECT

    CProblemsKeeper* Keeper() const { return session->app.ProblemsKeeper(); }
    CProblemsPalette& Palette() const { return Keeper()->Palette(); }

    QStringList Rows() const {
        QStringList rows;
        for (const Problem& problem : Palette().Problems())
            rows.append(QString::fromStdString(problem.text));
        return rows;
    }

    void OpenUnfinished() {
        view->OpenLevelFile(QStringLiteral(TESSEL_SOURCE_DIR "/examples/unfinished.gvl"));
        QVERIFY(view->Document().IsOpen());
    }

    void Activate(int row) {
        QListView* list = Palette().List();
        const QModelIndex index = list->model()->index(row, 0);
        list->setCurrentIndex(index);
        QTest::keyClick(list, Qt::Key_Return);
    }

private slots:
    void listsTheLevelsProblemsAsItsReportReads() {
        OpenUnfinished();
        QVERIFY(!Palette().isVisible());
        // F8 shows the palette, the toolbar button is the same action.
        QTest::keyClick(frame, Qt::Key_F8);
        QTRY_VERIFY(Palette().isVisible());
        QVERIFY(Keeper()->ToggleAction()->isChecked());
        QVERIFY(Keeper()->ToolBar()->actions().contains(Keeper()->ToggleAction()));
        QCOMPARE(Palette().windowTitle(), QStringLiteral("Problems"));
        QTRY_COMPARE(Rows(), kUnfinishedProblems);
        QCOMPARE(Keeper()->CountPane()->text(), QStringLiteral("5 problems"));
        // While shown, the outlines are the list's cells.
        QTRY_VERIFY(view->Document().Marks().Contains(4, 4));
        QVERIFY(view->Document().Marks().Contains(9, 9));
        QTest::keyClick(frame, Qt::Key_F8);
        QTRY_VERIFY(!Palette().isVisible());
    }

    void rowsShowTheirCellAndTheirScriptLineAndAnEditMendsOne() {
        OpenUnfinished();
        Palette().show();
        QTRY_COMPARE(Rows(), kUnfinishedProblems);

        Activate(1); // Invalid map data at location 9, 9
        QCOMPARE(view->FlashingCell(), std::optional<CLevelView::Cell>(CLevelView::Cell{9, 9}));
        const QRect cell(9 * view->CellWidth() - view->ScrollX(),
                         9 * view->CellHeight() - view->ScrollY(), view->CellWidth(),
                         view->CellHeight());
        QVERIFY(QRect(QPoint(0, 0), view->ClientRect().size()).contains(cell));

        // The script row opens Edit Scripts on "Script 2" with line 3
        // selected; emptying the script there mends it.
        int slotShown = -1;
        QString selected;
        DialogScript script([&](CDialog& dialog) {
            slotShown = qobject_cast<QComboBox*>(dialog.GetDlgItem(CSlotTextDlg::kSlotCombo))
                            ->currentIndex();
            auto* edit = qobject_cast<QPlainTextEdit*>(dialog.GetDlgItem(CSlotTextDlg::kSlotEdit));
            selected = edit->textCursor().selectedText();
            edit->clear();
            ClickButton(dialog, CDialog::IDOK);
        });
        const QStringList lines = QString::fromStdString(view->Document().Level().scripts[1])
                                      .split(QStringLiteral("\r\n"));
        QVERIFY(lines.size() >= 3);
        Activate(4);
        QCOMPARE(slotShown, 1);
        QCOMPARE(selected, lines[2]);
        QVERIFY(view->Document().Level().scripts[1].empty());
        QTRY_COMPARE(Rows(), kUnfinishedProblems.mid(0, 4));
        QCOMPARE(Keeper()->CountPane()->text(), QStringLiteral("4 problems"));
    }

    // A large level is checked beside the map; its list comes all the same.
    void aLargeLevelsListComesFromTheWorker() {
        LevelData level;
        level.ApplyNewLevel(NewLevelParameters{600, 400, "tilemap.bmp"});
        level.foreground[7][8] = 200; // no element
        QVERIFY(view->InstallRecoveredLevel(std::move(level), std::string()));
        QTRY_COMPARE(
            Rows(),
            (QStringList{QStringLiteral("Unsupported map size: use 32x32"),
                         QStringLiteral("Invalid map data at location 7, 8"),
                         QStringLiteral("Player 1 start location must exist for 1-player mode")}));
        QCOMPARE(Keeper()->CountPane()->text(), QStringLiteral("3 problems"));
    }

    void validateShowsThePaletteAndSaysWhenItsReportWasNotWritten() {
        OpenUnfinished();
        QVERIFY(!Palette().isVisible());
        {
            MessageScript messages;
            QVERIFY(frame->RouteCommand(kCmdValidate));
            QCOMPARE(messages.shown, std::vector<int>{61209});
        }
        QVERIFY(Palette().isVisible());
        QCOMPARE(Rows(), kUnfinishedProblems);
        QCOMPARE(Palette().Note(), QString());
        Palette().hide();
        // A folder where the report should be: it cannot be written.
        QVERIFY(QFile::remove(QStringLiteral("valid.log")));
        QVERIFY(QDir().mkdir(QStringLiteral("valid.log")));
        {
            MessageScript messages;
            QVERIFY(frame->RouteCommand(kCmdValidate));
        }
        QVERIFY(Palette().isVisible());
        QVERIFY2(Palette().Note().startsWith(QStringLiteral("valid.log could not be written")),
                 qPrintable(Palette().Note()));
    }
};

QTEST_MAIN(TestProblems)
#include "test_problems.moc"
