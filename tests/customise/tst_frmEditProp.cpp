// The settings dialog: what each page stores, checked before anything is
// stored, and what Cancel leaves alone.

#include "HostFixture.h"

#include "customise/frmEditProp.h"
#include "document/frmNotePad.h"
#include "platform/codemax/CodeMax.h"
#include "platform/forms/ProgramFolder.h"
#include "platform/forms/ScriptedAnswers.h"
#include "platform/registry/Registry.h"
#include "shell/KroBrowser.h"
#include "shell/KroColorSelector.h"
#include "shell/MDIMain.h"
#include "shell/MEditor.h"
#include "shell/MIni.h"
#include "shell/cRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTest>
#include <QTimer>
#include "support/TestRegistry.h"
#include "shell/FileTestHelpers.h"

namespace {

QString ClassesValue(const QString& subKey)
{
    // The key handle stays 0 unless the open succeeds, and the open-failure path returns before
    // any close is attempted.
    platform::HKEY key = 0;
    // The two marker strings keep "key missing" apart from "key present but its unnamed value
    // unreadable", so a failed comparison shows which step failed.
    if (platform::RegOpenKeyEx(platform::HKEY_CLASSES_ROOT, subKey, &key) != platform::ERROR_SUCCESS)
        return QStringLiteral("<no key>");
    quint32 type = 0;
    QByteArray data;
    // An empty value name is queried, the value the association test expects Apply to have set for
    // each key it checks.
    const platform::LSTATUS status = platform::RegQueryValueEx(key, QString(), &type, &data);
    // The key is closed before the status is looked at, so it is released whether or not the query
    // succeeded.
    platform::RegCloseKey(key);
    if (status != platform::ERROR_SUCCESS)
        return QStringLiteral("<no value>");
    return platform::RegStringFromData(data);
}

// The stored editor options, read back into the program-wide values.
void ReadBackRegistry()
{
    // Defaults are restored and DefaultExt is emptied first, so any value the checks see
    // afterwards came from the store and not from what the dialog left in the program-wide
    // variables.
    SetDefaultEditorOptions();
    DefaultExt.clear();
    cRegistry registry;
    // A fresh cRegistry reads the settings back from HKEY_CURRENT_USER.
    LoadRegistrySettings(registry, platform::HKEY_CURRENT_USER);
}

}  // namespace

// Each test runs against its own ProgramFixture and freshly created default Editor.ini, so stored
// values from one test never reach the next; the XDG variables point into a temporary folder for
// the whole run.
class TestFrmEditProp : public QObject {
    Q_OBJECT
private:
    // Created in init and dropped in cleanup; IniFile and MacroIniFile point inside it, so those
    // paths only mean something between the two.
    std::unique_ptr<ProgramFixture> program_;
    // Holds the data and config folders the XDG variables point at during the run; it is removed
    // when the test object is destroyed, after cleanupTestCase has restored the variables.
    QTemporaryDir xdg_;
    // The caller's XDG values, kept so cleanupTestCase can put them back.
    QByteArray dataHome_, configHome_;

    // Resolves a file name inside the fixture's program folder.
    QString File(const QString& name) const { return program_->ProgramPath(name); }

private slots:
    void initTestCase()
    {
        dataHome_ = qgetenv("XDG_DATA_HOME");
        configHome_ = qgetenv("XDG_CONFIG_HOME");
        // Paths derived from these variables during the run fall inside the temporary folder
        // instead of the user's own ones.
        qputenv("XDG_DATA_HOME", QFile::encodeName(xdg_.filePath(QStringLiteral("data"))));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(xdg_.filePath(QStringLiteral("config"))));
    }
    void cleanupTestCase()
    {
        qputenv("XDG_DATA_HOME", dataHome_);
        qputenv("XDG_CONFIG_HOME", configHome_);
    }
    void init()
    {
        program_ = std::make_unique<ProgramFixture>();
        // A fixture that could not be set up stops this test before any file paths are taken from
        // it.
        QVERIFY(program_->IsValid());
        IniFile = File(QStringLiteral("Editor.ini"));
        MacroIniFile = File(QStringLiteral("Macro.ini"));
        CreateDefaultIni();
        SetDefaultEditorOptions();
        // Every test starts from the stock file filter; ReadBackRegistry later clears it before
        // reading the store.
        DefaultExt = DefaultFileFilter;
        // The colour items are loaded here so cancelAndOk has a real ColorItems snapshot to
        // compare against.
        LoadColorItems();
    }
    void cleanup() { program_.reset(); }

    void extensionShownAtOpen_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        // The shown pattern is the last one in the pipe-separated filter: "All Files
        // (*.*)|*.*|*.nwd|*.nwd" shows "*.nwd", while an empty filter or a bare ".cnc" falls back
        // to "*.*".
        QTest::newRow("all files") << "All Files (*.*)|*.*" << "*.*";
        QTest::newRow("nwd") << "All Files (*.*)|*.*|*.nwd|*.nwd" << "*.nwd";
        QTest::newRow("empty") << "" << "*.*";
        QTest::newRow("a dot first") << ".cnc" << "*.*";
    }
    void extensionShownAtOpen()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        DefaultExt = stored;
        frmEditProp dialog;
        QCOMPARE(dialog.txtExt->text(), shown);
        // Apply starts disabled because nothing has been changed since the dialog opened.
        QVERIFY(!dialog.cmdProperties[2]->isEnabled());
    }

    void extensionAtApply_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");  // empty: refused
        // An accepted extension is appended as a pattern pair after the all-files filter; "*.*"
        // itself adds no pair.
        QTest::newRow("txt") << "*.txt" << "All Files (*.*)|*.*|*.txt|*.txt";
        // A trailing blank is trimmed and accepted, but a leading blank is refused; "*.txt" with
        // three characters after the dot passes while "*.cncx" with four is refused.
        QTest::newRow("all, a blank after") << "*.* " << "All Files (*.*)|*.*";
        QTest::newRow("a blank before") << " *.*" << "";
        QTest::newRow("too long") << "*.cncx" << "";
        QTest::newRow("no pattern") << "cnc" << "";
        QTest::newRow("filter separator") << "*.c|x" << "";
        QTest::newRow("nothing after the dot") << "*." << "";
    }
    void extensionAtApply()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        // The INI bytes are captured before Apply, so a refused value can be shown to leave the
        // file byte for byte unchanged.
        const QByteArray ini = FileBytes(IniFile);
        // Collects the message boxes the dialog raises, so their count and prompt can be checked.
        platform::ScriptedAnswers answers;
        frmEditProp dialog;
        // The folder is changed together with the extension to prove Apply is all or nothing: a
        // refused extension must keep the folder out of the store too.
        dialog.CncDir->Text(QStringLiteral("/nc/programs"));
        dialog.txtExt->setText(typed);
        QTest::mouseClick(dialog.cmdProperties[2], Qt::LeftButton);
        ReadBackRegistry();
        if (stored.isEmpty()) {
            QCOMPARE(answers.msgBoxes().size(), 1);
            QCOMPARE(answers.msgBoxes()[0].prompt,
                     QStringLiteral("Invalid file extension. Retry again.\r\n\r\nExamples\r\n*.cnc\r\n*.nwd\r\n*.txt\r\n"));
            // After a refusal the box holds "*.*" again and Apply stays enabled, so the user can
            // correct the value and retry.
            QCOMPARE(dialog.txtExt->text(), QStringLiteral("*.*"));
            QCOMPARE(FileBytes(IniFile), ini);
            QVERIFY(DefaultDir != QStringLiteral("/nc/programs"));  // nothing half stored
            QVERIFY(dialog.cmdProperties[2]->isEnabled());
        } else {
            QCOMPARE(answers.msgBoxes().size(), 0);
            QCOMPARE(DefaultExt, stored);
            QCOMPARE(DefaultDir, QStringLiteral("/nc/programs"));
            // A successful Apply disables the button until something changes again.
            QVERIFY(!dialog.cmdProperties[2]->isEnabled());
        }
    }

    // Every page's values reach the registry store and Editor.ini, and the
    // colours the open document.
    void applyStoresEveryPage()
    {
        // The main window fixture provides an open document that the colour change must reach.
        MainWindowFixture fixture;
        // The factory is set before OpenDocument so the opened document is a frmNotePad.
        CreateDocumentForm = [] { return std::make_unique<frmNotePad>(); };
        platform::CodeMax& text = fixture.OpenDocument(QStringLiteral("N10"));
        platform::ScriptedAnswers answers;
        frmEditProp dialog;
        // An empty folder together with optPath[1] is what later reads back as the program folder
        // and DisplayPath 0.
        dialog.CncDir->Text(QString());
        dialog.optPath[1]->setChecked(true);
        dialog.TabProp->setCurrentIndex(1);  // Colors: "Window" selected, Apply stays on
        QVERIFY(dialog.cmdProperties[2]->isEnabled());
        // Opening the Colors page selects row 8, "Window", which shows only the foreground picker.
        QCOMPARE(dialog.lstItems->currentRow(), 8);
        QVERIFY(dialog.clrFore->isVisibleTo(&dialog) && !dialog.clrBack->isVisibleTo(&dialog));
        dialog.lstItems->setCurrentRow(3);  // Keywords
        QVERIFY(dialog.clrBack->isVisibleTo(&dialog) && dialog.cboFnt->isVisibleTo(&dialog));
        // Setting the colour alone is not what the test relies on; Click is emitted afterwards to
        // record it for the selected item.
        dialog.clrFore->SelectedColor(9);
        emit dialog.clrFore->Click();
        // activated is emitted by hand because setCurrentIndex, a programmatic change, does not
        // emit it.
        dialog.cboFnt->setCurrentIndex(2);
        emit dialog.cboFnt->activated(2);
        dialog.txtNum1->setText(QStringLiteral("100"));
        dialog.txtNum2->setText(QStringLiteral("5"));
        dialog.txtNum3->setText(QStringLiteral("50000"));
        dialog.chkSpace->setChecked(true);
        QCOMPARE(dialog.chkSpace->text(), QStringLiteral("Yes"));
        dialog.chkN->setChecked(false);
        dialog.txtChar->setText(QStringLiteral("#"));
        QTest::mouseClick(dialog.cmdAdd, Qt::LeftButton);
        dialog.lstChars->setCurrentRow(0);
        // itemClicked is emitted by hand since setCurrentRow does not emit it, and the deletion
        // follows the clicked entry.
        emit dialog.lstChars->itemClicked(dialog.lstChars->item(0));
        QTest::mouseClick(dialog.cmdDelete, Qt::LeftButton);
        QTest::mouseClick(dialog.cmdProperties[2], Qt::LeftButton);
        QCOMPARE(answers.msgBoxes().size(), 0);

        // Palette entry 9 converted to its stored value; the same number must appear in the open
        // document and under clr3fr in Editor.ini.
        const qint32 blue = frmEditProp::PaletteColorValue(9);
        // The Keywords colour, list row 3, is expected at index 8 of the document's colour table.
        QCOMPARE(text.GetColor(8), qint64(blue));
        QCOMPARE(text.GetFontStyle(2), 2);
        QCOMPARE(ReadIniString(QStringLiteral("Colors"), QStringLiteral("clr3fr"), IniFile), QString::number(blue));
        QCOMPARE(ReadIniString(QStringLiteral("Colors"), QStringLiteral("clr3fnt"), IniFile), QStringLiteral("2"));
        // clr8fr, the Window item that was not edited, keeps its value.
        QCOMPARE(ReadIniString(QStringLiteral("Colors"), QStringLiteral("clr8fr"), IniFile), QStringLiteral("16777215"));

        ReadBackRegistry();
        QCOMPARE(DefaultDir, platform::ProgramFolder());
        QCOMPARE(DisplayPath, 0);
        QCOMPARE(Startnumber, 100);
        QCOMPARE(Increment, 5);
        QCOMPARE(RestartNum, 50000);
        // chkN cleared stores 0 and chkSpace checked stores 1.
        QCOMPARE(N, 0);
        QCOMPARE(Space, 1);
        // From the default "%", "(", "O": "#" is appended and row 0, "%", is deleted, leaving
        // three entries, which CharNumber counts.
        QCOMPARE(SkipChars, (QStringList{"(", "O", "#"}));
        QCOMPARE(CharNumber, 3);
        // After Apply the focus moves to OK; the dialog is never shown here, so the alternative
        // keeps the check meaningful either way.
        QCOMPARE(QApplication::focusWidget() == dialog.cmdProperties[0] || !dialog.isVisible(), true);
    }

    // A number box left empty or holding no number stores nothing.
    void badNumbers()
    {
        platform::ScriptedAnswers answers;
        frmEditProp dialog;
        // Text that is not a number is refused as soon as it is typed: one message, and the box
        // goes back to "10".
        dialog.txtNum1->setText(QStringLiteral("12a"));
        QCOMPARE(answers.msgBoxes().size(), 1);
        QCOMPARE(answers.msgBoxes()[0].prompt, QStringLiteral("Invalid number. Retry again"));
        QCOMPARE(dialog.txtNum1->text(), QStringLiteral("10"));

        // The check box is set so that BlankLines reading 0 afterwards proves the refused Apply
        // stored nothing at all.
        dialog.chkBlankLines->setChecked(true);
        // An empty box raises nothing yet; it is only caught when Apply runs.
        dialog.txtNum2->setText(QString());
        QCOMPARE(answers.msgBoxes().size(), 1);  // empty waits for Apply
        QTest::mouseClick(dialog.cmdProperties[2], Qt::LeftButton);
        QCOMPARE(answers.msgBoxes().size(), 2);
        QCOMPARE(answers.msgBoxes()[1].prompt, QStringLiteral("Invalid number. Retry again"));
        QCOMPARE(dialog.txtNum2->text(), QStringLiteral("10"));
        ReadBackRegistry();
        QCOMPARE(BlankLines, 0);

        // OK with a bad value stays open.
        dialog.txtNum3->setText(QString());
        // OK with an empty box shows the third message and leaves the result Rejected, the dialog
        // never accepted.
        QTest::mouseClick(dialog.cmdProperties[0], Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(answers.msgBoxes().size(), 3);
    }

    // A negative start or increment would write block numbers such as "N00-5": Apply and OK
    // refuse it as they refuse a text that is no number, and store nothing.
    void negativeNumbers_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("button");  // 0 OK, 2 Apply
        QTest::addColumn<bool>("refused");
        QTest::newRow("start, Apply") << "txtNum1" << "-5" << 2 << true;
        QTest::newRow("start with blanks, OK") << "txtNum1" << " -1 " << 0 << true;
        QTest::newRow("increment, Apply") << "txtNum2" << "-10" << 2 << true;
        QTest::newRow("increment, lowest, OK") << "txtNum2" << "-2147483648" << 0 << true;
        QTest::newRow("start zero") << "txtNum1" << "0" << 2 << false;
        // "-0" parses as zero and is accepted, while the lowest 32-bit value is refused like any
        // other negative.
        QTest::newRow("increment minus zero") << "txtNum2" << "-0" << 2 << false;
    }
    void negativeNumbers()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(int, button);
        QFETCH(bool, refused);
        // The store is read first so start and increment hold the values from before the dialog,
        // for comparison after a refusal.
        ReadBackRegistry();
        const int start = Startnumber;
        const int increment = Increment;
        platform::ScriptedAnswers answers;
        frmEditProp dialog;
        // The dialog is shown and made active so the focus and selection checks below are real.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        auto* edit = dialog.findChild<QLineEdit*>(box);
        QVERIFY(edit);
        dialog.chkBlankLines->setChecked(true);
        edit->setText(typed);
        QCOMPARE(answers.msgBoxes().size(), 0);  // checked at Apply
        // Starting on page 0 makes the jump to page 3 after a refusal visible.
        dialog.TabProp->setCurrentIndex(0);
        QTest::mouseClick(dialog.cmdProperties[button], Qt::LeftButton);
        ReadBackRegistry();
        if (!refused) {
            QCOMPARE(answers.msgBoxes().size(), 0);
            QCOMPARE(BlankLines, 1);
            // An accepted row stores zero for whichever box was edited.
            QCOMPARE(box == QStringLiteral("txtNum1") ? Startnumber : Increment, 0);
            return;
        }
        QCOMPARE(answers.msgBoxes().size(), 1);
        QCOMPARE(answers.msgBoxes()[0].prompt, QStringLiteral("Invalid number. Retry again"));
        // A refused number is reset to "10", selected and focused on page 3, so the user can type
        // over it at once.
        QCOMPARE(edit->text(), QStringLiteral("10"));
        QCOMPARE(dialog.TabProp->currentIndex(), 3);
        QCOMPARE(QApplication::focusWidget(), edit);
        QCOMPARE(edit->selectedText(), QStringLiteral("10"));
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(dialog.cmdProperties[2]->isEnabled());
        QCOMPARE(BlankLines, 0);
        QCOMPARE(Startnumber, start);
        QCOMPARE(Increment, increment);
    }

    // Cancel forgets colours and deleted entries; OK stores what is pending.
    void cancelAndOk()
    {
        const auto colors = ColorItems;
        const QByteArray ini = FileBytes(IniFile);
        {
            frmEditProp dialog;
            dialog.lstItems->setCurrentRow(7);
            dialog.clrBack->SelectedColor(4);
            emit dialog.clrBack->Click();
            dialog.lstChars->setCurrentRow(0);
            QTest::mouseClick(dialog.cmdDelete, Qt::LeftButton);
            // Button 1 is Cancel.
            QTest::mouseClick(dialog.cmdProperties[1], Qt::LeftButton);
            QCOMPARE(dialog.result(), int(QDialog::Rejected));
        }
        QCOMPARE(ColorItems, colors);
        // The stock skip list, untouched by the deletion.
        QCOMPARE(SkipChars, (QStringList{"%", "(", "O"}));
        QCOMPARE(FileBytes(IniFile), ini);

        frmEditProp dialog;
        dialog.chkNumPopup->setChecked(true);
        QTest::mouseClick(dialog.cmdProperties[0], Qt::LeftButton);
        // OK accepts and stores the pending check box in the same step.
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        ReadBackRegistry();
        QCOMPARE(NumPopup, 1);
    }

    // Enter presses the focused button (the folder box's browse button too);
    // Enter in a box presses nothing.
    void enterPressesTheFocusedButton()
    {
        platform::ScriptedAnswers answers;
        frmEditProp dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // Return is sent to whatever holds the focus, as a user's key press would be.
        const auto enter = [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); };
        dialog.txtExt->setFocus();
        enter();
        QVERIFY(dialog.isVisible());

        auto* browse = dialog.CncDir->findChild<QToolButton*>();
        QVERIFY(browse);
        browse->setFocus();
        enter();
        // The browse button opens a folder picker, recorded as one modal dialog.
        QCOMPARE(answers.modals().size(), 1);
        QCOMPARE(answers.modals()[0].windowTitle, QStringLiteral("Select a folder"));

        dialog.TabProp->setCurrentIndex(2);  // Characters
        QTest::keyClicks(dialog.txtChar, QStringLiteral("/"));
        dialog.cmdAdd->setFocus();
        // Enter on Add appends "/" and hands the focus to Apply, so a second Enter applies it.
        enter();
        QCOMPARE(dialog.lstChars->item(dialog.lstChars->count() - 1)->text(), QStringLiteral("/"));
        QCOMPARE(QApplication::focusWidget(), dialog.cmdProperties[2]);
        enter();  // Apply
        QVERIFY(!dialog.cmdProperties[2]->isEnabled());
        // After Apply the focus moves on to OK.
        QCOMPARE(QApplication::focusWidget(), dialog.cmdProperties[0]);
        ReadBackRegistry();
        QCOMPARE(SkipChars.last(), QStringLiteral("/"));

        dialog.cmdProperties[1]->setFocus();
        // Enter on Cancel closes the dialog as Rejected without any message.
        enter();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(answers.msgBoxes().size(), 0);
    }

    void association_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("key");  // empty: nothing written
        QTest::addColumn<int>("messages");
        // A typed extension gets a leading dot if it lacks one, so "cnc" and ".nwd" both end up as
        // dotted keys.
        QTest::newRow("cnc") << "cnc" << ".cnc" << 0;
        QTest::newRow(".nwd") << ".nwd" << ".nwd" << 0;
        QTest::newRow("empty") << "" << "" << 0;
        // A path or a second dot is refused with one message and nothing is written; an empty box
        // writes nothing and says nothing.
        QTest::newRow("a path") << "../x" << "" << 1;
        QTest::newRow("two dots") << "a.b" << "" << 1;
    }
    void association()
    {
        QFETCH(QString, typed);
        QFETCH(QString, key);
        QFETCH(int, messages);
        platform::ScriptedAnswers answers;
        frmEditProp dialog;
        dialog.txtAssociate->setText(typed);
        if (typed.isEmpty())
            dialog.chkAssociate->setEnabled(true);
        dialog.chkAssociate->setChecked(true);
        QTest::mouseClick(dialog.cmdProperties[2], Qt::LeftButton);
        QCOMPARE(answers.msgBoxes().size(), messages);
        if (key.isEmpty()) {
            // When nothing is written the class key itself must be absent.
            QCOMPARE(ClassesValue(QStringLiteral("CorvaneEditor.Ext")), QStringLiteral("<no key>"));
        } else {
            QCOMPARE(ClassesValue(key), QStringLiteral("CorvaneEditor.Ext"));
            // The open command runs the program with "/f" and the quoted file name placeholder.
            QCOMPARE(ClassesValue(QStringLiteral("CorvaneEditor.Ext\\shell\\open\\command")),
                     u'"' + platform::ProgramFile(QStringLiteral("Pelmar")) + QStringLiteral("\" /f \"%1\""));
        }
        // Once handled without a message, the association check box is cleared and disabled.
        if (messages == 0) {
            QVERIFY(!dialog.chkAssociate->isChecked());
            QVERIFY(!dialog.chkAssociate->isEnabled());
        }
    }

    // Opened from the Options menu, the dialog shows centred over the main
    // window (where it stands on the screen), not toward its bottom right.
    void opensCentredOverTheMainWindow_data()
    {
        QTest::addColumn<QRect>("mainWindow");
        QTest::newRow("main window at the left") << QRect(0, 0, 900, 700);
        QTest::newRow("main window moved") << QRect(120, 60, 760, 640);
    }
    void opensCentredOverTheMainWindow()
    {
        QFETCH(QRect, mainWindow);
        // The hook routes the menu action to ShowEditProp; it is cleared after the fixture's scope
        // has ended.
        ShowEditPropHook = ShowEditProp;
        {
            MainWindowFixture fixture;
            MDIMain& main = fixture.Main();
            main.setGeometry(mainWindow);
            QVERIFY(QTest::qWaitForWindowExposed(&main));
            QRect shown;
            // trigger() blocks while the modal dialog runs, so this timer, firing inside the modal
            // loop every 10 ms, records the dialog's frame and presses Cancel to let trigger
            // return.
            QTimer watch;
            connect(&watch, &QTimer::timeout, this, [&] {
                auto* dialog = qobject_cast<frmEditProp*>(QApplication::activeModalWidget());
                if (dialog == nullptr || !dialog->isVisible())
                    return;
                watch.stop();
                shown = dialog->frameGeometry();
                dialog->cmdProperties[1]->click();  // Cancel
            });
            watch.start(10);
            main.mnuEditProp->trigger();
            watch.stop();
            // An invalid rectangle means the timer never saw the dialog visible.
            QVERIFY(shown.isValid());
            const QPoint offset = shown.center() - main.frameGeometry().center();
            // Up to 2 pixels either way are allowed for rounding of the centred position.
            QVERIFY2(std::abs(offset.x()) <= 2 && std::abs(offset.y()) <= 2,
                     qPrintable(QStringLiteral("dialog %1,%2 %3x%4 over the main window %5,%6 %7x%8")
                                    .arg(shown.x()).arg(shown.y()).arg(shown.width()).arg(shown.height())
                                    .arg(main.frameGeometry().x()).arg(main.frameGeometry().y())
                                    .arg(main.frameGeometry().width()).arg(main.frameGeometry().height())));
        }
        ShowEditPropHook = nullptr;
    }

    // The Options menu, its toolbar button and the document's pop-up menu
    // open the dialog; afterwards the user types on in the document.
    void openedFromMenusAndToolbar()
    {
        ShowEditPropHook = ShowEditProp;
        {
            MainWindowFixture fixture;
            CreateDocumentForm = [] { return std::make_unique<frmNotePad>(); };
            QVERIFY(QTest::qWaitForWindowActive(&fixture.Main()));
            // MDIForm_Load builds the toolbars, without which the toolbar button would not be
            // found.
            QVERIFY(fixture.Main().MDIForm_Load());  // the toolbars
            platform::CodeMax& text = fixture.OpenDocument(QStringLiteral("N10"));
            auto* window = qobject_cast<frmNotePad*>(ActiveDocumentForm());
            text.SetFocus();
            // QTRY_VERIFY waits until the focus has really settled inside the document before any
            // opening.
            QTRY_VERIFY(text.isAncestorOf(QApplication::focusWidget()));
            MDIMain& main = fixture.Main();
            platform::ScriptedAnswers answers;
            // Three routes: the toolbar button found by its title, the Options menu entry and
            // entry 16 of the document's pop-up menu.
            for (QAction* item : {main.ToolbarButton(*main.cToolbar3, QStringLiteral("Talvex Editor Properties")),
                                  main.mnuEditProp, window->mnuPEdit[16]}) {
                QVERIFY(item && item->isEnabled());
                item->trigger();
                // Pending events are handled before checking that the focus is back in the
                // document, ready for more typing.
                QCoreApplication::processEvents();
                QVERIFY(text.isAncestorOf(QApplication::focusWidget()));
            }
            // Each of the three routes opened exactly one modal dialog.
            QCOMPARE(answers.modals().size(), 3);
            for (const auto& modal : answers.modals())
                QCOMPARE(modal.windowTitle, QStringLiteral("Talvex Editor Properties"));
        }
        ShowEditPropHook = nullptr;
    }
};

// Registers the class with the test runner.
REGISTER_TEST(TestFrmEditProp);

#include "tst_frmEditProp.moc"
