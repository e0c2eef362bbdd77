#include "dialogs/CLevelPropertiesDlg.h"

#include "dialogs/CDataExchange.h"

void CLevelPropertiesDlg::DoDataExchange(CDataExchange& dx) {
    dx.Text(1005, description);
    dx.Text(1004, title);
    dx.MaxChars(1004, title, kTitleLimit);
    for (int i = 0; i < 4; ++i)
        dx.Check(1010 + i, playerChecks[static_cast<std::size_t>(i)]);
}
