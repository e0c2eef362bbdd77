#pragma once

#include "dialogs/CDialog.h"

// The About box (template 100): the icon, "Tessel Version 1.2.1" and OK.
class CAboutDlg : public CDialog {
public:
    static constexpr int kTemplate = 100;

    CAboutDlg() : CDialog(kTemplate) {}

protected:
    void DoDataExchange(CDataExchange&) override {}
};
