#include "view/CToolWindow.h"

#include <QCloseEvent>
#include <QTimer>
#include <QWindow>

namespace {

constexpr Qt::WindowFlags kToolWindowFlags =
    Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint;

} // namespace

CToolWindow::CToolWindow(const QString& title) : QWidget(nullptr, kToolWindowFlags) {
    setWindowTitle(title);
    setCursor(Qt::ArrowCursor);
    move(0, 0);
}

CToolWindow::~CToolWindow() = default;

void CToolWindow::SetTopmost(bool topmost) {
    Qt::WindowFlags flags = windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, topmost);
    if (flags == windowFlags())
        return;
    // QWidget::setWindowFlags would re-create and hide the window. The
    // platform window takes the new flags in place (on X11 a mapped window
    // gets its _NET_WM_STATE_ABOVE changed), and the widget is told after.
    if (QWindow* window = windowHandle())
        window->setFlags(flags);
    overrideWindowFlags(flags);
}

bool CToolWindow::IsTopmost() const {
    return windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

bool CToolWindow::IsShown() const {
    return isVisible() && !isMinimized();
}

void CToolWindow::ShowRestored() {
    // A window the window manager minimized stays visible to Qt; show()
    // alone would leave it an icon.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
}

void CToolWindow::ToggleShown(QWidget* keepFocus) {
    // The window announces the change.
    if (IsShown()) {
        hide();
        return;
    }
    ShowRestored();
    if (!keepFocus)
        return;
    focusKeeper = keepFocus;
    BringFocusBack();
    QTimer::singleShot(kFocusReturnMs, this, [this] { focusKeeper.clear(); });
}

void CToolWindow::BringFocusBack() {
    if (!focusKeeper)
        return;
    focusKeeper->activateWindow();
    focusKeeper->setFocus(Qt::OtherFocusReason);
}

bool CToolWindow::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate && focusKeeper)
        QTimer::singleShot(0, this, &CToolWindow::BringFocusBack);
    else if (event->type() == QEvent::MouseButtonPress)
        focusKeeper.clear(); // the designer wants the window
    return QWidget::event(event);
}

void CToolWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    emit visibilityChanged(true);
}

void CToolWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    emit visibilityChanged(false);
}

void CToolWindow::closeEvent(QCloseEvent* event) {
    // Some window managers give every window a close button whatever its
    // flags ask for; a close request from the frame is refused. The
    // program's own close (the end of the run) goes through.
    if (event->spontaneous()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void CToolWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        emit visibilityChanged(IsShown());
}
