#pragma once

#include "app/CEditorApp.h"
#include "app/CMainFrame.h"
#include "dialogs/CDialog.h"
#include "services/CFileDialog.h"
#include "services/CMessageBox.h"

#include <QString>
#include <QTemporaryDir>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class CLevelView;

namespace shelltest {

// Everything the designer could lose, as one comparable value: the level's
// file bytes and the view's document state.
struct EditorState {
    std::string levelBytes;
    std::string filePath;
    bool isOpen = false;
    bool isModified = false;
    int tileCount = 0;

    explicit EditorState(const CLevelView& view);
    bool operator==(const EditorState&) const = default;
};

// Plays the user at every message box while alive: records each box and
// answers questions from a queue (Cancel when it runs dry), OK boxes with
// OK. Without a script, any message box fails the running test.
class MessageScript {
public:
    MessageScript();
    ~MessageScript();
    MessageScript(const MessageScript&) = delete;
    MessageScript& operator=(const MessageScript&) = delete;

    std::vector<int> shown; // the string ids of the boxes, in order
    std::vector<MessageRequest> requests;
    std::deque<MessageAnswer> answers;
};

// One shown file dialog as the responder saw it.
struct FileRequest {
    bool open = false;
    QString defaultExtension;
    QString initialName;
    unsigned flags = 0;
    QString filter;
};

// Plays the user at every file dialog while alive: answers from a queue of
// typed names (std::nullopt is Cancel; Cancel when the queue runs dry).
class FileDialogScript {
public:
    FileDialogScript();
    ~FileDialogScript();
    FileDialogScript(const FileDialogScript&) = delete;
    FileDialogScript& operator=(const FileDialogScript&) = delete;

    std::vector<FileRequest> requests;
    std::deque<std::optional<QString>> answers;
};

// Plays the user at every modal dialog while alive.
class DialogScript {
public:
    explicit DialogScript(CDialog::ModalHook hook);
    ~DialogScript();
    DialogScript(const DialogScript&) = delete;
    DialogScript& operator=(const DialogScript&) = delete;
};

// Runs the test in a fresh temporary current folder that holds a
// "tilemap.bmp" of tileCount tiles; the old current folder comes back after.
class TempCurrentFolder {
public:
    explicit TempCurrentFolder(int tileCount = 7);
    ~TempCurrentFolder();
    TempCurrentFolder(const TempCurrentFolder&) = delete;
    TempCurrentFolder& operator=(const TempCurrentFolder&) = delete;

    QString path() const { return folder.path(); }
    QString File(const QString& name) const { return folder.filePath(name); }

private:
    QTemporaryDir folder;
    QString previous;
};

// A fresh XDG_STATE_HOME while alive, so that no editor of a test meets the
// recovery copies of another.
class FreshStateHome {
public:
    FreshStateHome();
    ~FreshStateHome();
    FreshStateHome(const FreshStateHome&) = delete;
    FreshStateHome& operator=(const FreshStateHome&) = delete;

    QString path() const { return folder.path(); }
    // Where the editor keeps its recovery copies under it.
    QString RecoveryFolder() const;

private:
    QTemporaryDir folder;
    QByteArray previous;
    bool hadPrevious = false;
};

// The editor as the program starts it, with its main window active, in a
// fresh current folder that holds a "tilemap.bmp" of tileCount tiles, and a
// fresh state folder.
class EditorSession {
public:
    explicit EditorSession(int tileCount = 7);
    // Puts the view's file calls back, as a test may have replaced them with
    // its own short-lived ones.
    ~EditorSession();
    EditorSession(const EditorSession&) = delete;
    EditorSession& operator=(const EditorSession&) = delete;

    TempCurrentFolder folder;
    FreshStateHome stateHome;
    CEditorApp app;
    CMainFrame* const frame;
    CLevelView* const view;
};

// Clicks a button of a dialog shown by a DialogScript.
void ClickButton(CDialog& dialog, int id);

// Writes a tile map bitmap of tileCount solid tiles (16 pixels high).
bool WriteTileMap(const QString& path, int tileCount);

// The bytes of a file, empty when it cannot be read.
QByteArray ReadFile(const QString& path);
// Writes bytes as the whole file at path.
void WriteBytes(const QString& path, const std::string& bytes);

// Types text into a control as key presses.
void Type(QWidget* control, const QString& text);

} // namespace shelltest
