/*
 * Moves two texts and four check values between members and controls; box i has id 1010 + i, so
 * index 3 is control 1013.
 */
#include "dialogs/CLevelPropertiesDlg.h"

#include "dialogs/CDataExchange.h"

void CLevelPropertiesDlg::DoDataExchange(CDataExchange& dx) {
    dx.Text(kDescriptionEdit, description);
    dx.Text(kTitleEdit, title);
    dx.MaxChars(kTitleEdit, title, kTitleLimit);
    for (std::size_t i = 0; i < playerChecks.size(); ++i)
        dx.Check(kFirstPlayerCheck + int(i), playerChecks[i]);
}
