#include "app/CEditorApp.h"

#include "app/CAboutDlg.h"
#include "app/CExposureWait.h"
#include "app/CMainFrame.h"
#include "app/CProblemsKeeper.h"
#include "app/CRecoveryKeeper.h"
#include "app/CTerminationSignals.h"
#include "app/PoolThreads.h"
#include "services/CResources.h"
#include "services/CStringTable.h"

#include <QApplication>
#include <QFontDatabase>

namespace {
constexpr int kAppName = ResourceId::kAppName;
} // namespace

CEditorApp::CEditorApp() {
    SetCommands({
        {kCmdAbout, CCommandEntry::Always(), [this] { OnAppAbout(); }},
        {kCmdExit, CCommandEntry::Always(), [this] { OnAppExit(); }},
    });
    QCoreApplication::setApplicationName(CStringTable::Get(kAppName));
    // The organization Qt would keep settings under; the editor keeps none.
    QCoreApplication::setOrganizationName(QStringLiteral("Local AppWizard-Generated Applications"));
}

CEditorApp::~CEditorApp() = default;

bool CEditorApp::InitInstance() {
    // The first text the frame lays out needs the font database, whose
    // set-up (fontconfig) is the largest single cost of the start; its
    // functions are thread-safe, so it is filled beside the frame's creation.
    fontWarmUp = std::jthread([] { (void)QFontDatabase::families(); });
    PoolThreads::StartAndKeep();
    QApplication::setWindowIcon(CResources::Icon(CMainFrame::kResourceId));
    mainFrame = std::make_unique<CMainFrame>(this);
    // The palettes are windows of their own, so the run ends when the frame
    // closes, not when the last window does.
    QObject::connect(mainFrame.get(), &CMainFrame::closed, [] { QCoreApplication::quit(); });
    problemsKeeper = new CProblemsKeeper(*mainFrame);
    recoveryKeeper = new CRecoveryKeeper(*mainFrame);
    recoveryKeeper->setParent(mainFrame.get());
    // A logout or shutdown: a last copy of unsaved changes, then the end.
    terminationSignals = new CTerminationSignals(mainFrame.get());
    QObject::connect(terminationSignals, &CTerminationSignals::terminationRequested, recoveryKeeper,
                     [this](int signalNumber) {
                         recoveryKeeper->KeepLastCopy();
                         QCoreApplication::exit(128 + signalNumber);
                     });
    mainFrame->show();
    return true;
}

void CEditorApp::StartWhenShown(const QString& levelPath) {
    if (!mainFrame)
        return;
    CLevelView& view = mainFrame->levelView;
    CExposureWait::Run({mainFrame.get(), &view.ForegroundPalette()}, [this, levelPath] {
        const bool recovered = recoveryKeeper->OfferAtStart();
        if (!recovered && !levelPath.isEmpty())
            OpenAtStart(levelPath);
    });
}

void CEditorApp::OpenAtStart(const QString& levelPath) {
    if (mainFrame)
        mainFrame->levelView.OpenLevelFile(levelPath);
}

void CEditorApp::OnAppAbout() {
    CAboutDlg about;
    about.DoModal(mainFrame.get());
}

void CEditorApp::OnAppExit() {
    if (mainFrame)
        mainFrame->close(); // the same close request as the close box
}
