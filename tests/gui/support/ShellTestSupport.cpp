/*
 * Plays the user and the surroundings of the editor under test: scripted answers for its boxes and
 * dialogs, a private current folder and state folder, and typed keys and clicks. A script installs
 * a static hook in its constructor and takes it out in its destructor, so two scripts of one kind
 * do not nest: when the inner one ends, the default is back, not the outer script. EditorSession
 * builds on the folder helpers and starts the application once they are in place.
 */
#include "ShellTestSupport.h"

#include "level/LevelFile.h"
#include "view/CLevelView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QTest>

namespace shelltest {

namespace {

// A test program that shows a message box no script answers would wait for
// a click forever; it fails the running test at once instead, naming the box.
MessageAnswer FailUnscriptedMessage(const MessageRequest& request) {
    const QString failure =
        QStringLiteral("unexpected message box \"%1\": \"%2\"").arg(request.caption, request.text);
    QTest::qFail(qPrintable(failure), __FILE__, __LINE__);
    // qFail records the failure and returns here, so the box still needs an answer: Ok where that
    // is the sole button, otherwise Cancel.
    return request.buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::Cancel;
}

// Every GUI test program links this file, so each starts with the failing
// responder in place.
[[maybe_unused]] const bool kUnscriptedMessagesFail = [] {
    // Runs while this file's static objects are initialised, so no test has to install the
    // responder itself.
    CMessageBox::SetResponder(FailUnscriptedMessage);
    return true;
}();

} // namespace

// The level is compared in serialised form, so any change that reaches the file bytes makes two
// states differ.
EditorState::EditorState(const CLevelView& view)
    : levelBytes(LevelFile::Serialize(view.Document().Level())),
      filePath(view.Document().Level().filePath), isOpen(view.Document().Level().isOpen),
      isModified(view.Document().Level().isModified), tileCount(view.BackgroundStrip().tileCount) {}

MessageScript::MessageScript() {
    // The responder holds this, which is why the script cannot be copied and has to outlive the
    // boxes it answers.
    CMessageBox::SetResponder([this](const MessageRequest& request) {
        shown.push_back(request.stringId);
        requests.push_back(request);
        // An OK box is recorded but takes nothing from the queue, so a test queues answers for its
        // questions alone.
        if (request.buttons == MessageButtons::Ok)
            return MessageAnswer::Ok;
        if (answers.empty())
            return MessageAnswer::Cancel;
        const MessageAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    });
}

MessageScript::~MessageScript() {
    CMessageBox::SetResponder(FailUnscriptedMessage);
}

FileDialogScript::FileDialogScript() {
    CFileDialog::SetResponder([this](const CFileDialog& dialog) -> std::optional<QString> {
        requests.push_back({dialog.isOpenDialog(), dialog.defaultExtension(), dialog.initialName(),
                            dialog.flags(), dialog.filter()});
        if (answers.empty())
            return std::nullopt;
        // Both reads of the front entry come before pop_front destroys it. The separate flag keeps
        // a typed empty name apart from Cancel.
        const QString answer = answers.front().value_or(QString());
        const bool cancelled = !answers.front().has_value();
        answers.pop_front();
        if (cancelled)
            return std::nullopt;
        return answer;
    });
}

FileDialogScript::~FileDialogScript() {
    CFileDialog::SetResponder({});
}

DialogScript::DialogScript(CDialog::ModalHook hook) {
    CDialog::SetModalHook(std::move(hook));
}

DialogScript::~DialogScript() {
    CDialog::SetModalHook({});
}

// previous is read before the current folder changes. With tileCount 0 the folder starts empty,
// without a bitmap.
TempCurrentFolder::TempCurrentFolder(int tileCount) : previous(QDir::currentPath()) {
    QDir::setCurrent(folder.path());
    if (tileCount > 0)
        WriteTileMap(folder.filePath(QStringLiteral("tilemap.bmp")), tileCount);
}

// Members are destroyed after this body, so the process has left the folder by the time
// QTemporaryDir removes it.
TempCurrentFolder::~TempCurrentFolder() {
    QDir::setCurrent(previous);
}

namespace {

// Called from EditorSession's initialiser list. folder, stateHome and app are declared before
// frame, so the editor starts with both folders already in place.
CMainFrame* StartedFrame(CEditorApp& app) {
    if (!app.InitInstance())
        QTest::qFail("the main frame did not start", __FILE__, __LINE__);
    CMainFrame* frame = app.MainFrame();
    frame->activateWindow();
    if (!QTest::qWaitForWindowActive(frame))
        QTest::qFail("the main window did not become active", __FILE__, __LINE__);
    return frame;
}

} // namespace

// hadPrevious tells an unset variable from one set to an empty value: the destructor removes the
// first and puts the second back.
FreshStateHome::FreshStateHome()
    : previous(qgetenv("XDG_STATE_HOME")),
      hadPrevious(qEnvironmentVariableIsSet("XDG_STATE_HOME")) {
    qputenv("XDG_STATE_HOME", QFile::encodeName(folder.path()));
}

FreshStateHome::~FreshStateHome() {
    if (hadPrevious)
        qputenv("XDG_STATE_HOME", previous);
    else
        qunsetenv("XDG_STATE_HOME");
}

QString FreshStateHome::RecoveryFolder() const {
    return folder.filePath(QStringLiteral("tessel/recovery"));
}

EditorSession::EditorSession(int tileCount)
    : folder(tileCount), frame(StartedFrame(app)), view(&frame->levelView) {}

EditorSession::~EditorSession() {
    // The view belongs to the frame of app, a member, so it still exists while this body runs.
    view->Document().SetFileOps(&FileOps::Default());
}

void ClickButton(CDialog& dialog, int id) {
    QTest::mouseClick(dialog.GetDlgItem(id), Qt::LeftButton);
}

bool WriteTileMap(const QString& path, int tileCount) {
    QImage image(16 * tileCount, 16, QImage::Format_RGB32);
    for (int i = 0; i < tileCount; ++i) {
        for (int y = 0; y < 16; ++y) {
            // Red wraps at 256, so tile 9 gets 270 % 256 = 14, while blue, 40 + i, still tells
            // neighbours apart.
            for (int x = 0; x < 16; ++x)
                image.setPixel(i * 16 + x, y, qRgb(30 * i % 256, 200, 40 + i));
        }
    }
    return image.save(path, "BMP");
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteBytes(const QString& path, const std::string& bytes) {
    QFile file(path);
    // A failed check returns from this helper alone; the calling test runs on, already marked as
    // failed.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes.data(), qint64(bytes.size())), qint64(bytes.size()));
}

void Type(QWidget* control, const QString& text) {
    // QTest's key clicks know ASCII only; other characters come as the text
    // of a key without a key code, as an input method sends them.
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(control, c.toLatin1());
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(control, &press);
        QApplication::sendEvent(control, &release);
    }
}

} // namespace shelltest
