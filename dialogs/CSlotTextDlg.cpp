#include "dialogs/CSlotTextDlg.h"

#include "dialogs/CDataExchange.h"

#include <QComboBox>
#include <QDialog>

namespace {
constexpr int kSlotCombo = 1007;
constexpr int kSlotEdit = 1009;
} // namespace

void CSlotTextDlg::DoDataExchange(CDataExchange& dx) {
    // The text first, into the slot shown until now; then the index.
    const std::span<std::string> slotTexts = texts();
    if (current >= 0 && static_cast<std::size_t>(current) < slotTexts.size())
        dx.Text(kSlotEdit, slotTexts[static_cast<std::size_t>(current)]);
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
