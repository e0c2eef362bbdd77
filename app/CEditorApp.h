#pragma once

#include "services/CCommandTarget.h"
#include "services/ResourceIds.h"

#include <QString>

#include <memory>
#include <thread>

class CMainFrame;
class CProblemsKeeper;
class CRecoveryKeeper;
class CTerminationSignals;

// The application object: creates and shows the main frame, and handles the
// application's commands, About (57664) and Exit (57665). Construct it after
// the QApplication; it takes no command-line options.
class CEditorApp : public CCommandTarget {
public:
    static constexpr int kCmdAbout = ResourceId::kCmdAbout;
    static constexpr int kCmdExit = ResourceId::kCmdExit;

    CEditorApp();
    ~CEditorApp() override;

    // Creates the main frame and shows it. False when there is none to show.
    bool InitInstance();
    // What the start does once the main frame and the foreground palette
    // are on the screen: offers a recovery copy left behind, and unless one
    // was recovered opens the level named at start, if any (levelPath ""
    // for none), as OpenAtStart.
    void StartWhenShown(const QString& levelPath);
    // Opens the level named at start as File > Open does once its dialog has
    // chosen it, with the same messages on failure; the editor stays open.
    void OpenAtStart(const QString& levelPath);
    // The recovery copies of the frame's level, or nullptr before InitInstance.
    CRecoveryKeeper* RecoveryKeeper() const { return recoveryKeeper; }
    // The live list of the level's problems, or nullptr before InitInstance.
    CProblemsKeeper* ProblemsKeeper() const { return problemsKeeper; }
    // The main frame, or nullptr before InitInstance.
    CMainFrame* MainFrame() const { return mainFrame.get(); }

    void OnAppAbout();
    // Asks the main frame to close, as its close box does.
    void OnAppExit();

private:
    // Fills Qt's font database while the frame is built; joined on exit.
    std::jthread fontWarmUp;
    std::unique_ptr<CMainFrame> mainFrame;
    // Both live as long as the frame, whose children they are.
    CRecoveryKeeper* recoveryKeeper = nullptr;
    CProblemsKeeper* problemsKeeper = nullptr;
    CTerminationSignals* terminationSignals = nullptr;
};
