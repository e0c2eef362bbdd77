#include "dialogs/CSlotTextDlg.h"

#include "dialogs/CDataExchange.h"

#include <QComboBox>
#include <QDialog>

void CSlotTextDlg::DoDataExchange(CDataExchange& dx) {
    // The text first, into the slot shown until now; then the index.
    if (current >= 0 && static_cast<std::size_t>(current) < texts.size())
        dx.Text(kSlotEdit, texts[static_cast<std::size_t>(current)]);
    dx.ComboIndex(kSlotCombo, current);
}

void CSlotTextDlg::OnCreateControls() {
    if (auto* combo = qobject_cast<QComboBox*>(GetDlgItem(kSlotCombo)))
        QObject::connect(combo, &QComboBox::activated, window(), [this] { OnSelChangeSlot(); });
}

void CSlotTextDlg::OnSelChangeSlot() {
    UpdateData(true);
    UpdateData(false);
}
