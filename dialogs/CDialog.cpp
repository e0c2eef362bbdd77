/*
 * Builds a window from a dialog resource, runs it modally and reduces the outcome to IDOK or
 * IDCANCEL. DoModal creates the window, has BuildControls fill the control map, and only then
 * calls OnCreateControls and OnInitDialog, whose first exchange looks controls up by id. OK closes
 * the window only if the exchange into the members refused nothing; the Cancel button, Escape and
 * the close button all lead to OnCancel. The window pointer, the control map and the remembered
 * texts serve a single run and are cleared at its end, so the same object can be run again.
 */
#include "dialogs/CDialog.h"

#include "dialogs/CCharsetGuard.h"
#include "dialogs/CDataExchange.h"
#include "dialogs/DialogUnits.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// A local static is built on first use, so a hook can be set at any time. An empty hook means the
// normal modal loop.
CDialog::ModalHook& CurrentHook() {
    static CDialog::ModalHook hook;
    return hook;
}

// A multi-line box without the want-return style leaves Enter to the dialog
// (it presses the default button); Ctrl+Enter still starts a new line.
class CReturnToDialog : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        auto* edit = static_cast<QPlainTextEdit*>(watched);
        if (key->modifiers() & Qt::ControlModifier) {
            // Inserted by hand, because returning true keeps the key event from the box.
            edit->insertPlainText(QStringLiteral("\n"));
            return true;
        }
        for (QPushButton* button : edit->window()->findChildren<QPushButton*>()) {
            if (button->isDefault() && button->isEnabled()) {
                button->click();
                return true;
            }
        }
        // With no enabled default button, Enter is still swallowed, so it never starts a new line
        // here.
        return true;
    }
};

// The templates were measured with a narrower font than most of this
// platform's: a static text that does not fit its rectangle gets a smaller
// font rather than losing its last words.
void FitLabelText(QLabel& label, const QSize& size) {
    constexpr qreal kSmallestPoint = 6.0;
    QFont font = label.font();
    const auto fits = [&] {
        const QFontMetrics metrics(font);
        // The height of 10000 leaves room for the text to wrap at the label's width, so that the
        // height it really needs can be compared with the rectangle.
        const QRect needed =
            metrics.boundingRect(QRect(0, 0, size.width(), 10000),
                                 int(label.alignment()) | Qt::TextWordWrap, label.text());
        return needed.width() <= size.width() && needed.height() <= size.height();
    };
    // Goes down in half points, for example 9, 8.5, 8, and stops at 6 even if the text is still
    // too large. A font sized in pixels reports -1 points and stays unchanged.
    while (!fits() && font.pointSizeF() > kSmallestPoint)
        font.setPointSizeF(font.pointSizeF() - 0.5);
    label.setFont(font);
}

QWidget* CreateControl(const DialogControlResource& control, QDialog& parent,
                       const DialogBaseUnits& units) {
    const QRect rect = units.ToPixels(control.rect);
    QWidget* widget = nullptr;
    const QString& kind = control.kind;
    if (kind == QLatin1String("defpushbutton") || kind == QLatin1String("pushbutton")) {
        auto* button = new QPushButton(control.text, &parent);
        button->setDefault(kind == QLatin1String("defpushbutton"));
        widget = button;
    } else if (kind == QLatin1String("groupbox")) {
        widget = new QGroupBox(control.text, &parent);
    } else if (kind == QLatin1String("ltext") || kind == QLatin1String("ctext")) {
        auto* label = new QLabel(control.text, &parent);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignTop |
                            (kind == QLatin1String("ctext") ? Qt::AlignHCenter : Qt::AlignLeft));
        label->setGeometry(rect);
        FitLabelText(*label, rect.size());
        return label;
    } else if (kind == QLatin1String("icon")) {
        auto* label = new QLabel(&parent);
        label->setPixmap(CResources::Icon(control.icon).pixmap(32, 32));
        label->setGeometry(rect.x(), rect.y(), 32, 32); // an icon keeps its own size
        return label;
    } else if (kind == QLatin1String("autocheckbox")) {
        widget = new QCheckBox(control.text, &parent);
    } else if (kind == QLatin1String("combobox")) {
        auto* combo = new QComboBox(&parent);
        combo->addItems(control.items);
        // The template's height is that of the dropped-down list.
        const int itemHeight = combo->fontMetrics().height();
        // A rectangle 100 pixels high with 16-pixel lines gives 100 / 16 - 1 = 5 rows. The inner
        // max avoids a division by zero, the outer one keeps at least one row.
        combo->setMaxVisibleItems(std::max(1, rect.height() / std::max(1, itemHeight) - 1));
        combo->setGeometry(rect.x(), rect.y(), rect.width(), combo->sizeHint().height());
        return combo;
    } else if (kind == QLatin1String("edit") && control.HasStyle("multiline")) {
        auto* edit = new QPlainTextEdit(&parent);
        edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        edit->setVerticalScrollBarPolicy(control.HasStyle("vscroll") ? Qt::ScrollBarAlwaysOn
                                                                     : Qt::ScrollBarAlwaysOff);
        // Tab moves on to the next control instead of entering a tab character.
        edit->setTabChangesFocus(true);
        if (!control.HasStyle("border"))
            edit->setFrameShape(QFrame::NoFrame);
        if (!control.HasStyle("wantreturn"))
            edit->installEventFilter(new CReturnToDialog(edit));
        CCharsetGuard::Attach(edit);
        widget = edit;
    } else if (kind == QLatin1String("edit")) {
        auto* edit = new QLineEdit(&parent);
        edit->setFrame(control.HasStyle("border"));
        CCharsetGuard::Attach(edit);
        widget = edit;
    } else {
        // A kind not known here yields no widget, and BuildControls skips the control.
        return nullptr;
    }
    widget->setGeometry(rect);
    return widget;
}

} // namespace

// The window of one DoModal run; its buttons and close requests go back to
// the dialog object.
class CDialogWindow : public QDialog {
public:
    CDialogWindow(CDialog& owner, QWidget* parent)
        : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
          dialog(owner) {}

    // QDialog calls this for Escape and the close button. The base version is not called, so the
    // window stays open unless OnCancel ends it.
    void reject() override { dialog.OnCancel(); }

private:
    CDialog& dialog;
};

CDialog::CDialog(int templateId) : resourceId(templateId) {}

CDialog::~CDialog() = default;

void CDialog::SetModalHook(ModalHook hook) {
    CurrentHook() = std::move(hook);
}

void CDialog::BuildControls(QDialog& window, const DialogResource& resource) {
    window.setFont(QApplication::font());
    // Needs the font set above: positions and sizes in the resource are scaled by it.
    const DialogBaseUnits units = DialogBaseUnits::ForFont(window.font());
    window.setWindowTitle(resource.caption);
    window.setFixedSize(units.ToPixels(resource.size));

    QWidget* previous = nullptr;
    QWidget* firstFocus = nullptr;
    for (const DialogControlResource& control : resource.controls) {
        QWidget* widget = CreateControl(control, window, units);
        if (!widget)
            continue;
        widget->setEnabled(!control.HasStyle("disabled"));
        // Controls with id -1 get no entry, so GetDlgItem cannot find them; they would otherwise
        // overwrite one another.
        if (control.id != -1)
            controls[control.id] = widget;
        // Chains the controls that Tab can reach in resource order, passing over labels. A
        // disabled one keeps its place in the chain but is not chosen for the first focus, which
        // is why enabling comes before this.
        if (widget->focusPolicy() & Qt::TabFocus) {
            if (previous)
                QWidget::setTabOrder(previous, widget);
            previous = widget;
            if (!firstFocus && widget->isEnabled())
                firstFocus = widget;
        }
    }
    // The window is the context object, so the connection ends with it and does not outlast this
    // run.
    if (auto* ok = qobject_cast<QPushButton*>(GetDlgItem(IDOK)))
        QObject::connect(ok, &QPushButton::clicked, &window, [this] { OnOK(); });
    if (auto* cancel = qobject_cast<QPushButton*>(GetDlgItem(IDCANCEL)))
        QObject::connect(cancel, &QPushButton::clicked, &window, [this] { OnCancel(); });
    if (firstFocus)
        firstFocus->setFocus(Qt::OtherFocusReason);
}

int CDialog::DoModal(QWidget* parent) {
    CDialogWindow window(*this, parent);
    dialogWindow = &window;
    window.setResult(IDCANCEL);
    BuildControls(window, CResources::Dialog(resourceId));
    OnCreateControls();
    OnInitDialog();

    int result = IDCANCEL;
    // With a hook, the window is shown without a modal loop and the hook drives it; if it is still
    // open when the hook returns, the run counts as cancelled.
    if (CurrentHook()) {
        window.show();
        CurrentHook()(*this);
        result = window.isVisible() ? IDCANCEL : window.result();
    } else {
        result = window.exec();
    }
    // The window and its widgets are destroyed on return, so no pointer to them may stay.
    // UpdateData and EndDialog do nothing while this is null.
    dialogWindow = nullptr;
    controls.clear();
    shownTexts.clear();
    return result == IDOK ? IDOK : IDCANCEL;
}

bool CDialog::UpdateData(bool saveAndValidate) {
    if (!dialogWindow)
        return false;
    CDataExchange dx(*this, saveAndValidate);
    DoDataExchange(dx);
    return !dx.failed();
}

void CDialog::EndDialog(int result) {
    if (dialogWindow)
        dialogWindow->done(result);
}

QWidget* CDialog::GetDlgItem(int id) const {
    const auto it = controls.find(id);
    return it == controls.end() ? nullptr : it->second;
}

void CDialog::OnInitDialog() {
    UpdateData(false);
}

void CDialog::OnOK() {
    // After a refusal the window stays open for a correction; values exchanged before the refused
    // one are already in the members.
    if (UpdateData(true))
        EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}
