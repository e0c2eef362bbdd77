/*
 * Drives the editor's dialogs with mouse and key events and checks what they leave in their
 * members or in the level. A test builds a dialog and passes it to Run, which shows it through
 * DoModal while a hook acts as the user: it reads controls by id, types and clicks. Checks on the
 * controls sit inside the hook, while the dialog is up; checks on the stored texts and the result
 * follow after Run. Message boxes that a test expects need a MessageScript that is alive during
 * Run.
 */
#include "app/CAboutDlg.h"
#include "dialogs/CCharsetGuard.h"
#include "dialogs/CLevelPropertiesDlg.h"
#include "dialogs/CNewLevelDlg.h"
#include "dialogs/CSlotTextDlg.h"
#include "dialogs/DialogUnits.h"
#include "dialogs/LevelText.h"
#include "services/CResources.h"
#include "support/ShellTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QFontInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QToolTip>

using namespace shelltest;

namespace {

// The cast gives nullptr for a control of another class, so T has to match the widget that the
// template makes for id.
template <typename T> T* Item(CDialog& dialog, int id) {
    return qobject_cast<T*>(dialog.GetDlgItem(id));
}

void Click(CDialog& dialog, int id) {
    QTest::mouseClick(Item<QPushButton>(dialog, id), Qt::LeftButton);
}

// Picks combo box entry index as the user does, one arrow key at a time.
void PickSlot(CDialog& dialog, int index) {
    // Passes through the slots in between: from slot 0 to 5 it shows and leaves 1 to 4 as well,
    // which lets tests check that a slot merely passed keeps its text. index has to be inside the
    // list, or the loop would not end.
    auto* combo = Item<QComboBox>(dialog, 1007);
    while (combo->currentIndex() < index)
        QTest::keyClick(combo, Qt::Key_Down);
    while (combo->currentIndex() > index)
        QTest::keyClick(combo, Qt::Key_Up);
}

// The combo box names count slots, from first to last.
void CheckSlotNames(CDialog& dialog, int count, const char* first, const char* last) {
    // Compares the count and the two end names; the names in between are not read.
    auto* combo = Item<QComboBox>(dialog, 1007);
    QCOMPARE(combo->count(), count);
    QCOMPARE(combo->itemText(0), QString::fromLatin1(first));
    QCOMPARE(combo->itemText(count - 1), QString::fromLatin1(last));
}

QString SlotText(CDialog& dialog) {
    return Item<QPlainTextEdit>(dialog, 1009)->toPlainText();
}

// Runs dialog with hook as the user, returning DoModal's result.
int Run(CDialog& dialog, const std::function<void(CDialog&)>& hook) {
    // The hook is set for modal dialogs in general, so the user's steps are limited to the dialog
    // passed in. Capturing by reference is enough, as script is destroyed before Run returns, and
    // that also frees the hook for the next Run.
    DialogScript script([&](CDialog& shown) {
        if (&shown == &dialog)
            hook(shown);
    });
    return dialog.DoModal();
}

// Opens a template by its id without the dialog class that normally goes with it. The exchange
// does nothing, so the controls stay as the template set them up.
class CTemplateProbe : public CDialog {
public:
    using CDialog::CDialog;

protected:
    void DoDataExchange(CDataExchange&) override {}
};

} // namespace

// QTest runs the private slots as tests. A slot whose name ends in _data is not a test itself: it
// fills the table of the slot without the suffix, which then runs once per row.
class TestDialogs : public QObject {
    Q_OBJECT

private slots:
    void mulDivRounds_data() {
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        QTest::addColumn<int>("c");
        QTest::addColumn<int>("expected");
        QTest::newRow("exact") << 40 << 6 << 4 << 60;
        QTest::newRow("half up") << 7 << 6 << 4 << 11;    // 10.5
        QTest::newRow("below half") << 5 << 7 << 4 << 9;  // 8.75
        QTest::newRow("above half") << 9 << 5 << 4 << 11; // 11.25
        // The exact value is -10.5. Halves go away from zero on both sides, so this is -11, not
        // -10.
        QTest::newRow("negative half") << -7 << 6 << 4 << -11;
        // A zero divisor gives -1 instead of a division fault, so a caller cannot tell it from a
        // true quotient of -1.
        QTest::newRow("zero divisor") << 1 << 1 << 0 << -1;
    }
    void mulDivRounds() {
        QFETCH(int, a);
        QFETCH(int, b);
        QFETCH(int, c);
        QFETCH(int, expected);
        QCOMPARE(MulDiv(a, b, c), expected);
    }

    // Every template: caption, client size and control rectangles in dialog
    // units of the application font, and the tab order of the template.
    void templatesLayOutInDialogUnits_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("caption");
        QTest::newRow("about") << 100 << "About Tessel";
        QTest::newRow("new level") << 130 << "New Level";
        QTest::newRow("properties") << 132 << "Level Properties";
        QTest::newRow("strings") << 133 << "Edit Strings";
        QTest::newRow("scripts") << 135 << "Edit Scripts";
    }
    void templatesLayOutInDialogUnits() {
        QFETCH(int, id);
        QFETCH(QString, caption);
        // The expected layout is taken from the resource and the current application font, so the
        // test holds for whatever font is in use; propertiesTemplateInAFixedFont pins real pixel
        // numbers.
        const DialogResource resource = CResources::Dialog(id);
        QCOMPARE(resource.caption, caption);
        const DialogBaseUnits units = DialogBaseUnits::ForFont(QApplication::font());
        QVERIFY(units.x > 0 && units.y > 0);

        CTemplateProbe probe(id);
        Run(probe, [&](CDialog& dialog) {
            QDialog* window = dialog.window();
            QCOMPARE(window->windowTitle(), caption);
            QCOMPARE(window->size(), units.ToPixels(resource.size));
            std::vector<QWidget*> tabStops;
            for (const DialogControlResource& control : resource.controls) {
                // Controls with id -1 share that id and cannot be looked up singly, so neither
                // their place nor their tab order is checked.
                if (control.id == -1)
                    continue;
                QWidget* widget = dialog.GetDlgItem(control.id);
                QVERIFY2(widget, qPrintable(QString::number(control.id)));
                const QRect expected = units.ToPixels(control.rect);
                QCOMPARE(widget->pos(), expected.topLeft());
                QCOMPARE(widget->width(), expected.width());
                if (control.kind != QLatin1String("combobox")) // list height is the drop-down's
                    QCOMPARE(widget->height(), expected.height());
                QCOMPARE(widget->isEnabled(), !control.HasStyle("disabled"));
                tabStops.push_back(widget);
            }
            // Tab moves through the controls in template order.
            for (std::size_t i = 0; i + 1 < tabStops.size(); ++i) {
                // Walks the focus chain past widgets that Tab does not stop at. A control that has
                // an id but refuses Tab would be skipped here and fail the comparison, unless it
                // is the first one. The loop condition adds to i instead of subtracting from
                // size(), which would wrap around for an empty list.
                QWidget* next = tabStops[i]->nextInFocusChain();
                while (next && !(next->focusPolicy() & Qt::TabFocus))
                    next = next->nextInFocusChain();
                QCOMPARE(next, tabStops[i + 1]);
            }
        });
    }

    // One template in a fixed font, against sizes worked out by hand: 11
    // pixel DejaVu Sans gives base units of 7 x 13 pixels (its 52 letters
    // are 353 pixels wide), so 210 x 166 dialog units are 368 x 270 pixels.
    void propertiesTemplateInAFixedFont() {
        // A failed QCOMPARE returns from the test at once, so the old font is restored by a guard;
        // the other tests measure in the application font too.
        const auto restoreFont =
            qScopeGuard([previous = QApplication::font()] { QApplication::setFont(previous); });
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(11);
        // Hinting can change the letter widths, and with them the base units that the sizes below
        // rest on.
        font.setHintingPreference(QFont::PreferNoHinting);
        // Qt silently substitutes another font when this one is not installed; the check stops the
        // test here instead of at a puzzling size further down.
        QCOMPARE(QFontInfo(font).family(), QStringLiteral("DejaVu Sans"));
        QApplication::setFont(font);
        const DialogBaseUnits units = DialogBaseUnits::ForFont(font);
        // 353 pixels over 52 letters is about 6.8, which rounds to 7.
        QCOMPARE(units.x, 7);
        QCOMPARE(units.y, 13);

        CLevelPropertiesDlg properties;
        Run(properties, [](CDialog& dialog) {
            // A dialog unit is a quarter of the base width across and an eighth of the base height
            // down: 210 * 7 / 4 = 367.5 becomes 368, and 166 * 13 / 8 = 269.75 becomes 270.
            QCOMPARE(dialog.window()->size(), QSize(368, 270));
            // Description at (7, 41), 196 x 73; OK at (46, 145), 50 x 14.
            QCOMPARE(dialog.GetDlgItem(1005)->geometry(), QRect(12, 67, 343, 119));
            // Position and size are rounded separately: x is 46 * 7 / 4 = 80.5, so 81, and the
            // width is 50 * 7 / 4 = 87.5, so 88. Rounding the right edge instead, 96 * 7 / 4 =
            // 168, would leave a width of 87.
            QCOMPARE(dialog.GetDlgItem(CDialog::IDOK)->geometry(), QRect(81, 236, 88, 23));
        });
    }

    void aboutBoxShowsIconVersionAndOk() {
        CAboutDlg about;
        const int result = Run(about, [](CDialog& dialog) {
            // The version text and the icon are looked for among all labels, in whatever order
            // they come. A label without a picture has an empty pixmap, which cannot match 32 x
            // 32.
            const QList<QLabel*> labels = dialog.window()->findChildren<QLabel*>();
            bool version = false;
            bool icon = false;
            for (QLabel* label : labels) {
                version = version || label->text() == QLatin1String("Tessel Version 1.2.1");
                icon = icon || label->pixmap().size() == QSize(32, 32);
            }
            QVERIFY(version);
            QVERIFY(icon);
            QVERIFY(Item<QPushButton>(dialog, CDialog::IDOK)->isDefault());
            Click(dialog, CDialog::IDOK);
        });
        QCOMPARE(result, int(CDialog::IDOK));
    }

    // Windows-1252 bytes and CR LF line ends go out to the controls and come
    // back as bytes; edited texts come back in the same form.
    void propertiesExchangeTextsAndFlags() {
        CLevelPropertiesDlg properties;
        // In windows-1252 byte 0xE9 is "é" and 0x80 is "€". Latin-1 agrees on the first but has a
        // control character at 0x80, so the second byte shows which of the two is used.
        properties.title = "Caf\xE9 \x80";
        properties.description = "line one\r\nline two";
        properties.playerChecks = {1, 0, 1, 0};
        const int result = Run(properties, [](CDialog& dialog) {
            QCOMPARE(Item<QLineEdit>(dialog, 1004)->text(), QString::fromUtf8("Café €"));
            auto* description = Item<QPlainTextEdit>(dialog, 1005);
            QCOMPARE(description->toPlainText(), QStringLiteral("line one\nline two"));
            QVERIFY(Item<QCheckBox>(dialog, 1010)->isChecked());
            QVERIFY(!Item<QCheckBox>(dialog, 1011)->isChecked());
            QVERIFY(Item<QCheckBox>(dialog, 1012)->isChecked());
            description->moveCursor(QTextCursor::End);
            // Ctrl+Return starts a new line in this box, where plain Return presses OK; see
            // propertiesEnterInDescriptionPressesOk.
            QTest::keyClick(description, Qt::Key_Return, Qt::ControlModifier);
            Type(description, QString::fromUtf8("ß"));
            // The two clicks turn the first flag off and the last one on, so {1, 0, 1, 0} comes
            // back as {0, 0, 1, 1}.
            QTest::mouseClick(Item<QCheckBox>(dialog, 1010), Qt::LeftButton);
            QTest::mouseClick(Item<QCheckBox>(dialog, 1013), Qt::LeftButton);
            Click(dialog, CDialog::IDOK);
        });
        QCOMPARE(result, int(CDialog::IDOK));
        QCOMPARE(properties.title, std::string("Caf\xE9 \x80"));
        QCOMPARE(properties.description, std::string("line one\r\nline two\r\n\xDF"));
        QCOMPARE(properties.playerChecks, (std::array<int, 4>{0, 0, 1, 1}));
    }

    void propertiesEnterInDescriptionPressesOk() {
        CLevelPropertiesDlg properties;
        const int result = Run(properties, [](CDialog& dialog) {
            auto* description = Item<QPlainTextEdit>(dialog, 1005);
            Type(description, QStringLiteral("abc"));
            // No button is clicked, so IDOK can come from this key alone. The stored "abc" without
            // a line end shows that the key was not typed into the text as well.
            QTest::keyClick(description, Qt::Key_Return);
        });
        QCOMPARE(result, int(CDialog::IDOK));
        QCOMPARE(properties.description, std::string("abc"));
    }

    void propertiesTypingStopsAtThirtyTwo() {
        CLevelPropertiesDlg properties;
        Run(properties, [](CDialog& dialog) {
            auto* title = Item<QLineEdit>(dialog, 1004);
            // The box takes the first 32 of the 40 characters and drops the rest without a
            // message: with no MessageScript here, a message box would fail the test.
            Type(title, QString(40, QLatin1Char('x')));
            QCOMPARE(title->text().size(), 32);
            Click(dialog, CDialog::IDOK);
        });
        QCOMPARE(properties.title, std::string(32, 'x'));
    }

    // A longer title (from a file) is shown whole; OK is refused with the
    // title box focused until it is short enough; Cancel keeps it.
    void propertiesLongTitleRefusedOnOk() {
        // Has to exist before the dialog runs, since the refused OK shows a message box and an
        // unscripted one fails the test.
        MessageScript messages;
        CLevelPropertiesDlg properties;
        properties.title = std::string(40, 't');
        int result = Run(properties, [&](CDialog& dialog) {
            auto* title = Item<QLineEdit>(dialog, 1004);
            QCOMPARE(title->text(), QString(40, QLatin1Char('t')));
            Type(title, QStringLiteral("more")); // refused: the box is over its limit
            QCOMPARE(title->text().size(), 40);
            Click(dialog, CDialog::IDOK);
            // Checked inside the hook, between the two clicks on OK, to show that the first one
            // brought up the message and left the dialog open.
            QCOMPARE(messages.shown, std::vector<int>{61716});
            QCOMPARE(messages.requests[0].caption, QStringLiteral("Tessel"));
            QCOMPARE(messages.requests[0].text,
                     QStringLiteral("Please enter no more than 32 characters."));
            QVERIFY(dialog.window()->isVisible());
            QCOMPARE(dialog.window()->focusWidget(), title);
            // Moves the cursor to the end without selecting, so each Backspace takes one
            // character: 40 - 8 = 32, the longest title that OK accepts.
            title->end(false);
            for (int i = 0; i < 8; ++i)
                QTest::keyClick(title, Qt::Key_Backspace);
            Click(dialog, CDialog::IDOK);
        });
        QCOMPARE(result, int(CDialog::IDOK));
        QCOMPARE(properties.title, std::string(32, 't'));
        // Still the one box from the first click: the second OK passed without a message.
        QCOMPARE(messages.shown.size(), std::size_t{1});

        properties.title = std::string(40, 't');
        result = Run(properties, [](CDialog& dialog) { Click(dialog, CDialog::IDCANCEL); });
        QCOMPARE(result, int(CDialog::IDCANCEL));
        QCOMPARE(properties.title, std::string(40, 't'));
    }

    // Type in "String 0", switch to "String 5", type, Cancel: slot 0 keeps
    // the new text, slot 5 does not, and the dialog reopens on slot 5.
    void stringsCancelDropsOnlyTheShownSlot() {
        LevelData level;
        level.strings[5] = "five";
        // The dialog works on the level's own strings. Leaving a slot stores its text there at
        // once, so a later Cancel does not take it back.
        CSlotTextDlg strings(CSlotTextDlg::kStringsTemplate, level.strings);
        const int result = Run(strings, [](CDialog& dialog) {
            CheckSlotNames(dialog, 32, "String 0", "String 31");
            Type(Item<QPlainTextEdit>(dialog, 1009), QStringLiteral("zero"));
            PickSlot(dialog, 5);
            QCOMPARE(SlotText(dialog), QStringLiteral("five"));
            Type(Item<QPlainTextEdit>(dialog, 1009), QStringLiteral(" and more"));
            Click(dialog, CDialog::IDCANCEL);
        });
        QCOMPARE(result, int(CDialog::IDCANCEL));
        QCOMPARE(level.strings[0], std::string("zero"));
        QCOMPARE(level.strings[5], std::string("five"));
        // PickSlot passed through these on its way to 5. They stay empty because a switch stores
        // the box into the slot being left, not into the one reached.
        for (int slot : {1, 2, 3, 4})
            QCOMPARE(level.strings[slot], std::string());
        QCOMPARE(strings.current, 5);

        // Emptied so that the second run has to read the level again: a copy kept from the first
        // run would still show "five" or the text typed after it.
        level.strings[5].clear();
        Run(strings, [](CDialog& dialog) {
            QCOMPARE(Item<QComboBox>(dialog, 1007)->currentIndex(), 5);
            QCOMPARE(SlotText(dialog), QString());
        });
    }

    // "Script 3" is slot 2; Enter starts a new line, stored as CR LF; slot 15
    // is never offered.
    void scriptsOkStoresTheShownSlot() {
        LevelData level;
        // The 15 names cover slots 0 to 14, so this slot lies just past the list. Its text shows
        // that OK leaves it alone.
        level.scripts[15] = "hidden";
        CSlotTextDlg scripts(CSlotTextDlg::kScriptsTemplate, level.scripts);
        const int result = Run(scripts, [](CDialog& dialog) {
            CheckSlotNames(dialog, 15, "Script 1", "Script 15");
            PickSlot(dialog, 2);
            auto* edit = Item<QPlainTextEdit>(dialog, 1009);
            Type(edit, QStringLiteral("if a"));
            // Plain Return is a new line in this dialog, unlike in the description box of the
            // level properties.
            QTest::keyClick(edit, Qt::Key_Return);
            Type(edit, QStringLiteral("end"));
            QVERIFY(dialog.window()->isVisible()); // Enter stayed in the box
            Click(dialog, CDialog::IDOK);
        });
        QCOMPARE(result, int(CDialog::IDOK));
        QCOMPARE(level.scripts[2], std::string("if a\r\nend"));
        QCOMPARE(level.scripts[15], std::string("hidden"));
        QCOMPARE(scripts.current, 2);
    }

    // Texts the user leaves alone come back byte for byte, whatever their
    // line ends or high bytes; a character windows-1252 lacks becomes "?".
    void untouchedTextsComeBackByteForByte() {
        LevelData level;
        // Holds the bytes 1 to 255, among them a few that windows-1252 leaves undefined, such as
        // 0x81, which a trip through display text could lose. The counter is an int because an
        // unsigned char could not reach 256 and the loop would not end.
        std::string all;
        for (int b = 1; b < 256; ++b)
            all += static_cast<char>(b);
        level.strings[0] = "lone\nfeed and lone\rreturn and \r\n pair";
        level.strings[1] = all;
        level.strings[2] = "x";
        CSlotTextDlg strings(CSlotTextDlg::kStringsTemplate, level.strings);
        Run(strings, [](CDialog& dialog) {
            // Slot 1 is shown and left without an edit, slot 2 is edited, and slot 0 is shown
            // first and last, so it goes through both ways of storing: a switch and OK.
            PickSlot(dialog, 1);
            PickSlot(dialog, 2);
            auto* edit = Item<QPlainTextEdit>(dialog, 1009);
            // Puts the cursor behind the "x", so that the typed text follows it.
            edit->moveCursor(QTextCursor::End);
            Type(edit, QString::fromUtf8("ł€"));
            PickSlot(dialog, 0);
            Click(dialog, CDialog::IDOK);
        });
        QCOMPARE(level.strings[0], std::string("lone\nfeed and lone\rreturn and \r\n pair"));
        QCOMPARE(level.strings[1], all);
        // "ł" is refused as it is typed; see typedOrPastedCharacterOutsideTheLevelsSetIsRefused.
        QCOMPARE(level.strings[2], std::string("x\x80"));
    }

    // What the controls hold becomes level bytes: CR LF for a line feed of
    // a multi-line box, "?" for a character windows-1252 lacks, and nothing
    // for U+0000, which would end the text in the level file.
    void displayTextsBecomeLevelBytes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("multiLine");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("line feed, multi-line") << "a\nb" << true << QByteArray("a\r\nb");
        QTest::newRow("line feed, one line") << "a\nb" << false << QByteArray("a\nb");
        QTest::newRow("euro and e acute")
            << QString::fromUtf8("€é") << false << QByteArray("\x80\xe9");
        QTest::newRow("not in windows-1252")
            << QString::fromUtf8("łx") << false << QByteArray("?x");
        // Joined from single characters, because a plain string literal would be cut at its first
        // zero when converted to QString.
        QTest::newRow("U+0000") << QString(QChar(u'a')) + QChar(0) + QChar(u'b') << false
                                << QByteArray("ab");
        QTest::newRow("only U+0000") << QString(QChar(0)) << true << QByteArray();
    }
    void displayTextsBecomeLevelBytes() {
        QFETCH(QString, text);
        QFETCH(bool, multiLine);
        QFETCH(QByteArray, bytes);
        QCOMPARE(QByteArray::fromStdString(LevelText::FromDisplay(text, multiLine)), bytes);
    }

    // A U+0000 that reaches a box (pasted, or from an input method) is
    // dropped from the text it ends up in.
    void typedNulIsDropped() {
        CLevelPropertiesDlg properties;
        Run(properties, [](CDialog& dialog) {
            // Inserted straight into the controls, since this is about text that arrives other
            // than by key presses.
            Item<QLineEdit>(dialog, 1004)->insert(QStringLiteral("a") + QChar(0) + QChar(u'b'));
            Item<QPlainTextEdit>(dialog, 1005)->insertPlainText(QString(QChar(0)) + u'c');
            Click(dialog, CDialog::IDOK);
        });
        QCOMPARE(properties.title, std::string("ab"));
        QCOMPARE(properties.description, std::string("c"));
    }

    // A character a level file cannot hold is taken out of the box as it is
    // typed or pasted, and a tooltip at the box names it; "é" and "€" stay.
    void typedOrPastedCharacterOutsideTheLevelsSetIsRefused_data() {
        QTest::addColumn<int>("dialogTemplate");
        QTest::addColumn<int>("box");
        QTest::addColumn<bool>("paste");
        // Two ways of entering times four boxes make eight rows, named like "title, pasted".
        for (const bool paste : {false, true}) {
            const char* how = paste ? "pasted" : "typed";
            QTest::addRow("title, %s", how) << 132 << 1004 << paste;
            QTest::addRow("description, %s", how) << 132 << 1005 << paste;
            QTest::addRow("string, %s", how) << 133 << 1009 << paste;
            QTest::addRow("script, %s", how) << 135 << 1009 << paste;
        }
    }
    void typedOrPastedCharacterOutsideTheLevelsSetIsRefused() {
        QFETCH(int, dialogTemplate);
        QFETCH(int, box);
        QFETCH(bool, paste);
        // Seven characters, of which the arrow (U+2192) and "ł" (U+0142) have no windows-1252
        // byte. They are set apart so that the first and the last refusal differ.
        const QString entered = QString::fromUtf8("a\u2192b\u00e9\u20ac\u0142c");
        LevelData level;
        CLevelPropertiesDlg properties;
        CSlotTextDlg strings(CSlotTextDlg::kStringsTemplate, level.strings);
        CSlotTextDlg scripts(CSlotTextDlg::kScriptsTemplate, level.scripts);
        // All three dialogs are built for every row, but just the one that owns the template is
        // run. The casts give the branches the common type that the reference needs.
        CDialog& dialog = dialogTemplate == 132   ? static_cast<CDialog&>(properties)
                          : dialogTemplate == 133 ? static_cast<CDialog&>(strings)
                                                  : static_cast<CDialog&>(scripts);
        QString shown;
        QString refusal;
        Run(dialog, [&](CDialog& running) {
            QWidget* control = running.GetDlgItem(box);
            control->setFocus();
            if (paste) {
                QGuiApplication::clipboard()->setText(entered);
                if (auto* line = qobject_cast<QLineEdit*>(control))
                    line->paste();
                else
                    qobject_cast<QPlainTextEdit*>(control)->paste();
            } else {
                Type(control, entered);
            }
            if (auto* line = qobject_cast<QLineEdit*>(control))
                shown = line->text();
            else
                shown = qobject_cast<QPlainTextEdit*>(control)->toPlainText();
            // Read while the dialog is up, as the control belongs to it; the copies in shown and
            // refusal are compared after Run.
            refusal = CCharsetGuard::LastRefusal(control);
            QVERIFY(QToolTip::isVisible());
            QCOMPARE(QToolTip::text(), refusal);
            Click(running, CDialog::IDOK);
        });
        // Five of the seven characters are left: the refused ones are gone without a "?" in their
        // place.
        QCOMPARE(shown, QString::fromUtf8("ab\u00e9\u20acc"));
        // Typed one by one, the last refused is named; pasted, the first.
        const QString named =
            paste ? QStringLiteral("\"\u2192\" (U+2192)") : QStringLiteral("\"\u0142\" (U+0142)");
        // Compares the beginning alone, so the wording after the named character can change
        // without breaking the test.
        QVERIFY2(refusal.startsWith(named), qPrintable(refusal));
        const std::string kept = dialogTemplate == 132
                                     ? (box == 1004 ? properties.title : properties.description)
                                 : dialogTemplate == 133 ? level.strings[0]
                                                         : level.scripts[0];
        // The literal is split because "c" is a hexadecimal digit: written together, \x80c would
        // be read as one escape, too large for a char.
        QCOMPARE(kept, std::string("ab\xe9\x80"
                                   "c"));
    }

    void newLevelDialogHoldsNewParameters() {
        CNewLevelDlg newLevel;
        // Read without showing the dialog, so these are the values that the constructor sets.
        const NewLevelParameters parameters = newLevel.Parameters();
        QCOMPARE(parameters.width, 32);
        QCOMPARE(parameters.height, 32);
        QCOMPARE(parameters.tileMapPath, std::string("tilemap.bmp"));
        QCOMPARE(newLevel.browseDialog.defaultExtension(), QStringLiteral("bmp"));
        QCOMPARE(newLevel.browseDialog.initialName(), QStringLiteral("tilemap.bmp"));
        // QCOMPARE wants both sides to have the same type, hence the enumerator is turned into
        // unsigned.
        QCOMPARE(newLevel.browseDialog.flags(), unsigned{CFileDialog::HideReadOnly});
        QCOMPARE(newLevel.browseDialog.filter(),
                 QStringLiteral("Bitmap Images (*.bmp)|*.bmp|All Files (*.*)|*.*||"));
    }

    // The inputs are disabled in the template; enabled by hand, they refuse
    // what is not an integer in 1..1024 and keep the box focused.
    void newLevelDialogRefusesBadSizes_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("message");
        QTest::addColumn<QString>("text");
        // "abc" fails as a number and gets its own message; 0 and 1025 are the integers just
        // outside the range.
        QTest::newRow("not a number") << "abc" << 61712 << "Please enter an integer.";
        QTest::newRow("zero") << "0" << 61714 << "Please enter an integer between 1 and 1024.";
        QTest::newRow("too large")
            << "1025" << 61714 << "Please enter an integer between 1 and 1024.";
    }
    void newLevelDialogRefusesBadSizes() {
        QFETCH(QString, typed);
        QFETCH(int, message);
        QFETCH(QString, text);
        MessageScript messages;
        CNewLevelDlg newLevel;
        Run(newLevel, [&](CDialog& dialog) {
            auto* width = Item<QLineEdit>(dialog, 1003);
            QCOMPARE(Item<QLineEdit>(dialog, 1000)->text(), QStringLiteral("tilemap.bmp"));
            QCOMPARE(width->text(), QStringLiteral("32"));
            QVERIFY(!width->isEnabled());
            width->setEnabled(true);
            // The box opens with "32", which would otherwise mix with the typed text.
            width->clear();
            Type(width, typed);
            Click(dialog, CDialog::IDOK);
            // The test names exactly one message, so the refusal must stop at the first bad box
            // and not ask twice.
            QCOMPARE(messages.shown, std::vector<int>{message});
            QCOMPARE(messages.requests[0].caption, QStringLiteral("Tessel"));
            QCOMPARE(messages.requests[0].text, text);
            QVERIFY(dialog.window()->isVisible());
            QCOMPARE(dialog.window()->focusWidget(), width);
            // Tries again in the same open dialog with 1024, the largest size allowed, to show
            // that a refusal does not block a later OK.
            width->clear();
            Type(width, QStringLiteral("1024"));
            Click(dialog, CDialog::IDOK);
            // OK hides the window at once, while the hook is still running and before DoModal
            // returns.
            QVERIFY(!dialog.window()->isVisible());
        });
        QCOMPARE(newLevel.width, 1024);
    }
};

// The class is declared in this source file, so the code that moc generates for it has to be
// included below, after the class; without it the program would not link.
QTEST_MAIN(TestDialogs)
#include "test_dialogs.moc"
