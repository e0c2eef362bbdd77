#include "app/CEditorApp.h"
#include "app/CMainFrame.h"
#include "check/Exporter.h"
#include "level/LevelFile.h"
#include "support/EditorSessionTest.h"
#include "support/ShellTestSupport.h"
#include "support/TileTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace shelltest;
using tiletest::EditLevel;
using namespace ResourceId;

namespace {

const QString kSample = QStringLiteral(TESSEL_SOURCE_DIR "/examples/first-steps.gvl");
// A level whose map holds two invalid cells, (4, 4) and (9, 9).
const QString kUnfinished = QStringLiteral(TESSEL_SOURCE_DIR "/examples/unfinished.gvl");
// The invalid cells of MarkedLevel: a column and row swapped would name
// other cells.
constexpr int kMarkedCells[2][2] = {{3, 7}, {8, 2}};
constexpr QRgb kRed = 0xffff0000u;

std::string Native(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// A stand-in for "the level as the designer sees it": every stored field
// and the three document flags.
struct Snapshot {
    std::string bytes;
    std::string filePath;
    bool isOpen;
    bool isModified;
    int tileCount;
    bool backgroundShown;

    explicit Snapshot(const CLevelView& view)
        : bytes(view.Document().Level().isOpen ? LevelFile::Serialize(view.Document().Level())
                                               : std::string()),
          filePath(view.Document().Level().filePath), isOpen(view.Document().Level().isOpen),
          isModified(view.Document().Level().isModified),
          tileCount(view.BackgroundStrip().tileCount),
          backgroundShown(view.BackgroundPalette().isVisible()) {}

    bool operator==(const Snapshot&) const = default;
};

// A save dialog as Save As and Export show it: no initial name, flags 14.
void CheckSaveRequest(const FileRequest& request, const char* extension, const char* filter) {
    QVERIFY(!request.open);
    QCOMPARE(request.defaultExtension, QString::fromLatin1(extension));
    QCOMPARE(request.initialName, QString());
    QCOMPARE(request.flags, 14u);
    QCOMPARE(request.filter, QString::fromLatin1(filter));
}

// Writes a copy of the sample level at path whose only invalid cells are
// kMarkedCells, each made as unfinished.gvl makes its cell (4, 4).
bool WriteMarkedLevel(const QString& path) {
    const LevelFile::ReadResult unfinished = LevelFile::Read(Native(kUnfinished));
    LevelFile::ReadResult level = LevelFile::Read(Native(kSample));
    if (!unfinished || !level)
        return false;
    for (const auto& [x, y] : kMarkedCells) {
        level->background[x][y] = unfinished->background[4][4];
        level->foreground[x][y] = unfinished->foreground[4][4];
    }
    return LevelFile::Write(*level, Native(path));
}

void Click(CDialog& dialog, int id) {
    QTest::mouseClick(qobject_cast<QWidget*>(dialog.GetDlgItem(id)), Qt::LeftButton);
}

} // namespace

class TestDocuments : public EditorSessionTest {
    Q_OBJECT

    // Picks a background tile in its palette and clicks a cell with the mouse.
    void Paint(int column, int row, int tile) {
        QTest::mouseClick(&view->BackgroundPalette(), Qt::LeftButton, {},
                          CTilePalette::TilePosition(tile) + QPoint(3, 3));
        QCOMPARE(view->BackgroundPalette().selected, tile);
        const QPoint cell(column * view->CellWidth() + 3, row * view->CellHeight() + 3);
        QTest::mouseClick(view, Qt::LeftButton, {}, view->ClientRect().topLeft() + cell);
    }

    int Cell(int column, int row) const { return view->Document().Level().background[column][row]; }

    // A fresh level with one painted cell, modified and never saved.
    void NewPaintedLevel() {
        QVERIFY(frame->RouteCommand(kCmdNew));
        Paint(2, 3, 3);
        QCOMPARE(Cell(2, 3), 3);
        QVERIFY(view->Document().Level().isModified);
    }

    QString CopySample(const QString& name) {
        const QString path = folder->File(name);
        QFile::copy(kSample, path);
        return path;
    }

private slots:
    // Two main windows in one process, each with its level: what one
    // creates, edits and undoes the other never sees.
    void twoWindowsHoldTwoLevels() {
        CMainFrame second(&session->app);
        second.show();
        QVERIFY(QTest::qWaitForWindowExposed(&second));
        QVERIFY(second.RouteCommand(kCmdNew));
        QVERIFY(second.levelView.Document().IsOpen());
        QVERIFY(!view->Document().IsOpen());
        QVERIFY(frame->RouteCommand(kCmdNew));
        Paint(2, 3, 4);
        QCOMPARE(Cell(2, 3), 4);
        QCOMPARE(second.levelView.Document().Level().background[2][3], 0);
        QVERIFY(!second.levelView.Document().CanUndo());
        QVERIFY(second.CommandState(kCmdSave).enabled);
        QVERIFY(frame->RouteCommand(kCmdUndo));
        QVERIFY(!second.RouteCommand(kCmdUndo));
        QCOMPARE(Cell(2, 3), 0);
        // Closing the second window asks about its own level only.
        MessageScript messages;
        messages.answers = {MessageAnswer::No};
        QVERIFY(second.close());
        QCOMPARE(messages.shown, std::vector<int>{61204});
        QVERIFY(view->Document().IsOpen());
    }

    // The designer's first session: New, paint, Save (through Save As), paint
    // and Save again in place, New, then Open of the saved file.
    void newPaintSaveAndOpen() {
        MessageScript messages;
        FileDialogScript files;
        QVERIFY(view->ForegroundPalette().isVisible());
        QVERIFY(!view->BackgroundPalette().isVisible());

        NewPaintedLevel();
        QCOMPARE(view->Document().Level().width, 32);
        QCOMPARE(view->Document().Level().title, std::string("New Level"));
        QCOMPARE(view->Document().Level().filePath, std::string());
        QVERIFY(view->BackgroundPalette().isVisible());
        QCOMPARE(view->BackgroundStrip().tileCount, 7);
        QVERIFY(frame->Action(kCmdSave)->isEnabled());

        files.answers = {QStringLiteral("first")};
        QVERIFY(frame->RouteCommand(kCmdSave));
        QCOMPARE(files.requests.size(), std::size_t{1});
        CheckSaveRequest(files.requests[0], "gvl",
                         "Gravel-Rush Level (*.gvl)|*.gvl|All Files (*.*)|*.*||");
        const QString saved = folder->File(QStringLiteral("first.gvl"));
        QCOMPARE(view->Document().Level().filePath, Native(saved));
        QVERIFY(!view->Document().Level().isModified);
        QCOMPARE(ReadFile(saved).size(), 2138);

        Paint(4, 4, 5);
        QVERIFY(frame->RouteCommand(kCmdSave)); // in place, without a dialog
        QCOMPARE(files.requests.size(), std::size_t{1});
        QVERIFY(!view->Document().Level().isModified);
        const QByteArray written = ReadFile(saved);
        QCOMPARE(written.toStdString(), LevelFile::Serialize(view->Document().Level()));

        QVERIFY(frame->RouteCommand(kCmdNew)); // not modified: no question
        QCOMPARE(Cell(2, 3), 0);
        QCOMPARE(view->Document().Level().filePath, std::string());

        messages.answers = {MessageAnswer::No};
        files.answers = {saved};
        QVERIFY(frame->RouteCommand(kCmdOpen));
        QCOMPARE(messages.shown, std::vector<int>{61204});
        QCOMPARE(messages.requests[0].caption, QStringLiteral("Tessel"));
        QCOMPARE(messages.requests[0].text,
                 QStringLiteral("Would you like to save the current level?"));
        QVERIFY(messages.requests[0].buttons == MessageButtons::YesNoCancel);
        const FileRequest& open = files.requests.back();
        QVERIFY(open.open);
        QCOMPARE(open.defaultExtension, QStringLiteral("gvl"));
        QCOMPARE(open.flags, 4108u);
        QCOMPARE(Cell(2, 3), 3);
        QCOMPARE(Cell(4, 4), 5);
        QVERIFY(!view->Document().Level().isModified);
        QCOMPARE(view->Document().Level().filePath, Native(saved));
        QCOMPARE(view->Document().Level().tileMapPath, std::string("tilemap.bmp"));
        QCOMPARE(view->BackgroundPalette().selected, 0);

        QVERIFY(frame->RouteCommand(kCmdSave));
        QCOMPARE(ReadFile(saved), written);
    }

    // Open as the first command of the run installs the level as New does:
    // the background palette appears, fitted to the tiles, and the level
    // commands become available without a menu being opened.
    void openAsTheFirstCommandShowsTheBackgroundPalette() {
        FileDialogScript files;
        QVERIFY(!view->BackgroundPalette().isVisible());
        QVERIFY(!frame->Action(kCmdSave)->isEnabled());
        files.answers = {CopySample(QStringLiteral("sample.gvl"))};
        QVERIFY(frame->RouteCommand(kCmdOpen));
        QVERIFY(view->Document().Level().isOpen);
        QVERIFY(view->BackgroundPalette().isVisible());
        QCOMPARE(view->BackgroundPalette().height(), CTilePalette::kPitch + CTilePalette::kMargin);
        QVERIFY(frame->Action(kCmdSave)->isEnabled());
        QVERIFY(frame->Action(kCmdBackgroundPalette)->isChecked());
    }

    // A level opened, looked at in every dialog (OK, nothing typed) and saved
    // is byte-identical to its file.
    void openAndSaveWithoutEditsIsByteIdentical() {
        MessageScript messages;
        FileDialogScript files;
        const QString path = CopySample(QStringLiteral("sample.gvl"));
        const QByteArray original = ReadFile(path);
        files.answers = {path};
        QVERIFY(frame->RouteCommand(kCmdOpen));
        QVERIFY(view->Document().Level().isOpen);
        DialogScript dialogs([](CDialog& dialog) {
            if (auto* combo = qobject_cast<QComboBox*>(dialog.GetDlgItem(1007))) {
                for (int i = 1; i < combo->count(); ++i)
                    QTest::keyClick(combo, Qt::Key_Down);
            }
            Click(dialog, CDialog::IDOK);
        });
        for (const int id : {kCmdProperties, kCmdStrings, 32784})
            QVERIFY(frame->RouteCommand(id));
        QVERIFY(view->Document().Level().isModified);
        QVERIFY(frame->RouteCommand(kCmdSave));
        QCOMPARE(ReadFile(path), original);
        QVERIFY(messages.shown.empty());
    }

    // The save question on New, Open and closing: Cancel, No, and Yes with a
    // Save As that is cancelled, fails or succeeds.
    void saveQuestion_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("saveAs"); // "" cancels the dialog
        QTest::addColumn<bool>("goesOn");
        QTest::addColumn<QList<int>>("messages");
        const int yes = int(MessageAnswer::Yes);
        const int no = int(MessageAnswer::No);
        const int cancel = int(MessageAnswer::Cancel);
        const QString good = QStringLiteral("kept");
        const QString bad = QStringLiteral("missing/kept");
        for (const char* c : {"new", "open", "close"}) {
            const QString command = QString::fromLatin1(c);
            QTest::addRow("%s, cancel", c)
                << command << cancel << QString() << false << QList<int>{61204};
            QTest::addRow("%s, no", c) << command << no << QString() << true << QList<int>{61204};
            QTest::addRow("%s, yes, save as cancelled", c)
                << command << yes << QString() << false << QList<int>{61204};
            QTest::addRow("%s, yes, save failed", c)
                << command << yes << bad << false << QList<int>{61204, 61207};
            QTest::addRow("%s, yes, saved", c)
                << command << yes << good << true << QList<int>{61204};
        }
    }
    void saveQuestion() {
        QFETCH(QString, command);
        QFETCH(int, answer);
        QFETCH(QString, saveAs);
        QFETCH(bool, goesOn);
        QFETCH(QList<int>, messages);
        const QString sample = CopySample(QStringLiteral("sample.gvl"));
        NewPaintedLevel();

        MessageScript script;
        FileDialogScript files;
        script.answers = {MessageAnswer(answer)};
        if (answer == int(MessageAnswer::Yes))
            files.answers.push_back(saveAs.isEmpty() ? std::nullopt : std::optional(saveAs));
        files.answers.push_back(sample); // the level to open
        bool closed = false;
        if (command == QLatin1String("close"))
            closed = frame->close();
        else
            QVERIFY(frame->RouteCommand(command == QLatin1String("new") ? kCmdNew : kCmdOpen));

        QCOMPARE(QList<int>(script.shown.begin(), script.shown.end()), messages);
        const bool saved = QFile::exists(folder->File(QStringLiteral("kept.gvl")));
        QCOMPARE(saved, saveAs == QLatin1String("kept"));
        if (command == QLatin1String("close")) {
            QCOMPARE(closed, goesOn);
            QCOMPARE(frame->isVisible(), !goesOn);
        } else if (goesOn && command == QLatin1String("new")) {
            QCOMPARE(Cell(2, 3), 0);
            QCOMPARE(view->Document().Level().filePath, std::string());
        } else if (goesOn) {
            QCOMPARE(view->Document().Level().filePath, Native(sample));
            QVERIFY(!view->Document().Level().isModified);
        }
        if (!goesOn) {
            QCOMPARE(Cell(2, 3), 3);
            QVERIFY(view->Document().Level().isModified);
            QCOMPARE(view->Document().Level().filePath, std::string());
            QVERIFY(frame->isVisible());
        }
    }

    // Open with No and a cancelled file dialog keeps the modified level.
    void openCancelledAfterNoKeepsTheLevel() {
        NewPaintedLevel();
        MessageScript messages;
        FileDialogScript files;
        messages.answers = {MessageAnswer::No};
        files.answers = {std::nullopt};
        const Snapshot before(*view);
        QVERIFY(frame->RouteCommand(kCmdOpen));
        QCOMPARE(files.requests.size(), std::size_t{1});
        QVERIFY(Snapshot(*view) == before);
    }

    // Every failure leaves the level, the strip and the palettes as they were.
    void failuresChangeNothing() {
        MessageScript messages;
        FileDialogScript files;

        // No tile map: New shows the strip's message and installs nothing.
        QFile::rename(QStringLiteral("tilemap.bmp"), QStringLiteral("away.bmp"));
        QVERIFY(frame->RouteCommand(kCmdNew));
        QCOMPARE(messages.shown, std::vector<int>{61205});
        QVERIFY(!view->Document().Level().isOpen);
        QVERIFY(!view->BackgroundPalette().isVisible());
        QFile::rename(QStringLiteral("away.bmp"), QStringLiteral("tilemap.bmp"));

        NewPaintedLevel();
        const Snapshot before(*view);

        // A file cut short.
        const QString sample = CopySample(QStringLiteral("sample.gvl"));
        const QString cut = folder->File(QStringLiteral("cut.gvl"));
        QFile cutFile(cut);
        QVERIFY(cutFile.open(QIODevice::WriteOnly));
        cutFile.write(ReadFile(sample).left(100));
        cutFile.close();
        messages.shown.clear();
        messages.answers = {MessageAnswer::No};
        files.answers = {cut};
        QVERIFY(frame->RouteCommand(kCmdOpen));
        QCOMPARE(messages.shown, (std::vector<int>{61204, 61208}));
        QVERIFY(Snapshot(*view) == before);

        // A good file without a tile map to show it with.
        QFile::remove(QStringLiteral("tilemap.bmp"));
        messages.shown.clear();
        messages.answers = {MessageAnswer::No};
        files.answers = {sample};
        QVERIFY(frame->RouteCommand(kCmdOpen));
        QCOMPARE(messages.shown, (std::vector<int>{61204, 61205, 61208}));
        QVERIFY(Snapshot(*view) == before);

        // New with the tile map gone: only the strip's message.
        messages.shown.clear();
        messages.answers = {MessageAnswer::No};
        QVERIFY(frame->RouteCommand(kCmdNew));
        QCOMPARE(messages.shown, (std::vector<int>{61204, 61205}));
        QVERIFY(Snapshot(*view) == before);

        // A save into a folder that is gone.
        files.answers = {QStringLiteral("gone/level")};
        messages.shown.clear();
        QVERIFY(frame->RouteCommand(kCmdSave));
        QCOMPARE(messages.shown, std::vector<int>{61207});
        QVERIFY(Snapshot(*view) == before);
    }

    void validateAndExport() {
        MessageScript messages;
        FileDialogScript files;

        // A new level has no player 1 start: it fails, and Export stops.
        NewPaintedLevel();
        QVERIFY(frame->RouteCommand(kCmdValidate));
        QCOMPARE(messages.shown, std::vector<int>{61209});
        const QByteArray failedLog = ReadFile(QStringLiteral("valid.log"));
        QVERIFY(failedLog.contains("Validating map data..."));
        QVERIFY(failedLog.contains("Player 1 start location must exist for 1-player mode"));
        QVERIFY(frame->RouteCommand(kCmdExport));
        QCOMPARE(messages.shown, (std::vector<int>{61209, 61209}));
        QVERIFY(files.requests.empty());

        // The finished sample passes and exports.
        messages.answers = {MessageAnswer::No};
        files.answers = {CopySample(QStringLiteral("sample.gvl"))};
        QVERIFY(frame->RouteCommand(kCmdOpen));
        messages.shown.clear();
        QVERIFY(frame->RouteCommand(kCmdValidate));
        QCOMPARE(messages.shown, std::vector<int>{61210});
        QVERIFY(!ReadFile(QStringLiteral("valid.log")).contains("Error"));

        files.answers = {QStringLiteral("Level One")};
        QVERIFY(frame->RouteCommand(kCmdExport));
        CheckSaveRequest(files.requests.back(), "cpp",
                         "C++ Source file (*.cpp)|*.cpp|All Files (*.*)|*.*||");
        const std::optional<std::string> source =
            ExportSource(view->Document().Level(), "Level One.cpp");
        QVERIFY(source);
        QCOMPARE(ReadFile(folder->File(QStringLiteral("Level One.cpp"))).toStdString(), *source);
        QCOMPARE(messages.shown, std::vector<int>{61210}); // success shows nothing
        QVERIFY(!view->Document().Level().isModified);

        files.answers = {std::nullopt};
        QVERIFY(frame->RouteCommand(kCmdExport));
        files.answers = {QStringLiteral("gone/level")};
        QVERIFY(frame->RouteCommand(kCmdExport));
        QCOMPARE(messages.shown, (std::vector<int>{61210, 61211}));
    }

    // After a failed Validate (or Export) the cells the report names are
    // outlined in red, until the next edit, undo, New or Open; a valid level
    // shows none.
    void failedValidationOutlinesTheNamedCells() {
        MessageScript messages;
        FileDialogScript files;
        const QString unfinished = folder->File(QStringLiteral("marked.gvl"));
        QVERIFY(WriteMarkedLevel(unfinished));
        files.answers = {unfinished};
        QVERIFY(frame->RouteCommand(kCmdOpen));
        QVERIFY(frame->RouteCommand(kCmdZoom2));

        // The map as painted without marks, and with the 2-pixel frames of
        // zoom 2 along the edges of cells (3, 7) and (8, 2) over it.
        QImage plain;
        const QRect cells[] = {QRect(3 * 32, 7 * 32, 32, 32), QRect(8 * 32, 2 * 32, 32, 32)};
        // The two cells as painted without marks.
        const auto unmarked = [&] {
            const QImage client = tiletest::GrabClient(*view);
            for (const QRect& cell : cells)
                if (client.copy(cell) != plain.copy(cell))
                    return false;
            return true;
        };
        const auto outlined = [&] {
            QImage expected = plain;
            for (const QRect& cell : cells)
                for (int v = 0; v < 32; ++v)
                    for (int u = 0; u < 32; ++u)
                        if (u < 2 || u >= 30 || v < 2 || v >= 30)
                            expected.setPixel(cell.x() + u, cell.y() + v, kRed);
            return tiletest::GrabClient(*view) == expected;
        };
        plain = tiletest::GrabClient(*view);
        QVERIFY(frame->RouteCommand(kCmdValidate));
        QCOMPARE(messages.shown, std::vector<int>{61209});
        QCOMPARE(view->Document().Marks().Count(), std::size_t{2});
        for (const auto& [x, y] : kMarkedCells)
            QVERIFY(view->Document().Marks().Contains(x, y));
        QVERIFY(outlined());

        // An edit anywhere drops them; so do undo and redo.
        Paint(1, 2, 1);
        QVERIFY(unmarked());
        QVERIFY(frame->RouteCommand(kCmdUndo));
        QVERIFY(frame->RouteCommand(kCmdValidate));
        QVERIFY(outlined());
        QVERIFY(frame->RouteCommand(kCmdRedo));
        QVERIFY(unmarked());
        QVERIFY(frame->RouteCommand(kCmdUndo));

        // Export validates first, and marks the same.
        QVERIFY(frame->RouteCommand(kCmdExport));
        QVERIFY(outlined());
        QVERIFY(files.requests.size() == 1); // no save dialog for a failed level

        // Open and New drop them.
        files.answers = {unfinished};
        QVERIFY(frame->RouteCommand(kCmdOpen));
        QVERIFY(unmarked());
        QVERIFY(frame->RouteCommand(kCmdValidate));
        QVERIFY(outlined());
        QVERIFY(frame->RouteCommand(kCmdNew));
        QVERIFY(view->Document().Marks().empty());

        // A valid level shows nothing after its Validate.
        messages.answers = {MessageAnswer::No};
        files.answers = {CopySample(QStringLiteral("sample.gvl"))};
        QVERIFY(frame->RouteCommand(kCmdOpen));
        plain = tiletest::GrabClient(*view);
        messages.shown.clear();
        QVERIFY(frame->RouteCommand(kCmdValidate));
        QCOMPARE(messages.shown, std::vector<int>{61210});
        QVERIFY(view->Document().Marks().empty());
        QVERIFY(unmarked());
    }

    void levelPropertiesThroughItsCommand() {
        QVERIFY(frame->RouteCommand(kCmdNew));
        EditLevel(*view, [&](LevelData& level) {
            level.playersAllowed = {2, 0, 1, 0}; // as a file may hold them
            level.isModified = false;
        });

        DialogScript cancel([](CDialog& dialog) { Click(dialog, CDialog::IDCANCEL); });
        QVERIFY(frame->RouteCommand(kCmdProperties));
        QVERIFY(!view->Document().Level().isModified);
        QCOMPARE(view->Document().Level().playersAllowed,
                 (std::array<std::uint8_t, 4>{2, 0, 1, 0}));

        DialogScript ok([](CDialog& dialog) {
            QVERIFY(qobject_cast<QCheckBox*>(dialog.GetDlgItem(1010))->isChecked());
            Type(dialog.GetDlgItem(1004), QStringLiteral("!"));
            Click(dialog, CDialog::IDOK);
        });
        QVERIFY(frame->RouteCommand(kCmdProperties));
        QVERIFY(view->Document().Level().isModified);
        QCOMPARE(view->Document().Level().title, std::string("!New Level"));
        QCOMPARE(view->Document().Level().playersAllowed,
                 (std::array<std::uint8_t, 4>{1, 0, 1, 0}));

        DialogScript none([](CDialog& dialog) {
            for (const int id : {1010, 1012})
                QTest::mouseClick(dialog.GetDlgItem(id), Qt::LeftButton);
            Click(dialog, CDialog::IDOK);
        });
        QVERIFY(frame->RouteCommand(kCmdProperties));
        QCOMPARE(view->Document().Level().playersAllowed,
                 (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
    }

    // Either closing of Edit Strings marks the level modified; the dialog
    // reopens on its last slot, also after New.
    void stringsThroughItsCommand() {
        MessageScript messages;
        QVERIFY(frame->RouteCommand(kCmdNew));
        EditLevel(*view, [&](LevelData& level) { level.isModified = false; });
        DialogScript cancel([](CDialog& dialog) { Click(dialog, CDialog::IDCANCEL); });
        QVERIFY(frame->RouteCommand(kCmdStrings));
        QVERIFY(view->Document().Level().isModified);

        DialogScript type([](CDialog& dialog) {
            auto* combo = qobject_cast<QComboBox*>(dialog.GetDlgItem(1007));
            for (int i = 0; i < 5; ++i)
                QTest::keyClick(combo, Qt::Key_Down);
            Type(dialog.GetDlgItem(1009), QStringLiteral("five"));
            Click(dialog, CDialog::IDOK);
        });
        QVERIFY(frame->RouteCommand(kCmdStrings));
        QCOMPARE(view->Document().Level().strings[5], std::string("five"));

        messages.answers = {MessageAnswer::No};
        QVERIFY(frame->RouteCommand(kCmdNew));
        DialogScript look([](CDialog& dialog) {
            QCOMPARE(qobject_cast<QComboBox*>(dialog.GetDlgItem(1007))->currentIndex(), 5);
            QCOMPARE(qobject_cast<QPlainTextEdit*>(dialog.GetDlgItem(1009))->toPlainText(),
                     QString());
            Click(dialog, CDialog::IDOK);
        });
        QVERIFY(frame->RouteCommand(kCmdStrings));
        QCOMPARE(view->Document().Level().strings[5], std::string());
    }
};

QTEST_MAIN(TestDocuments)
#include "test_documents.moc"
