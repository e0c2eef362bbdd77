/*
 * Lets one edit box serve many text slots, with current naming the slot whose text the box holds.
 * Picking another slot saves the box into the old slot, takes over the new index and then fills
 * the box again.
 */
#include "dialogs/CSlotTextDlg.h"

#include "dialogs/CDataExchange.h"

#include <QComboBox>
#include <QDialog>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

#include <utility>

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

void CSlotTextDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // Cleared before the early returns, so a line that cannot be selected is dropped and not tried
    // again at a later opening.
    const int line = std::exchange(lineToSelect, 0);
    auto* edit = qobject_cast<QPlainTextEdit*>(GetDlgItem(kSlotEdit));
    if (line <= 0 || !edit)
        return;
    const QTextBlock block = edit->document()->findBlockByNumber(line - 1);
    if (!block.isValid())
        return;
    QTextCursor cursor(block);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    edit->setTextCursor(cursor);
    edit->setFocus(Qt::OtherFocusReason);
}

void CSlotTextDlg::OnSelChangeSlot() {
    UpdateData(true);
    UpdateData(false);
}
