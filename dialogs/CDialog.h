#pragma once

#include "services/CResources.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <string>

class CDataExchange;
class QDialog;
class QWidget;

// A modal dialog over a dialog template. The object lives without a window;
// DoModal builds the window from the template (dialog units converted with
// the application font's metrics, controls in template order, which is also
// the tab order), fills the controls from the members, runs it and drops it.
// OK copies the controls back through DoDataExchange and closes only when
// that succeeds; Cancel, Escape and the close box close without exchange.
class CDialog {
public:
    enum Result { IDOK = 1, IDCANCEL = 2 };

    explicit CDialog(int templateId);
    virtual ~CDialog();
    CDialog(const CDialog&) = delete;
    CDialog& operator=(const CDialog&) = delete;

    // Runs the dialog; returns IDOK or IDCANCEL.
    int DoModal(QWidget* parent = nullptr);

    // Copies controls to members (true) or members to controls (false).
    // False when a value was refused: the message has been shown and the
    // control concerned has the focus. Does nothing without a window.
    bool UpdateData(bool saveAndValidate);

    // Closes the window with result; no exchange.
    void EndDialog(int result);

    // The control with id while the window exists, else nullptr.
    QWidget* GetDlgItem(int id) const;
    // The window while DoModal runs, else nullptr.
    QDialog* window() const { return dialogWindow; }
    int templateId() const { return resourceId; }

    // Tests replace the modal loop: with a hook set, DoModal shows the window
    // without a loop and calls the hook, which plays the user; a dialog the
    // hook leaves open counts as cancelled. An empty hook restores the loop.
    using ModalHook = std::function<void(CDialog& dialog)>;
    static void SetModalHook(ModalHook hook);

protected:
    virtual void DoDataExchange(CDataExchange& dx) = 0;
    // After the window and its controls exist: connect control signals here.
    virtual void OnCreateControls() {}
    // Fills the controls; runs when the window opens.
    virtual void OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();

private:
    friend class CDataExchange;
    friend class CDialogWindow;

    // What a text control was given, so that a text the user left alone
    // goes back as the very bytes it came from.
    struct ShownText {
        QString shown;
        std::string bytes;
    };

    void BuildControls(QDialog& window, const DialogResource& resource);

    int resourceId;
    QDialog* dialogWindow = nullptr;
    std::map<int, QWidget*> controls;
    std::map<int, ShownText> shownTexts;
};
