#pragma once

#include <QObject>

#include <functional>
#include <vector>

class QWidget;

// Runs an action once every one of some windows is on the screen (exposed),
// from the event loop: only then does the window manager's frame around each
// one tell where windows placed beside it, and message boxes centred on it,
// must go. A window that never comes (minimized at start, no window manager
// answering) lets the action run after a fallback time all the same.
class CExposureWait : public QObject {
    Q_OBJECT
public:
    // Deletes itself once the action has run, or with the first window.
    static void Run(const std::vector<QWidget*>& windows, std::function<void()> action,
                    int fallbackMs = 3000);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CExposureWait(const std::vector<QWidget*>& windows, std::function<void()> action);
    bool AllExposed() const;
    void Finish();

    std::vector<QWidget*> windows;
    std::function<void()> action;
    bool done = false;
};
