/*
 * Expose events, a first check and the fallback timer all lead to Finish, where the done flag lets
 * only the first of them run the action. The list must not be empty: its first widget becomes the
 * parent, so destroying that widget also cancels the pending timers.
 */
#include "app/CExposureWait.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

CExposureWait::CExposureWait(const std::vector<QWidget*>& shown, std::function<void()> run)
    : QObject(shown.front()), windows(shown), action(std::move(run)) {}

void CExposureWait::Run(const std::vector<QWidget*>& windows, std::function<void()> action,
                        int fallbackMs) {
    auto* wait = new CExposureWait(windows, std::move(action));
    for (QWidget* widget : windows)
        if (QWindow* window = widget->windowHandle())
            window->installEventFilter(wait);
    QTimer::singleShot(fallbackMs, wait, &CExposureWait::Finish);
    // Already there (or never to be watched): after the events now queued.
    QTimer::singleShot(0, wait, [wait] {
        if (wait->AllExposed())
            wait->Finish();
    });
}

bool CExposureWait::AllExposed() const {
    for (QWidget* widget : windows) {
        const QWindow* window = widget->windowHandle();
        // A hidden widget, or one without a native window, does not hold the action back.
        if (window && widget->isVisible() && !window->isExposed())
            return false;
    }
    return true;
}

bool CExposureWait::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Expose && !done)
        // After the expose has been handled, so that it counts.
        QTimer::singleShot(0, this, [this] {
            if (AllExposed())
                Finish();
        });
    return QObject::eventFilter(watched, event);
}

void CExposureWait::Finish() {
    if (done)
        return;
    done = true;
    for (QWidget* widget : windows)
        if (QWindow* window = widget->windowHandle())
            window->removeEventFilter(this);
    // Held in a local, the action survives even if it destroys the first window and this object
    // with it.
    const std::function<void()> run = std::move(action);
    deleteLater();
    run();
}
