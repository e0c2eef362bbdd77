// Starting the editor: what its arguments ask for, the level named at
// start, and where the tile map of a level is found (the current folder,
// beside the level, the installed sample).

#include "app/CEditorApp.h"
#include "app/CMainFrame.h"
#include "app/CommandLine.h"
#include "level/TileMapSearch.h"
#include "support/ShellTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace shelltest;
using namespace ResourceId;

namespace {

const QString kSample = QStringLiteral(TESSEL_SOURCE_DIR "/examples/first-steps.gvl");
const QString kTextFile = QStringLiteral(TESSEL_SOURCE_DIR "/tests/gui/fixtures/text.bmp");

std::string Native(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// A folder under root, made on the way.
QString Folder(const QTemporaryDir& root, const QString& name) {
    QDir(root.path()).mkpath(name);
    return QDir(root.path()).filePath(name);
}

} // namespace

class TestStartup : public QObject {
    Q_OBJECT

    // The places a tile map may be: the current folder, the level's folder
    // and the installation's data folder, each holding a tile map of its
    // own tile count (0: none).
    std::unique_ptr<QTemporaryDir> root;
    std::unique_ptr<TempCurrentFolder> current;
    QString levelFolder;
    QString dataFolder;
    std::unique_ptr<CEditorApp> app;
    CMainFrame* frame = nullptr;
    CLevelView* view = nullptr;

    void Lay(int here, int beside, int installed) {
        current = std::make_unique<TempCurrentFolder>(here);
        root = std::make_unique<QTemporaryDir>();
        levelFolder = Folder(*root, QStringLiteral("levels"));
        dataFolder = Folder(*root, QStringLiteral("share/tessel"));
        if (beside > 0)
            QVERIFY(
                WriteTileMap(QDir(levelFolder).filePath(QStringLiteral("tilemap.bmp")), beside));
        if (installed > 0)
            QVERIFY(
                WriteTileMap(QDir(dataFolder).filePath(QStringLiteral("tilemap.bmp")), installed));
        QVERIFY(QFile::copy(kSample, LevelPath()));
        Start();
    }

    void Start() {
        app = std::make_unique<CEditorApp>();
        QVERIFY(app->InitInstance());
        frame = app->MainFrame();
        view = &frame->levelView;
        view->Document().SetDataFolder(Native(dataFolder));
    }

    QString LevelPath() const { return QDir(levelFolder).filePath(QStringLiteral("level.gvl")); }

private slots:
    void cleanup() {
        app.reset();
        current.reset();
        root.reset();
    }

    void commandLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("text");  // a part of the text
        QTest::addColumn<QString>("level"); // relative to the current folder
        const int run = int(CommandLine::Outcome::Run);
        const int print = int(CommandLine::Outcome::Print);
        const int fail = int(CommandLine::Outcome::Fail);
        QTest::newRow("nothing") << QStringList{} << run << QString() << QString();
        QTest::newRow("a level") << QStringList{QStringLiteral("a.gvl")} << run << QString()
                                 << QStringLiteral("a.gvl");
        QTest::newRow("a level in a folder") << QStringList{QStringLiteral("sub/b.gvl")} << run
                                             << QString() << QStringLiteral("sub/b.gvl");
        QTest::newRow("a level named like an option")
            << QStringList{QStringLiteral("--"), QStringLiteral("-c.gvl")} << run << QString()
            << QStringLiteral("-c.gvl");
        QTest::newRow("help") << QStringList{QStringLiteral("--help")} << print
                              << QStringLiteral("[options] [LEVEL]") << QString();
        QTest::newRow("-h") << QStringList{QStringLiteral("-h")} << print
                            << QStringLiteral("Shows the version and exits.") << QString();
        QTest::newRow("version") << QStringList{QStringLiteral("--version")} << print
                                 << QStringLiteral("tessel " TESSEL_VERSION "\n") << QString();
        QTest::newRow("-v") << QStringList{QStringLiteral("-v")} << print
                            << QStringLiteral("tessel " TESSEL_VERSION "\n") << QString();
        QTest::newRow("unknown option")
            << QStringList{QStringLiteral("--bogus")} << fail
            << QStringLiteral("tessel: Unknown option 'bogus'.\nTry 'tessel --help'") << QString();
        // Qt's own options are not read either.
        QTest::newRow("a Qt option")
            << QStringList{QStringLiteral("-platform"), QStringLiteral("xcb")} << fail
            << QStringLiteral("Unknown option 'platform'") << QString();
        QTest::newRow("two levels") << QStringList{QStringLiteral("a.gvl"), QStringLiteral("b.gvl")}
                                    << fail << QStringLiteral("one level at most") << QString();
    }
    void commandLine() {
        QFETCH(QStringList, arguments);
        QFETCH(int, outcome);
        QFETCH(QString, text);
        QFETCH(QString, level);
        const CommandLine line =
            CommandLine::Parse(QStringList{QStringLiteral("tessel")} + arguments);
        QCOMPARE(int(line.outcome), outcome);
        QVERIFY2(line.text.contains(text), qPrintable(line.text));
        QCOMPARE(line.levelPath,
                 level.isEmpty() ? QString() : QDir::current().absoluteFilePath(level));
    }

    // The tile map read for a level: the first of the current folder, the
    // level's folder and the installed sample that is there. The level
    // records "tilemap.bmp" whichever was read.
    void tileMapLookup_data() {
        QTest::addColumn<int>("here");
        QTest::addColumn<int>("beside");
        QTest::addColumn<int>("installed");
        QTest::addColumn<int>("tiles");
        QTest::newRow("the current folder first") << 7 << 16 << 24 << 7;
        QTest::newRow("beside the level") << 0 << 16 << 24 << 16;
        QTest::newRow("the installed sample") << 0 << 0 << 24 << 24;
    }
    void tileMapLookup() {
        QFETCH(int, here);
        QFETCH(int, beside);
        QFETCH(int, installed);
        QFETCH(int, tiles);
        Lay(here, beside, installed);
        app->OpenAtStart(LevelPath()); // no message box: the default responder fails on one
        QVERIFY(view->Document().Level().isOpen);
        QCOMPARE(view->BackgroundStrip().tileCount, tiles);
        QCOMPARE(view->Document().Level().tileMapPath, std::string("tilemap.bmp"));
        QCOMPARE(view->Document().Level().filePath, Native(LevelPath()));
        QVERIFY(!view->Document().Level().isModified);
        QVERIFY(view->BackgroundPalette().isVisible());
    }

    // New has no level: the current folder, then the sample.
    void newLevelTakesTheSampleWithoutATileMapHere() {
        Lay(0, 16, 24);
        QVERIFY(frame->RouteCommand(kCmdNew));
        QCOMPARE(view->BackgroundStrip().tileCount, 24);
        QCOMPARE(view->Document().Level().tileMapPath, std::string("tilemap.bmp"));
    }

    // No tile map anywhere: the messages of old, naming "tilemap.bmp" of the
    // current folder. A file that is there but no bitmap is the one read
    // and fails, even with a good one further on.
    void failuresKeepTheirMessages_data() {
        QTest::addColumn<bool>("badBeside");
        QTest::newRow("none anywhere") << false;
        QTest::newRow("no bitmap beside the level") << true;
    }
    void failuresKeepTheirMessages() {
        QFETCH(bool, badBeside);
        Lay(0, 0, badBeside ? 24 : 0);
        if (badBeside)
            QVERIFY(
                QFile::copy(kTextFile, QDir(levelFolder).filePath(QStringLiteral("tilemap.bmp"))));
        MessageScript messages;
        app->OpenAtStart(LevelPath());
        QCOMPARE(messages.shown, (std::vector<int>{61205, 61208}));
        QVERIFY(!view->Document().Level().isOpen);
        QVERIFY(frame->isVisible());
        messages.shown.clear();
        QVERIFY(frame->RouteCommand(kCmdNew));
        // New looks only here and at the sample.
        QCOMPARE(messages.shown, badBeside ? std::vector<int>{} : std::vector<int>{61205});
        QCOMPARE(view->Document().Level().isOpen, badBeside);
    }

    // A level named at start that cannot be read: message 61208, and the
    // editor stays open without a level.
    void levelAtStartThatCannotBeRead() {
        Lay(7, 0, 0);
        MessageScript messages;
        app->OpenAtStart(QDir(levelFolder).filePath(QStringLiteral("missing.gvl")));
        QCOMPARE(messages.shown, std::vector<int>{61208});
        QVERIFY(!view->Document().Level().isOpen);
        QVERIFY(frame->isVisible());
        QVERIFY(!view->BackgroundPalette().isVisible());
    }

    // Started as the installation lays it out, the editor looks for the
    // sample in the data folder beside its program's folder.
    void dataFolderFollowsTheProgram() {
        Lay(7, 0, 0);
        CEditorApp fresh;
        QVERIFY(fresh.InitInstance());
        const std::string program = Native(QCoreApplication::applicationFilePath());
        QCOMPARE(fresh.MainFrame()->levelView.Document().DataFolder(),
                 TileMapSearch::DataFolderOf(program, TESSEL_DATA_FROM_PROGRAMS));
        QVERIFY(!fresh.MainFrame()->levelView.Document().DataFolder().empty());
    }
};

QTEST_MAIN(TestStartup)
#include "test_startup.moc"
