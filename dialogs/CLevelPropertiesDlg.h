#pragma once

#include "dialogs/CDialog.h"

#include <array>
#include <string>

// Level Properties (template 132): title, description and the four
// players-allowed check boxes. Built afresh for every use.
class CLevelPropertiesDlg : public CDialog {
public:
    static constexpr int kTemplate = 132;
    static constexpr int kTitleLimit = 32;
    static constexpr int kTitleEdit = 1004;
    static constexpr int kDescriptionEdit = 1005;
    // The boxes of 1- to 4-player mode follow one another.
    static constexpr int kFirstPlayerCheck = 1010;

    CLevelPropertiesDlg() : CDialog(kTemplate) {}

    std::string description;
    std::string title;
    std::array<int, 4> playerChecks{0, 0, 0, 0};

protected:
    void DoDataExchange(CDataExchange& dx) override;
};
