#pragma once

#include <QPointer>
#include <QWidget>

// A floating tool window of the map: a small caption and no parent, no
// close, minimize or maximize button, above all windows while the map has
// the focus. A close request from the window manager is refused, so the
// window goes only when the program hides it or ends.
class CToolWindow : public QWidget {
    Q_OBJECT
public:
    explicit CToolWindow(const QString& title);
    ~CToolWindow() override;

    // Keeps the window above all others, or puts it back into the normal
    // order, without hiding, moving or activating it.
    void SetTopmost(bool topmost);
    bool IsTopmost() const;

    // Shown to the designer: visible, and not minimized by the window manager.
    bool IsShown() const;
    // Shows the window, brought back first if it was minimized, and raises it.
    void ShowRestored();
    // Hides a shown window, shows a hidden or minimized one. Given
    // keepFocus, a window brought back leaves the keyboard focus with it,
    // also when the window manager activates the window a moment later (a
    // click into the window ends that).
    void ToggleShown(QWidget* keepFocus = nullptr);

signals:
    // The window was shown or hidden, or minimized or brought back.
    void visibilityChanged(bool visible);

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // How long after a restore an activation of the window is undone.
    static constexpr int kFocusReturnMs = 1500;
    void BringFocusBack();

    QPointer<QWidget> focusKeeper;
};
