// The settings pages: every control writes the settings at once, the pages
// show the settings again after a restore, and what cannot print is refused.

#include "PrintFixture.h"
#include "print/AddExtensionDialog.h"
#include "print/FileExtPage.h"
#include "print/FontPage.h"
#include "print/HeaderFooterPage.h"
#include "print/LayoutPage.h"
#include "print/PaperPage.h"
#include "print/PrintStrings.h"
#include "platform/forms/ScriptedAnswers.h"
#include "support/DesktopFont.h"
#include "support/TestRegistry.h"

#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QLabel>
#include <QListView>
#include <QScreen>
#include <QStyle>
#include <QPushButton>
#include <QTest>

using namespace prentil;
using namespace printtest;

namespace {

void Type(QLineEdit* edit, const QString& text)
{
    // The focus is set and the old text selected so that the typed text replaces it; keyClicks
    // sends real key events, so the edit's per-keystroke handlers run as they would for a user.
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

QStringList ExtensionNames(const CTxtPrintDoc& doc)
{
    // Names are taken in stored order, so list comparisons check the order as well as the
    // contents.
    QStringList names;
    for (const ExtensionEntry& entry : doc.Extensions())
        names << entry.name;
    return names;
}

}  // namespace

class tst_SettingsPages : public QObject {
    Q_OBJECT
private slots:
    void marginSpinsAndTyping()
    {
        AppFixture f;
        f.Start();
        PaperPage* page = f.View()->paperPage;
        f.View()->tabControl->setCurrentWidget(page);
        // The default top margin is 20mm, and one up step adds 0.1mm, which is written to the
        // settings at once.
        QCOMPARE(page->txtTop->edit->text(), QStringLiteral("20mm"));
        page->txtTop->up->click();
        QCOMPARE(page->txtTop->edit->text(), QStringLiteral("20.1mm"));
        QCOMPARE(f.Doc().TopMargin(), 20.1);
        Type(page->txtLeft->edit, "0");
        QCOMPARE(f.Doc().LeftMargin(), 0.0);
        // The down button at zero leaves the margin at zero and shows plain "0".
        page->txtLeft->down->click();
        QCOMPARE(page->txtLeft->edit->text(), QStringLiteral("0"));
        QCOMPARE(f.Doc().LeftMargin(), 0.0);
        Type(page->txtRight->edit, "12.5");
        QCOMPARE(f.Doc().RightMargin(), 12.5);
        // Portrait is stored as 0; swap margins goes to 1; and odd pages, on by default, go to 0
        // when clicked.
        page->optPortrait->click();
        QCOMPARE(f.Doc().Orientation(), 0);
        page->chkSwap->click();
        QCOMPARE(f.Doc().SwapMargins(), 1);
        page->chkOdd->click();
        QCOMPARE(f.Doc().PrintOddPages(), 0);
    }

    void rowsAndColumnsAreStoredAsTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("stored");
        QTest::newRow("inside the spin range") << "3" << 3;
        // Typed values are stored as they are, even 0 or values above what the spin buttons reach;
        // printing refuses 0 later.
        QTest::newRow("zero, refused later by printing") << "0" << 0;
        QTest::newRow("above the spin range") << "9" << 9;
    }
    void rowsAndColumnsAreStoredAsTyped()
    {
        QFETCH(QString, typed);
        QFETCH(int, stored);
        AppFixture f;
        f.Start();
        LayoutPage* page = f.View()->layoutPage;
        f.View()->tabControl->setCurrentWidget(page);
        Type(page->txtRows->edit, typed);
        QCOMPARE(f.Doc().Rows(), stored);
        Type(page->txtColumns->edit, typed);
        QCOMPARE(f.Doc().Columns(), stored);
    }

    void spinButtonsStayBetweenOneAndFour()
    {
        AppFixture f;
        f.Start();
        LayoutPage* page = f.View()->layoutPage;
        f.View()->tabControl->setCurrentWidget(page);
        Type(page->txtRows->edit, "4");
        // The spin buttons stop at 4 going up and at 1 going down, unlike typing.
        page->txtRows->up->click();
        QCOMPARE(f.Doc().Rows(), 4);
        Type(page->txtRows->edit, "1");
        page->txtRows->down->click();
        QCOMPARE(f.Doc().Rows(), 1);
        page->optBreak[2]->click();
        QCOMPARE(f.Doc().PageBreakOption(), 2);
        // The long choice's caption wraps beside its button; a click on it chooses it.
        auto* caption = page->findChild<QLabel*>(QStringLiteral("lblBreak1"));
        QVERIFY(caption != nullptr);
        QVERIFY(caption->text().startsWith("Virtual page break between two files"));
        QTest::mouseClick(caption, Qt::LeftButton);
        QVERIFY(page->optBreak[1]->isChecked());
        QCOMPARE(f.Doc().PageBreakOption(), 1);
    }

    void headerFooterBitsAndRestore()
    {
        AppFixture f;
        f.Start();
        HeaderFooterPage* page = f.View()->headerFooterPage;
        f.View()->tabControl->setCurrentWidget(page);
        QVERIFY(!page->chkFooter[3]->isChecked() || (252 & 0x08) != 0);
        page->chkFooter[3]->click();  // pages total
        // Footer box 3 is bit 0x08: clearing it takes the footer value the test starts from, 252,
        // to 244.
        QCOMPARE(f.Doc().FooterOptions(), 252 & ~0x08);
        page->chkHeader[8]->click();  // gray background
        // Header box 8 is bit 0x100: clearing it takes 259 to 3.
        QCOMPARE(f.Doc().HeaderOptions(), 259 & ~0x100);
        // Restoring the settings must bring back both values and also re-check the boxes on the
        // page already shown.
        f.Frame()->Action(ID_EDIT_RESTORE_SETTINGS)->trigger();
        QCOMPARE(f.Doc().HeaderOptions(), 259);
        QVERIFY(page->chkHeader[8]->isChecked());
        QVERIFY(page->chkFooter[3]->isChecked());
    }

    void fontPageShowsStyleAndDerivedValues()
    {
        QCOMPARE(FontPage::StyleText(700, true), IDS_STYLE_BOLD_ITALIC);
        QCOMPARE(FontPage::StyleText(700, false), IDS_STYLE_BOLD);
        QCOMPARE(FontPage::StyleText(400, true), IDS_STYLE_ITALIC);
        // Only weight 700 reads as bold here; 500 is still normal.
        QCOMPARE(FontPage::StyleText(500, false), IDS_STYLE_NORMAL);
        AppFixture f;
        f.Start();
        FontPage* page = f.View()->fontPage;
        f.View()->tabControl->setCurrentWidget(page);
        // The default printer font is Courier New at 8 points.
        QCOMPARE(page->lblFace->text(), QStringLiteral("Courier New"));
        QCOMPARE(page->lblSize->text(), QStringLiteral("8"));
        const int twoColumns = page->lblCharsPerLine->text().toInt();
        QVERIFY(twoColumns > 20);
        QVERIFY(page->lblLinesPerPage->text().toInt() > 20);
        // Leaving the tab and coming back makes the font page show values for the new column
        // count. One column should give about twice the characters per line, less a few.
        f.Doc().SetColumns(1);
        f.View()->tabControl->setCurrentWidget(f.View()->paperPage);
        f.View()->tabControl->setCurrentWidget(page);
        QVERIFY(page->lblCharsPerLine->text().toInt() > 2 * twoColumns - 5);
        page->optWrap[0]->click();
        QCOMPARE(f.Doc().LineWrapOption(), WrapTruncate);
    }

    void setFontTakesTheChosenFont()
    {
        AppFixture f;
        f.Start();
        FontPage* page = f.View()->fontPage;
        f.View()->tabControl->setCurrentWidget(page);
        // Focus is put on the button first because click() does not move it, so the last check
        // shows that focus comes back after the dialog.
        page->cmdSetFont->setFocus();
        platform::ScriptedAnswers answers;
        answers.scriptModal([](QDialog& dialog) {
            auto& fonts = static_cast<QFontDialog&>(dialog);
            // The dialog is opened with MonospacedFonts, since fixed pitch only is on by default.
            QVERIFY(fonts.testOption(QFontDialog::MonospacedFonts));
            QFont chosen(QStringLiteral("DejaVu Sans Mono"));
            chosen.setPointSize(11);
            chosen.setBold(true);
            fonts.setCurrentFont(chosen);
            dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        page->cmdSetFont->click();
        QCOMPARE(answers.modals().size(), 1);
        QCOMPARE(f.Doc().PointHeight(), 11);
        QCOMPARE(f.Doc().Font().faceName, QStringLiteral("DejaVu Sans Mono"));
        QCOMPARE(page->lblStyle->text(), IDS_STYLE_BOLD);
        QCOMPARE(QApplication::focusWidget(), page->cmdSetFont);
    }

    // "Set Font..." opens at the printer font as this system substitutes
    // it, lists fixed-pitch families only when asked to, and is sized from
    // the desktop's font: every list shows ten rows and each family's style
    // names whole. Enter (OK) without a change keeps the font as it was.
    void setFontOpensAtThePrinterFont_data()
    {
        QTest::addColumn<int>("desktopPoints");
        QTest::addColumn<bool>("fixedOnly");
        QTest::addColumn<int>("weight");
        QTest::addColumn<bool>("italic");
        QTest::newRow("11 pt, fixed pitch only") << 11 << true << 400 << false;
        QTest::newRow("12 pt, fixed pitch only, bold italic") << 12 << true << 700 << true;
        QTest::newRow("11 pt, every font") << 11 << false << 400 << false;
        QTest::newRow("12 pt, every font, italic") << 12 << false << 400 << true;
    }
    void setFontOpensAtThePrinterFont()
    {
        QFETCH(int, desktopPoints);
        QFETCH(bool, fixedOnly);
        QFETCH(int, weight);
        QFETCH(bool, italic);
        // The desktop font size is set for as long as this object lives, which is the whole test,
        // so the dialog is sized from it.
        const DesktopFontSize desktop(desktopPoints);
        AppFixture f;
        f.Start();
        PrintFont stored = f.Doc().Font();
        stored.weight = weight;
        stored.italic = italic ? 1 : 0;
        f.Doc().SetFont(stored);
        FontPage* page = f.View()->fontPage;
        f.View()->tabControl->setCurrentWidget(page);
        QVERIFY(QTest::qWaitForWindowExposed(f.Frame()));
        // Clicking toggles the box, so it is clicked only when its state differs from the row's.
        if (page->chkFixedPitch->isChecked() != fixedOnly)
            QTest::mouseClick(page->chkFixedPitch, Qt::LeftButton);
        QCOMPARE(f.Doc().OnlyFixedPitch(), fixedOnly ? 1 : 0);

        // What the printout uses for "Courier New" here.
        QFont printed(QStringLiteral("Courier New"));
        printed.setStyleHint(QFont::TypeWriter);
        printed.setPointSize(8);
        printed.setWeight(QFont::Weight(weight));
        printed.setItalic(italic);
        // QFontInfo reports the family and style this system actually uses for Courier New with a
        // typewriter hint, and the dialog must open at that match.
        const QFontInfo substitute(printed);

        platform::ScriptedAnswers answers;
        answers.scriptModal([&](QDialog& dialog) {
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            // Direct children only; the test takes the three lists as family, style and size, in
            // that order.
            const QList<QListView*> lists = dialog.findChildren<QListView*>(Qt::FindDirectChildrenOnly);
            QCOMPARE(lists.size(), 3);
            QListView* families = lists[0];
            QListView* styles = lists[1];
            QCOMPARE(families->currentIndex().data().toString(), substitute.family());
            QCOMPARE(styles->currentIndex().data().toString(), substitute.styleName());
            QCOMPARE(lists[2]->currentIndex().data().toString(), QStringLiteral("8"));

            QStringList listed;
            for (int row = 0; row < families->model()->rowCount(); ++row)
                listed << families->model()->index(row, 0).data().toString();
            const auto proportional = [](const QString& family) { return !QFontDatabase::isFixedPitch(family); };
            if (fixedOnly)
                QVERIFY2(std::none_of(listed.begin(), listed.end(), proportional), qPrintable(listed.join(", ")));
            else
                QVERIFY2(std::any_of(listed.begin(), listed.end(), proportional), qPrintable(listed.join(", ")));

            QVERIFY(dialog.screen()->availableGeometry().contains(dialog.frameGeometry()));
            for (QListView* list : lists)
                QVERIFY2(list->viewport()->height() >= 10 * list->sizeHintForRow(0),
                         qPrintable(QStringLiteral("%1 of rows %2").arg(list->viewport()->height()).arg(list->sizeHintForRow(0))));
            // Each family chosen with the mouse shows its style names whole.
            const int margins = 2 * (styles->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, styles) + 1);
            for (int row = 0; row < families->model()->rowCount(); ++row) {
                const QModelIndex family = families->model()->index(row, 0);
                families->scrollTo(family);
                QTest::mouseClick(families->viewport(), Qt::LeftButton, {}, families->visualRect(family).center());
                QCOMPARE(families->currentIndex(), family);
                for (int s = 0; s < styles->model()->rowCount(); ++s) {
                    const QModelIndex style = styles->model()->index(s, 0);
                    // A style fits when its left edge, the margins and its text width together are
                    // no wider than the viewport. For example, left 2, margins 6 and text 90 need
                    // 98 pixels.
                    const int needed = styles->visualRect(style).left() + margins
                                       + styles->fontMetrics().horizontalAdvance(style.data().toString());
                    QVERIFY2(needed <= styles->viewport()->width(),
                             qPrintable(QStringLiteral("%1 %2: %3 of %4")
                                            .arg(family.data().toString(), style.data().toString())
                                            .arg(needed)
                                            .arg(styles->viewport()->width())));
                }
            }
            // Back to the font it opened at, then OK with Enter.
            const QModelIndex first = families->model()->match(families->model()->index(0, 0), Qt::DisplayRole,
                                                               substitute.family(), 1, Qt::MatchExactly).value(0);
            families->scrollTo(first);
            QTest::mouseClick(families->viewport(), Qt::LeftButton, {}, families->visualRect(first).center());
            const QModelIndex style = styles->model()->match(styles->model()->index(0, 0), Qt::DisplayRole,
                                                             substitute.styleName(), 1, Qt::MatchExactly).value(0);
            QTest::mouseClick(styles->viewport(), Qt::LeftButton, {}, styles->visualRect(style).center());
            // Return goes to whichever widget has focus after the clicks, and must accept and
            // close the dialog.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QVERIFY(!dialog.isVisible());
        });
        QTest::mouseClick(page->cmdSetFont, Qt::LeftButton);
        QCOMPARE(answers.modals().size(), 1);
        QCOMPARE(answers.modals()[0].result, int(QDialog::Accepted));
        // Although the dialog showed the substitute family, OK with nothing changed keeps Courier
        // New and the stored style and size.
        QCOMPARE(f.Doc().Font().faceName, QStringLiteral("Courier New"));
        QCOMPARE(f.Doc().Font().weight, weight);
        QCOMPARE(f.Doc().Font().italic, italic ? 1 : 0);
        QCOMPARE(f.Doc().PointHeight(), 8);
        QCOMPARE(page->lblFace->text(), QStringLiteral("Courier New"));
        QCOMPARE(page->lblStyle->text(), FontPage::StyleText(weight, italic));
        QCOMPARE(QApplication::focusWidget(), page->cmdSetFont);
    }

    // A style chosen with the mouse and OK clicked: the printer font becomes
    // the family shown, in that style.
    void setFontTakesAStyleChosenWithTheMouse()
    {
        const DesktopFontSize desktop(11);
        AppFixture f;
        f.Start();
        FontPage* page = f.View()->fontPage;
        f.View()->tabControl->setCurrentWidget(page);
        QVERIFY(QTest::qWaitForWindowExposed(f.Frame()));
        QString shownFamily;
        platform::ScriptedAnswers answers;
        answers.scriptModal([&](QDialog& dialog) {
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            const QList<QListView*> lists = dialog.findChildren<QListView*>(Qt::FindDirectChildrenOnly);
            QCOMPARE(lists.size(), 3);
            // The family is read as the dialog shows it, which may be the substitute, because
            // choosing a style adopts that family.
            shownFamily = lists[0]->currentIndex().data().toString();
            QListView* styles = lists[1];
            const QModelIndex bold = styles->model()->match(styles->model()->index(0, 0), Qt::DisplayRole,
                                                            QStringLiteral("Bold"), 1, Qt::MatchExactly).value(0);
            QVERIFY(bold.isValid());
            QTest::mouseClick(styles->viewport(), Qt::LeftButton, {}, styles->visualRect(bold).center());
            QTest::mouseClick(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        });
        QTest::mouseClick(page->cmdSetFont, Qt::LeftButton);
        QCOMPARE(answers.modals().size(), 1);
        QCOMPARE(answers.modals()[0].result, int(QDialog::Accepted));
        // Fixed pitch only is on by default, so the shown family must be fixed pitch.
        QVERIFY(QFontDatabase::isFixedPitch(shownFamily));
        // Unlike an unchanged OK, a style chosen with the mouse makes the shown family the printer
        // font, bold and at the same 8 points.
        QCOMPARE(f.Doc().Font().faceName, shownFamily);
        QCOMPARE(f.Doc().Font().weight, 700);
        QCOMPARE(f.Doc().Font().italic, 0);
        QCOMPARE(f.Doc().PointHeight(), 8);
        QCOMPARE(page->lblFace->text(), shownFamily);
        QCOMPARE(page->lblStyle->text(), IDS_STYLE_BOLD);
    }

    // Enter presses the focused button of a page: Set Font..., Add new
    // extension, Delete extension.
    void enterPressesTheFocusedButton()
    {
        AppFixture f;
        f.Start();
        platform::ScriptedAnswers answers;
        // The helper checks that the button really has focus before Return is pressed, so the
        // press cannot reach another widget.
        const auto enterOn = [](QPushButton* button) {
            button->setFocus();
            QCOMPARE(QApplication::focusWidget(), button);
            QTest::keyClick(button, Qt::Key_Return);
        };
        f.View()->tabControl->setCurrentWidget(f.View()->fontPage);
        enterOn(f.View()->fontPage->cmdSetFont);
        // Each dialog opened is recorded with its class name, which tells the font dialog from the
        // add dialog.
        QCOMPARE(answers.modals().size(), 1);
        QCOMPARE(answers.modals()[0].className, QStringLiteral("QFontDialog"));

        FileExtPage* page = f.View()->fileExtPage;
        f.View()->tabControl->setCurrentWidget(page);
        enterOn(page->cmdAdd);
        QCOMPARE(answers.modals().size(), 2);
        QCOMPARE(answers.modals()[1].className, QStringLiteral("prentil::AddExtensionDialog"));
        // Row 7 is the last of the eight default entries, so Delete shortens the list by one.
        page->lstExtensions->setCurrentRow(7);
        const std::size_t before = f.Doc().Extensions().size();
        enterOn(page->cmdDelete);
        QCOMPARE(f.Doc().Extensions().size(), before - 1);
    }

    void defaultExtensionStaysFirst()
    {
        AppFixture f;
        f.Start();
        FileExtPage* page = f.View()->fileExtPage;
        f.View()->tabControl->setCurrentWidget(page);
        QCOMPARE(page->lblName->text(), QStringLiteral("Default"));
        // Delete while Default is selected removes nothing: the count stays at eight and Default
        // stays first.
        page->cmdDelete->click();
        QCOMPARE(ExtensionNames(f.Doc()).first(), QStringLiteral("Default"));
        QCOMPARE(f.Doc().Extensions().size(), std::size_t(8));
        // A drop is refused when it goes above Default, moves Default itself, or lands on the row
        // itself or just below it, since none of these changes the order.
        QVERIFY(!page->MoveDropped(3, 0));  // above "Default"
        QVERIFY(!page->MoveDropped(0, 4));  // "Default" itself
        QVERIFY(!page->MoveDropped(3, 3));
        QVERIFY(!page->MoveDropped(3, 4));  // onto the row below: no move
        // Moving txt from row 7 to row 1 puts it first after Default, and the selection follows
        // it.
        QVERIFY(page->MoveDropped(7, 1));   // txt to the top of the others
        QCOMPARE(ExtensionNames(f.Doc()),
                 (QStringList{"Default", "txt", "c", "cnc", "nwd", "nc", "ncc", "abu"}));
        QCOMPARE(page->lstExtensions->currentRow(), 1);
        // A target equal to the row count, here 8, drops the row after the last one.
        QVERIFY(page->MoveDropped(1, 8));   // and below the last
        QCOMPARE(ExtensionNames(f.Doc()).last(), QStringLiteral("txt"));
        page->lstExtensions->setCurrentRow(2);
        // Row 2 is now cnc; after deleting it the selection moves to the row above, row 1.
        page->cmdDelete->click();
        QCOMPARE(ExtensionNames(f.Doc()),
                 (QStringList{"Default", "c", "nwd", "nc", "ncc", "abu", "txt"}));
        QCOMPARE(page->lstExtensions->currentRow(), 1);
    }

    void tabSpacingBelowOneIsRefused()
    {
        AppFixture f;
        f.Start();
        FileExtPage* page = f.View()->fileExtPage;
        f.View()->tabControl->setCurrentWidget(page);
        // Row 4 is nc in the default order of Default, c, cnc, nwd, nc.
        page->lstExtensions->setCurrentRow(4);  // nc
        Type(page->txtTabs, "6");
        QCOMPARE(f.Doc().ExtensionTabs("nc"), 6);
        // The list shows each extension's spacing after a tab, updated as the value is typed.
        QVERIFY(page->lstExtensions->item(4)->text().endsWith("\t6"));
        platform::ScriptedAnswers answers;
        Type(page->txtTabs, "0");
        // A spacing of 0 is not stored while typing; Return then reports it, puts back the stored
        // 6 and keeps the focus in the field.
        QCOMPARE(f.Doc().ExtensionTabs("nc"), 6);
        QTest::keyClick(page->txtTabs, Qt::Key_Return);
        QCOMPARE(answers.msgBoxes().size(), 1);
        QCOMPARE(answers.msgBoxes()[0].prompt, IDS_BAD_TAB_SPACING);
        QCOMPARE(page->txtTabs->text(), QStringLiteral("6"));
        QCOMPARE(QApplication::focusWidget(), page->txtTabs);
    }

    // An added extension sorts the file list when the list is shown again.
    void addedExtensionSortsTheFiles()
    {
        AppFixture f;
        QStringList paths;
        for (const char* name : {"X.bak", "X.tap", "X.txt", "X.nc", "X.c"})
            paths << f.File(QString::fromLatin1(name), "x");
        f.Start(paths);
        // Files sort by the extension list's order; extensions not in the list, here bak and tap,
        // come after it.
        QCOMPARE(f.Files()->ShownNames(), (QStringList{"X.c", "X.nc", "X.txt", "X.bak", "X.tap"}));
        FileExtPage* page = f.View()->fileExtPage;
        f.View()->tabControl->setCurrentWidget(page);
        page->cmdAdd->setFocus();
        platform::ScriptedAnswers answers;
        answers.scriptModal([](QDialog& dialog) {
            auto& add = static_cast<AddExtensionDialog&>(dialog);
            // The add dialog offers a spacing of 4 to start with.
            QCOMPARE(add.txtTabs->text(), QStringLiteral("4"));
            add.txtExtension->setText(QStringLiteral("tap"));
            add.txtTabs->setText(QStringLiteral("2"));
            add.buttons->button(QDialogButtonBox::Ok)->click();
        });
        page->cmdAdd->click();
        QCOMPARE(answers.modals()[0].result, int(QDialog::Accepted));
        QCOMPARE(QApplication::focusWidget(), page->cmdAdd);
        // The new extension is added at the end of the list and selected on the page.
        QCOMPARE(f.Doc().Extensions().back(), (ExtensionEntry{"tap", 2}));
        QCOMPARE(page->lblName->text(), QStringLiteral("tap"));
        f.View()->tabControl->setCurrentIndex(0);
        // Showing the file list tab again sorts by the new list, so X.tap now comes before the
        // unlisted X.bak.
        QCOMPARE(f.Files()->ShownNames(), (QStringList{"X.c", "X.nc", "X.txt", "X.tap", "X.bak"}));
    }

    void addDialogRefuses_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("tabs");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << "" << "4" << IDS_BAD_EXTENSION;
        QTest::newRow("already listed") << "nc" << "4" << IDS_BAD_EXTENSION;
        // An empty or already listed extension and a spacing of 0 are each refused with a message
        // box.
        QTest::newRow("spacing 0") << "tap" << "0" << IDS_BAD_TAB_SPACING;
    }
    void addDialogRefuses()
    {
        QFETCH(QString, extension);
        QFETCH(QString, tabs);
        QFETCH(QString, message);
        AppFixture f;
        f.Start();
        FileExtPage* page = f.View()->fileExtPage;
        f.View()->tabControl->setCurrentWidget(page);
        platform::ScriptedAnswers answers;
        bool stayedOpen = false;
        QString focusAfter;
        answers.scriptModal([&](QDialog& dialog) {
            auto& add = static_cast<AddExtensionDialog&>(dialog);
            add.txtExtension->setText(extension);
            add.txtTabs->setText(tabs);
            add.buttons->button(QDialogButtonBox::Ok)->click();
            // A refused OK must leave the dialog open and put the focus on the field at fault;
            // Cancel then closes it.
            stayedOpen = dialog.isVisible();
            if (QWidget* focus = dialog.focusWidget())
                focusAfter = focus->objectName();
            add.buttons->button(QDialogButtonBox::Cancel)->click();
        });
        page->cmdAdd->click();
        QVERIFY(stayedOpen);
        QCOMPARE(focusAfter, message == IDS_BAD_EXTENSION ? QStringLiteral("txtExtension") : QStringLiteral("txtTabs"));
        QCOMPARE(answers.msgBoxes().size(), 1);
        QCOMPARE(answers.msgBoxes()[0].prompt, message);
        // Nothing refused may reach the settings, which still hold the eight default extensions.
        QCOMPARE(f.Doc().Extensions().size(), std::size_t(8));
    }
};

// The class is declared in this .cpp with Q_OBJECT, so the moc output is included after it.
REGISTER_TEST(tst_SettingsPages);
#include "tst_SettingsPages.moc"
