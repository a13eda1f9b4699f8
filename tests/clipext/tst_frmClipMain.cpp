// The clipboard extender's window against the in-process clipboard.

#include "ClipFixture.h"

#include "clipext/ClipHistoryFile.h"
#include "clipext/cCustomClipboard.h"
#include "clipext/frmSysTray.h"
#include "platform/codemax/CodeMax.h"
#include "platform/forms/Error.h"
#include "platform/forms/ScriptedAnswers.h"
#include "support/TakenSocketFolders.h"
#include "platform/forms/Twips.h"
#include "shell/SaveMessages.h"

#include "support/TestRegistry.h"
#include "support/ToolbarLook.h"
#include "support/WindowFits.h"
#include "support/Unprivileged.h"
#include "HistoryBytes.h"
#include "companions/CompanionFolder.h"
#include "shell/FileTestHelpers.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QScreen>
#include <QSignalSpy>
#include <QToolBar>
#include <QtEndian>

#include <atomic>
#include <thread>

#include <sys/stat.h>

using namespace clipext;

namespace {

// Collects every row's text of the history list from top to bottom, so a test can compare the
// whole list in one QCOMPARE; an empty list gives an empty QStringList.
QStringList Rows(const frmClipMain& window)
{
    QStringList rows;
    for (int i = 0; i < window.lstClipboard->count(); ++i)
        rows.append(window.lstClipboard->item(i)->text());
    return rows;
}

// Collects the format combo's entries in order; with no data the combo holds one placeholder entry
// and is disabled, as capturesWhatIsCopied checks.
QStringList Types(const frmClipMain& window)
{
    QStringList types;
    for (int i = 0; i < window.cboTypes->count(); ++i)
        types.append(window.cboTypes->itemText(i));
    return types;
}

// Answers a file dialog as the user does: a folder, a name, then OK.
platform::ScriptedAnswers::ModalScript ChooseFile(const QString& folder, const QString& name,
                                                  QString* proposed = nullptr)
{
    // The lambda captures folder, name and the proposed pointer by value, so the write through
    // proposed reaches the caller's own string, which must outlive the dialog run.
    return [=](QDialog& dialog) {
        auto& files = dynamic_cast<QFileDialog&>(dialog);
        // Reads the name the window offered before selectFile replaces it, so a test can check the
        // proposed file name.
        if (proposed != nullptr)
            *proposed = QFileInfo(files.selectedFiles().value(0)).fileName();
        // The directory is set before the bare name is selected, so the name is taken inside that
        // folder.
        files.setDirectory(folder);
        files.selectFile(name);
        // The dialog's own question before replacing a file, answered Yes.
        if (QFileInfo::exists(QDir(folder).filePath(name)))
            files.setOption(QFileDialog::DontConfirmOverwrite);
        // Accepting with the selection set ends the modal dialog as OK would, and the window then
        // reads the chosen path from it.
        dialog.accept();
    };
}

// Opening WriteOnly creates the file or truncates an existing one; the QFile closes when it leaves
// scope, so the bytes are on disk before the caller uses the path.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

}  // namespace

// Test slots that need the window build their own ClipFixture, which supplies the window and the
// in-process clipboard, so no window state passes from one slot to the next.
class TestFrmClipMain : public QObject {
    Q_OBJECT
private slots:
    // The texts checked are the suite's.
    void initTestCase() { SayFileTroublesInSuiteWords(); }
    void capturesWhatIsCopied()
    {
        // A fresh fixture gives a window with no history and no stored settings.
        ClipFixture fixture;
        frmClipMain& window = fixture.window();
        // With nothing stored, the window keeps 15 entries.
        QCOMPARE(window.NumberOfLines(), 15);
        QCOMPARE(Types(window), QStringList{"No data available"});
        QVERIFY(!window.cboTypes->isEnabled());

        // Multi-line text is titled by its first line, so "A\r\nB" shows as "A".
        ClipFixture::copyText(QStringLiteral("A\r\nB"));
        // Text made only of line breaks and tabs is still kept, but titled "...".
        ClipFixture::copyText(QStringLiteral("\r\n\t\r\n"));
        // The newest entry goes on top, so the second copy sits above the first.
        QCOMPARE(Rows(window), QStringList({"...", "A"}));

        // Only a picture: nothing is kept, nothing goes.
        auto* picture = new QMimeData;
        // A 4 by 4 picture with no text, to show that an image alone adds no row.
        picture->setImageData(QImage(4, 4, QImage::Format_RGB32));
        // setMimeData hands ownership of the QMimeData to the clipboard, so the test does not
        // delete it.
        QGuiApplication::clipboard()->setMimeData(picture);
        QCOMPARE(Rows(window), QStringList({"...", "A"}));

        // One copy with two formats makes one entry that holds both.
        ClipFixture::copy({{"text/plain", "G01 X1"}, {"text/rtf", "{\\rtf1 G01 X1}"}});
        QCOMPARE(Rows(window), QStringList({"G01 X1", "...", "A"}));
        // The selection stays with the entry the user had, one row lower.
        QCOMPARE(window.lstClipboard->currentRow(), 2);
        // Selecting the new top row fills the format combo and the details from that entry.
        window.lstClipboard->setCurrentRow(0);
        // The combo lists the entry's formats in the order they were copied, under display names
        // rather than MIME types.
        QCOMPARE(Types(window), QStringList({"Text", "Rich Text Format"}));
        // With text and RTF both present, RTF is the format selected first, so the details show
        // the RTF source.
        QCOMPARE(window.cboTypes->currentText(), QStringLiteral("Rich Text Format"));
        QVERIFY(window.cboTypes->isEnabled());
        QCOMPARE(window.edtDetails->Text(), QStringLiteral("{\\rtf1 G01 X1}"));
        // setCurrentIndex alone does not emit activated, so the test emits it itself to stand for
        // the user's pick; the details then switch to the plain text.
        window.cboTypes->setCurrentIndex(0);
        emit window.cboTypes->activated(0);
        QCOMPARE(window.edtDetails->Text(), QStringLiteral("G01 X1"));
    }

    void menusOnASmallHistory()
    {
        ClipFixture fixture;
        frmClipMain& window = fixture.window();
        window.show();
        // The window must be active for the later focus checks to mean anything.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        for (const char* text : {"a", "b", "c", "d"})
            ClipFixture::copyText(QString::fromLatin1(text));
        QCOMPARE(Rows(window), QStringList({"d", "c", "b", "a"}));
        // Focus starts on the list so the test can check that it comes back there after each
        // dialog.
        window.lstClipboard->setFocus();
        // While this object lives, message and input boxes are answered from its script and
        // recorded, so the menus run without a user.
        platform::ScriptedAnswers answers;
        // Nothing prints the history: the item is there, inactive.
        QVERIFY(!window.mnuFilePrint->isEnabled());

        // Row 2 holds "b"; Move Up swaps it with "c", and the selection follows the moved entry.
        window.lstClipboard->setCurrentRow(2);
        window.mnuEditMoveUp->trigger();
        QCOMPARE(Rows(window), QStringList({"d", "b", "c", "a"}));
        QCOMPARE(window.lstClipboard->currentItem()->text(), QStringLiteral("b"));
        // Two moves down take "b" from row 1 to row 3, the last.
        window.mnuEditMoveDown->trigger();
        window.mnuEditMoveDown->trigger();
        QCOMPARE(Rows(window), QStringList({"d", "c", "a", "b"}));
        window.mnuEditMoveDown->trigger();  // on the last row: nothing
        QCOMPARE(Rows(window), QStringList({"d", "c", "a", "b"}));

        // The toolbar's buttons do the same.
        window.cToolbar1->findChild<QAction*>(QStringLiteral("Move Up"))->trigger();
        // The toolbar's Move Up moves the selected "b" from row 3 back to row 2.
        QCOMPARE(Rows(window), QStringList({"d", "c", "b", "a"}));

        // Delete keeps the row: the next entry comes up under the selection.
        window.lstClipboard->setCurrentRow(1);
        // Deleting "c" at row 1 leaves the selection on row 1, now "b".
        window.mnuEditDelete->trigger();
        QCOMPARE(Rows(window), QStringList({"d", "b", "a"}));
        QCOMPARE(window.lstClipboard->currentRow(), 1);
        // Deleting the last row moves the selection up to the new last row, 1.
        window.lstClipboard->setCurrentRow(2);
        window.mnuEditDelete->trigger();
        QCOMPARE(Rows(window), QStringList({"d", "b"}));
        QCOMPARE(window.lstClipboard->currentRow(), 1);

        // The scripted text is used by the next input box the window opens.
        answers.answerInputBox(QStringLiteral("spindle"));
        window.mnuEditRename->trigger();
        QCOMPARE(answers.inputBoxes().size(), 1);
        // The rename box asks for a title and offers the entry's current title as its default.
        QCOMPARE(answers.inputBoxes()[0].prompt, QStringLiteral("Enter a new title for this clipboard entry:"));
        QCOMPARE(answers.inputBoxes()[0].defaultText, QStringLiteral("b"));
        QCOMPARE(Rows(window), QStringList({"d", "spindle"}));
        // Renaming keeps the selection on the renamed row.
        QCOMPARE(window.lstClipboard->currentRow(), 1);
        // With the box cancelled, the title stays as it was and focus returns to the list.
        answers.cancelInputBox();
        window.mnuEditRename->trigger();
        QCOMPARE(Rows(window), QStringList({"d", "spindle"}));
        QCOMPARE(QApplication::focusWidget(), window.lstClipboard);

        // Clear empties the whole history at once.
        window.mnuEditClear->trigger();
        QCOMPARE(Rows(window), QStringList());
        // With nothing selected, Rename shows an information box instead of an input box.
        window.mnuEditRename->trigger();
        QCOMPARE(answers.msgBoxes().size(), 1);
        QCOMPARE(answers.msgBoxes()[0].prompt, QStringLiteral("Please choose an item to rename."));
        QCOMPARE(answers.msgBoxes()[0].style, platform::vbInformation);
        QCOMPARE(QApplication::focusWidget(), window.lstClipboard);
        // Clearing the history does not stop capture: the next copy becomes the only row.
        ClipFixture::copyText(QStringLiteral("after"));
        QCOMPARE(Rows(window), QStringList{"after"});
        // One box came up with no answer scripted for it: the information box from the empty
        // Rename.
        QCOMPARE(answers.unscriptedCount(), 1);
    }

    void viewsAndDoubleClick()
    {
        ClipFixture fixture;
        frmClipMain& window = fixture.window();
        window.show();
        // "two" is copied last, so it sits on row 0 and "one" on row 1.
        ClipFixture::copyText(QStringLiteral("one"));
        ClipFixture::copyText(QStringLiteral("two"));
        // The window opens in the list view with the details hidden.
        QVERIFY(window.lstClipboard->isVisible());
        QVERIFY(!window.picDetails->isVisible());
        // The user's clicks: one picks the entry, a double click opens its details.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The row rectangles are read only after the window is exposed, when the list has laid out
        // its items.
        const QPoint top = window.lstClipboard->visualItemRect(window.lstClipboard->item(0)).center();
        const QPoint row = window.lstClipboard->visualItemRect(window.lstClipboard->item(1)).center();
        // A single click in the list view already loads the entry's text into the details.
        QTest::mouseClick(window.lstClipboard->viewport(), Qt::LeftButton, {}, top);
        QCOMPARE(window.edtDetails->Text(), QStringLiteral("two"));
        QTest::mouseClick(window.lstClipboard->viewport(), Qt::LeftButton, {}, row);
        // The selected entry is the history's entry at the clicked row, "one".
        QCOMPARE(window.SelectedEntry(), window.History().EntryAtRow(1));
        QCOMPARE(Types(window), QStringList{"Text"});
        // A double click switches to the details view; the view items act as a pair, one checked
        // at a time.
        QTest::mouseDClick(window.lstClipboard->viewport(), Qt::LeftButton, {}, row);
        QVERIFY(window.mnuViewDetails->isChecked());
        QVERIFY(!window.mnuViewList->isChecked());
        QVERIFY(window.picDetails->isVisible());
        QCOMPARE(window.edtDetails->Text(), QStringLiteral("one"));
        // The List item brings the list back.
        window.mnuViewList->trigger();
        QVERIFY(window.lstClipboard->isVisible());
        // Hiding the toolbar also disables the captions item, which has nothing to act on then.
        window.mnuViewToolbar->trigger();
        QVERIFY(!window.mnuViewToolbar->isChecked());
        QVERIFY(!window.cToolbar1->isVisible());
        QVERIFY(!window.mnuViewToolbarCaptions->isEnabled());
    }

    // The toolbar's images read on the desktop's palette, light or dark.
    void toolbarImagesReadOnAnyPalette_data()
    {
        // Adds one data row per desktop palette for the test below.
        toolbarlook::PaletteRows();
    }
    void toolbarImagesReadOnAnyPalette()
    {
        QFETCH(QPalette, palette);
        // The palette is the application's for as long as this object lives.
        const toolbarlook::ApplicationPalette desktop(palette);
        ClipFixture fixture;
        frmClipMain& window = fixture.window();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Measures each toolbar button's image against its background; the window has 9 buttons.
        const std::vector<toolbarlook::ButtonLook> looks = toolbarlook::Measure(*window.cToolbar1);
        QCOMPARE(looks.size(), size_t(9));
        // Each unreadable button becomes one line of the failure message.
        const QStringList faults = toolbarlook::Unreadable(looks);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    void editCopyPutsBackEveryFormatAndLaterCopiesCount()
    {
        ClipFixture fixture;
        frmClipMain& window = fixture.window();
        // After the second copy the two-format entry sits on row 1.
        ClipFixture::copy({{"text/plain", "G01 X1"}, {"text/rtf", "{\\rtf1 G01}"}});
        ClipFixture::copyText(QStringLiteral("other"));
        window.lstClipboard->setCurrentRow(1);
        // Edit > Copy puts the selected entry back on the clipboard with every format it holds.
        window.mnuEditCopy->trigger();
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        QCOMPARE(data->text(), QStringLiteral("G01 X1"));
        QCOMPARE(data->data(QStringLiteral("text/rtf")), QByteArray("{\\rtf1 G01}"));
        // Putting an entry back does not add a row or move the entry to the top.
        QCOMPARE(Rows(window), QStringList({"other", "G01 X1"}));
        // Capture is held off only while the window writes the clipboard itself, so the flag is
        // clear again afterwards.
        QVERIFY(!SuppressClipCapture);
        // A later copy by someone else is captured as usual.
        ClipFixture::copyText(QStringLiteral("later"));
        QCOMPARE(Rows(window), QStringList({"later", "other", "G01 X1"}));
    }

    void savesAndOpensHistoryFiles()
    {
        ClipFixture fixture;
        frmClipMain& window = fixture.window();
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        ClipFixture::copyText(QStringLiteral("abc"));
        ClipFixture::copy({{"text/plain", "two"}, {"text/rtf", "{\\rtf1 two}"}});
        window.lstClipboard->setFocus();

        // Saved over an old file: the old file's times stay.
        const QString path = fixture.path(QStringLiteral("list.CCF"));
        // An old file with a modification time 30 days back, to show that saving over it keeps
        // that time.
        WriteFile(path, "old");
        const QDateTime old = QDateTime::currentDateTime().addDays(-30);
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(old, QFileDevice::FileModificationTime));
        }
        platform::ScriptedAnswers answers;
        QString title;
        // The script records the dialog's title, then answers it with the folder and name.
        answers.scriptModal([&](QDialog& dialog) {
            title = dialog.windowTitle();
            ChooseFile(fixture.folder(), QStringLiteral("list.CCF"))(dialog);
        });
        window.mnuFileSave->trigger();
        QCOMPARE(title, QStringLiteral("Save Clipboard List"));
        // Records go newest first: "CCC", the title's length and bytes, the format count, an id
        // and byte length per format, then each format's bytes in that order; text keeps its
        // terminating zero, so "two" takes 4 bytes, and the RTF source takes 11.
        const QByteArray expected = QByteArray(ClipFileMagic)
                                    + "CCC" + Int32(3) + "two" + Int32(2) + Int32(1) + Int32(4) + Int32(RtfFormat)
                                    + Int32(11) + QByteArray("two", 4) + "{\\rtf1 two}"
                                    + "CCC" + Int32(3) + "abc" + Int32(1) + Int32(1) + Int32(4) + QByteArray("abc", 4);
        QCOMPARE(FileBytes(path), expected);
        // The times are compared to the second only.
        QCOMPARE(QFileInfo(path).lastModified().toSecsSinceEpoch(), old.toSecsSinceEpoch());
        // After the save dialog, focus is back on the list.
        QCOMPARE(QApplication::focusWidget(), window.lstClipboard);

        // Cancel says nothing.
        answers.clear();
        // A rejected dialog is a cancel: nothing is written and no box is shown.
        answers.scriptModal([](QDialog& dialog) { dialog.reject(); });
        window.mnuFileSave->trigger();
        QCOMPARE(answers.msgBoxes().size(), 0);

        // Opened into another window: newest of the file last, on top.
        ClipFixture other;
        // A second window with its own empty history opens the file just saved.
        frmClipMain& second = other.window();
        answers.scriptModal(ChooseFile(fixture.folder(), QStringLiteral("list.CCF")));
        second.mnuFileOpen->trigger();
        // Each modal the script answered is recorded with its title.
        QCOMPARE(answers.modals().last().windowTitle, QStringLiteral("Open Clipboard File"));
        // Each record is put on top as it is read, so the file's order comes out reversed: "two",
        // first in the file, ends on row 1.
        QCOMPARE(Rows(second), QStringList({"abc", "two"}));
        QCOMPARE(answers.msgBoxes().size(), 0);

        // A loaded entry put back on the clipboard stays there whole after
        // the history lets go of it.
        second.lstClipboard->setCurrentRow(1);
        // Putting the loaded entry back, then clearing the history, shows that the clipboard keeps
        // its own copy of the data.
        second.mnuEditCopy->trigger();
        second.mnuEditClear->trigger();
        QCOMPARE(QGuiApplication::clipboard()->mimeData()->data("text/rtf"), QByteArray("{\\rtf1 two}"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("two"));
    }

    // A name typed without an extension gets the chosen filter's, as every
    // save dialog of the suite does; the typed name is the user's keys.
    void saveAddsTheChosenFiltersExtension_data()
    {
        // The keys typed into the name box.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("filterDowns");  // Down presses in the filter box
        QTest::addColumn<QString>("written");
        // Down presses start from the first filter, the clipboard files, whose extension is added
        // to a bare name.
        QTest::newRow("clipboard files") << "hist2" << 0 << "hist2.CCF";
        // One Down press chooses the second filter, which adds no extension.
        QTest::newRow("all files") << "hist2" << 1 << "hist2";
        // A typed extension stays as typed under the first filter.
        QTest::newRow("an extension typed") << "hist2.bak" << 0 << "hist2.bak";
    }
    void saveAddsTheChosenFiltersExtension()
    {
        QFETCH(QString, typed);
        QFETCH(int, filterDowns);
        QFETCH(QString, written);
        ClipFixture fixture;
        frmClipMain& window = fixture.window();
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        ClipFixture::copyText(QStringLiteral("abc"));
        window.lstClipboard->setFocus();
        platform::ScriptedAnswers answers;
        // The script works the dialog's own widgets with keys, as a user would.
        answers.scriptModal([&](QDialog& dialog) {
            auto& files = dynamic_cast<QFileDialog&>(dialog);
            (void)QTest::qWaitForWindowActive(&dialog, 2000);
            // The folder is set first, so the typed name lands in the test's folder.
            files.setDirectory(fixture.folder());
            // These object names belong to the widget-based QFileDialog; if either is not found,
            // the QVERIFY ends the script there.
            auto* filterBox = files.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            QVERIFY(filterBox != nullptr);
            for (int i = 0; i < filterDowns; ++i)
                QTest::keyClick(filterBox, Qt::Key_Down);
            auto* nameBox = files.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(nameBox != nullptr);
            // Keys go to whichever widget has focus, so the script waits for the name box before
            // typing.
            QTRY_COMPARE(QApplication::focusWidget(), nameBox);
            QTest::keyClicks(nameBox, typed);
            // Return accepts the dialog with the typed name.
            QTest::keyClick(nameBox, Qt::Key_Return);
        });
        window.mnuFileSave->trigger();
        // Only the file dialog came up: the folder was empty, so no replace question was asked.
        QCOMPARE(answers.modals().size(), 1);
        // The folder holds just one file, under the expected name.
        QCOMPARE(QDir(fixture.folder()).entryList(QDir::Files), QStringList{written});
        // Whatever its name, the file is a clipboard file and starts with the magic bytes.
        QCOMPARE(FileBytes(fixture.path(written)).left(ClipFileMagicSize), QByteArray(ClipFileMagic));
        QCOMPARE(answers.msgBoxes().size(), 0);
        // Focus returns to the list, possibly only after the dialog has gone, hence the retrying
        // compare.
        QTRY_COMPARE(QApplication::focusWidget(), window.lstClipboard);
    }

    // Saved over a read-only history file of the user's own, the list
    // replaced it and made the new one read-only again.
    void savingOverAReadOnlyFileIsRefused()
    {
        ClipFixture fixture;
        frmClipMain& window = fixture.window();
        ClipFixture::copyText(QStringLiteral("abc"));
        // Its own temporary folder, which the test can hand to the unprivileged user.
        QTemporaryDir folder;
        const QString path = QDir(folder.path()).filePath(QStringLiteral("list.CCF"));
        WriteFile(path, "old");
        // The folder and the file both belong to the unprivileged user, so only the file's mode
        // stands in the way of the write.
        QVERIFY(AsUnprivilegedUser::GiveToUser(folder.path()));
        QVERIFY(AsUnprivilegedUser::GiveToUser(path));
        // Mode 0444 leaves the file readable by all and writable by none.
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0444), 0);
        platform::ScriptedAnswers answers;
        answers.scriptModal(ChooseFile(folder.path(), QStringLiteral("list.CCF")));
        // The first scripted box is the window's question whether to replace the existing file.
        answers.answerMsgBox(platform::vbYes);  // it exists: replace it?
        {
            // The save runs only while this object lives, so it is tried without the privileges
            // that would ignore a read-only mode.
            AsUnprivilegedUser user;
            REQUIRE_UNPRIVILEGED(user);
            window.mnuFileSave->trigger();
        }
        // The file keeps its old content.
        QCOMPARE(FileBytes(path), QByteArray("old"));
        // The file still has no owner write bit.
        QCOMPARE(QFileInfo(path).permissions() & QFileDevice::WriteOwner, QFileDevice::Permissions());
        // Two boxes came up: the replace question, then the error.
        QCOMPARE(answers.msgBoxes().size(), 2);
        QCOMPARE(answers.msgBoxes()[1].prompt,
                 QStringLiteral("The clipboard list could not be saved to '%1': Permission denied (the file %1 may "
                                "not be written)")
                     .arg(path));
    }

    void refusesAndReportsBadFiles()
    {
        ClipFixture fixture;
        frmClipMain& window = fixture.window();
        // One entry already in the history shows that a failed load leaves the list as it was.
        ClipFixture::copyText(QStringLiteral("kept"));
        platform::ScriptedAnswers answers;

        // What cannot be read at all is reported with the system's words.
        for (const QString& unreadable : {fixture.folder(), fixture.path(QStringLiteral("missing.CCF"))}) {
            // Each path starts with no recorded boxes, so each report is counted alone.
            answers.clear();
            // A load that fails outright returns false.
            QVERIFY(!window.LoadHistoryFile(unreadable));
            QCOMPARE(answers.msgBoxes().size(), 1);
            // The reason is the system's error text for that path: a folder gives one text, a
            // missing file another.
            QCOMPARE(answers.msgBoxes()[0].prompt,
                     QStringLiteral("The file '%1' could not be read: %2")
                         .arg(unreadable, unreadable == fixture.folder() ? QStringLiteral("Is a directory")
                                                                         : QStringLiteral("No such file or directory")));
            // The entry already in the list is kept.
            QCOMPARE(Rows(window), QStringList{"kept"});
        }
        answers.clear();

        // A file whose leading bytes are the magic in lower case is refused as not a clipboard
        // file.
        const QString wrong = fixture.path(QStringLiteral("wrong.CCF"));
        WriteFile(wrong, QByteArray(ClipFileMagic).toLower());
        QVERIFY(!window.LoadHistoryFile(wrong));
        QCOMPARE(answers.msgBoxes().size(), 1);
        QCOMPARE(answers.msgBoxes()[0].prompt, "The file '" + wrong + "' is not a valid clipboard file.");
        QCOMPARE(Rows(window), QStringList{"kept"});

        // A good record, then damage: the good one loads, the damage costs no
        // entry and is reported once.
        const QString damaged = fixture.path(QStringLiteral("damaged.CCF"));
        // Record 1 is whole: title "good", one format with id 1 and length 2, bytes "g" and a
        // zero; record 2 has the title "x", then claims 0x7FFFFFFF formats.
        WriteFile(damaged, QByteArray(ClipFileMagic) + "CCC" + Int32(4) + "good" + Int32(1) + Int32(1) + Int32(2) + "g"
                               + QByteArray(1, '\0') + "CCC" + Int32(1) + "x" + Int32(0x7FFFFFFF));
        answers.clear();
        // The load counts as done because a record loaded, even though damage followed.
        QVERIFY(window.LoadHistoryFile(damaged));
        // Loading adds to the history rather than replacing it, so "kept" stays below "good".
        QCOMPARE(Rows(window), QStringList({"good", "kept"}));
        QCOMPARE(answers.msgBoxes().size(), 1);
        // The one message names the damaged record by its place in the file, record 2.
        QVERIFY(answers.msgBoxes()[0].prompt.contains(QStringLiteral("record 2")));

        // An empty history file loads nothing and is no error.
        const QString empty = fixture.path(QStringLiteral("empty.CCF"));
        // The magic alone, with no records.
        WriteFile(empty, ClipFileMagic);
        answers.clear();
        // An empty file loads as a success, adds nothing and shows no box.
        QVERIFY(window.LoadHistoryFile(empty));
        QCOMPARE(Rows(window), QStringList({"good", "kept"}));
        QCOMPARE(answers.msgBoxes().size(), 0);
    }

    void savesTheShownDetails()
    {
        ClipFixture fixture;
        frmClipMain& window = fixture.window();
        ClipFixture::copyText(QStringLiteral("O1000 (PART: A.1)\r\nG01 X1"));
        // In the details view, Save writes the shown details instead of the whole list.
        window.mnuViewDetails->trigger();
        platform::ScriptedAnswers answers;
        QString proposed;
        // The script also reads the file name the window proposed.
        answers.scriptModal(ChooseFile(fixture.folder(), QStringLiteral("details.txt"), &proposed));
        window.mnuFileSave->trigger();
        // The name proposed comes from the first line with ":" and "." taken out: "O1000 (PART:
        // A.1)" becomes "O1000 (PART A1)".
        QCOMPARE(proposed, QStringLiteral("O1000 (PART A1)"));
        QCOMPARE(answers.modals()[0].windowTitle, QStringLiteral("Save Clipboard Details"));
        // The details file holds the text exactly as copied, CRLF kept and no terminating zero.
        QCOMPARE(FileBytes(fixture.path(QStringLiteral("details.txt"))), QByteArray("O1000 (PART: A.1)\r\nG01 X1"));
        // Cancelling the details save shows no box.
        answers.scriptModal([](QDialog& dialog) { dialog.reject(); });
        window.mnuFileSave->trigger();
        QCOMPARE(answers.msgBoxes().size(), 0);
    }

    void parseCommand_data()
    {
        QTest::addColumn<QString>("line");  // %1: the test's folder
        QTest::addColumn<bool>("loads");
        QTest::addColumn<bool>("message");
        // A bare path loads the file.
        QTest::newRow("path") << "%1/h.CCF" << true << false;
        QTest::newRow("quoted path") << "\"%1/h.CCF\"" << true << false;
        // A /p switch before the path, quoted or not, still loads the file.
        QTest::newRow("switch and quoted path") << "/p \"%1/h.CCF\"" << true << false;
        QTest::newRow("switch and path") << "/p %1/h.CCF" << true << false;
        // A path with a folder named "pdir" must not lose its "/p" to the switch.
        QTest::newRow("folder starting with p") << "%1/pdir/h.CCF" << true << false;
        // A missing file loads nothing and reports the command line.
        QTest::newRow("missing file") << "%1/none.CCF" << false << true;
        // An empty command line does nothing and says nothing.
        QTest::newRow("empty") << "" << false << false;
    }
    void parseCommand()
    {
        QFETCH(QString, line);
        QFETCH(bool, loads);
        QFETCH(bool, message);
        ClipFixture fixture;
        // The folder holds a "pdir" whose path would lose its "/p" to a switch.
        QVERIFY(QDir(fixture.folder()).mkpath(QStringLiteral("pdir")));
        // One record titled "h" with a single two-byte format, written to both places.
        const QByteArray file = QByteArray(ClipFileMagic) + "CCC" + Int32(1) + "h" + Int32(1) + Int32(1) + Int32(2) + "h"
                                + QByteArray(1, '\0');
        WriteFile(fixture.path(QStringLiteral("h.CCF")), file);
        WriteFile(fixture.path(QStringLiteral("pdir/h.CCF")), file);
        frmClipMain& window = fixture.window();
        platform::ScriptedAnswers answers;
        // Only lines with the placeholder get the folder put in; the empty line is passed as it
        // is.
        const QString command = line.contains(QLatin1String("%1")) ? line.arg(fixture.folder()) : line;
        window.ParseCommand(command);
        // A load gives the single row "h"; anything else leaves the list empty.
        QCOMPARE(Rows(window), loads ? QStringList{"h"} : QStringList());
        QCOMPARE(answers.msgBoxes().size(), message ? 1 : 0);
        if (message)
            QCOMPARE(answers.msgBoxes()[0].prompt, "The command line '" + command + "' could not be interpreted.");
    }

    void firstStartWithoutSettings()
    {
        // No settings are stored in either root before the window is built.
        ClipFixture fixture;
        frmClipMain& window = fixture.window();
        QCOMPARE(window.NumberOfLines(), 15);
        QVERIFY(!window.InSysTray());
        // With nothing stored, the window starts on top, and the window flag agrees.
        QVERIFY(window.AlwaysOnTop());
        QVERIFY(window.windowFlags() & Qt::WindowStaysOnTopHint);
    }

    void readsAndWritesSettings()
    {
        ClipFixture fixture;
        // twipsX is the number of twips in one pixel across, used to state pixel values as stored
        // twips.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const double twipsX = platform::PixelsToTwipsX(1);
        // 600 is more entries than the window keeps; it comes out as 512.
        ClipFixture::setSetting(platform::HKEY_LOCAL_MACHINE, "EntriesToKeep", 600);
        // Per the comment, 1500 twips is 100 pixels; the window comes out 448 pixels wide.
        ClipFixture::setSetting(platform::HKEY_LOCAL_MACHINE, "Width", 1500);  // 100 pixels
        ClipFixture::setSetting(platform::HKEY_LOCAL_MACHINE, "Height", 6000);
        // Left is 200 pixels short of the screen's right edge, too close for a 448-pixel window.
        ClipFixture::setSetting(platform::HKEY_LOCAL_MACHINE, "Left", qint64((screen.width() - 200) * twipsX));
        ClipFixture::setSetting(platform::HKEY_LOCAL_MACHINE, "ShowInSysTray", 0);
        frmClipMain& window = fixture.window();
        // The stored 600 is brought down to 512.
        QCOMPARE(window.NumberOfLines(), 512);
        QCOMPARE(window.width(), 448);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The window is moved left until the frame's right edge sits 4 pixels inside the screen.
        QCOMPARE(window.frameGeometry().right() + 1, screen.right() + 1 - 4);
        QVERIFY(!window.InSysTray());
        // Out of the tray the close really closes, which writes the settings.
        QVERIFY(fixture.closeWindow());
        // Both roots hold the values the window ended with: true is written as -1 and false as 0.
        for (const quint32 root : {platform::HKEY_CURRENT_USER, platform::HKEY_LOCAL_MACHINE}) {
            QCOMPARE(ClipFixture::setting(root, "EntriesToKeep").toInt(), 512);
            QCOMPARE(ClipFixture::setting(root, "Maximised").toInt(), 0);
            // The width is stored back in twips, 448 pixels times twipsX, rounded.
            QCOMPARE(ClipFixture::setting(root, "Width").toInt(), qRound(448 * twipsX));
            QCOMPARE(ClipFixture::setting(root, "ShowInSysTray").toInt(), 0);
            QCOMPARE(ClipFixture::setting(root, "AlwaysOnTop").toInt(), -1);
        }

        // The user's settings come first; a maximised window keeps the
        // placement written last time.
        ClipFixture::setSetting(platform::HKEY_CURRENT_USER, "EntriesToKeep", 0);
        // The user's 0 comes before the machine's 512 and is brought up to 10, so the least kept
        // is 10.
        frmClipMain& again = fixture.window();
        QCOMPARE(again.NumberOfLines(), 10);
        // A maximised close writes the flag and leaves the width written last time, 448 pixels in
        // twips.
        again.showMaximized();
        QVERIFY(fixture.closeWindow());
        QCOMPARE(ClipFixture::setting(platform::HKEY_CURRENT_USER, "Maximised").toInt(), 1);
        QCOMPARE(ClipFixture::setting(platform::HKEY_CURRENT_USER, "Width").toInt(), qRound(448 * twipsX));
    }

    void settingsAreWrittenWhenTheProgramQuits()
    {
        ClipFixture fixture;
        frmClipMain& window = fixture.window();
        // The setting changes only in the running window.
        window.NumberOfLines(7);
        // Emitting aboutToQuit directly stands for the program quitting, without ending the test's
        // event loop.
        QVERIFY(QMetaObject::invokeMethod(qApp, "aboutToQuit", Qt::DirectConnection));
        // The value written is the one set in the window.
        QCOMPARE(ClipFixture::setting(platform::HKEY_CURRENT_USER, "EntriesToKeep").toInt(), 7);
    }

    // Another process asks through the loaded window's channel: a request
    // with data does nothing, an empty one shows the hidden window; once the
    // window is gone, nobody takes the request.
    void showRequestFromAnotherProcess()
    {
        ClipFixture fixture;
        // In the tray, a hidden window stays loaded and can take requests.
        ClipFixture::setSetting(platform::HKEY_CURRENT_USER, "ShowInSysTray", -1);
        frmClipMain& window = fixture.window();
        window.hide();
        // The sender blocks until the window confirms, which it does from
        // this thread's event loop.
        const auto send = [](const QByteArray& data) {
            // done is atomic because the sender thread sets it while this thread reads it.
            std::atomic<bool> done = false;
            bool sent = false;
            std::thread sender([&] {
                // Blocks until the window confirms or 10000 ms pass, and returns whether the
                // request was taken.
                sent = frmClipMain::SendShowRequest(data, 10000);
                done = true;
            });
            // The window answers from this thread's event loop, so the loop must keep running
            // while the sender waits.
            while (!done)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            // Joining makes the sender's write to sent visible here.
            sender.join();
            return sent;
        };
        // A request with data is taken, but the window stays hidden.
        QVERIFY(send(QByteArray("data")));
        QCoreApplication::processEvents();
        QVERIFY(!window.isVisible());
        // An empty request shows the window, possibly after some events, hence the retrying check.
        QVERIFY(send(QByteArray()));
        QTRY_VERIFY(window.isVisible());

        // Action 4 of the tray menu is Exit, after open, a separator, about and another separator.
        window.SysTray()->Menu()->actions().at(4)->trigger();  // Exit
        QVERIFY(!window.isVisible());
        // With the window gone, no one takes the request and the send reports false.
        QVERIFY(!send(QByteArray()));
        QVERIFY(!window.isVisible());
    }

    // With no folder of the user's alone for its show channel (another user
    // made every foreseeable one first), the extender ran without it and
    // said nothing: other programs could not bring it back. It says so.
    void withoutAShowChannelTheExtenderSaysSo()
    {
        // Takes the temporary names the channel would use and spoils the cache folder, so no
        // folder of the user's alone is left for the channel.
        TakenSocketFolders folders;
        QVERIFY(folders.TakeTemporaryNames());
        folders.SpoilCacheFolder();
        // The answers object exists before the window, so the box shown while it opens is
        // recorded.
        platform::ScriptedAnswers answers;
        ClipFixture fixture;
        frmClipMain& window = fixture.window();
        window.show();
        // The box may come only once the event loop runs, hence the retrying compare.
        QTRY_COMPARE(answers.msgBoxes().size(), 1);
        QVERIFY2(answers.msgBoxes()[0].prompt.startsWith(
                     QStringLiteral("The Clipboard Extender cannot take other programs' requests to show its window")),
                 qPrintable(answers.msgBoxes()[0].prompt));
        // The message names the first taken folder, followed by a space.
        QVERIFY2(answers.msgBoxes()[0].prompt.contains(folders.TemporaryNames().first() + QLatin1Char(' ')),
                 qPrintable(answers.msgBoxes()[0].prompt));
        // The report uses the exclamation style.
        QCOMPARE(answers.msgBoxes()[0].style, int(platform::vbExclamation));
        // Without a channel, a show request has no taker.
        QVERIFY(!frmClipMain::SendShowRequest(QByteArray(), 1000));
    }

    void trayIcon()
    {
        ClipFixture fixture;
        // -1 is the stored true, so the window starts in the tray.
        ClipFixture::setSetting(platform::HKEY_CURRENT_USER, "ShowInSysTray", -1);
        frmClipMain& window = fixture.window();
        QVERIFY(window.InSysTray());
        frmSysTray* tray = window.SysTray();
        QVERIFY(tray != nullptr);
        QStringList keys;
        for (int i = 0; i < tray->MenuItemCount(); ++i)
            keys.append(tray->MenuItemKey(i));
        // The tray menu counts its separators as items with their own keys.
        QCOMPARE(keys, QStringList({"open", "sep1", "about", "sep2", "close"}));
        // Double-clicking the icon runs "open", item 0.
        QCOMPARE(tray->DefaultMenuIndex(), 0);
        QCOMPARE(FakeTray::last->tip, QStringLiteral("Corvane Clipboard Extender"));
        // The icon is on show from the start.
        QVERIFY(FakeTray::last->shown);

        // Closing only hides; a double click brings it back; Exit closes.
        window.show();
        // In the tray, closing only hides the window, so closeWindow reports false.
        QVERIFY(!fixture.closeWindow());
        QVERIFY(!window.isVisible());
        // A double click on the icon runs the default item and shows the window.
        FakeTray::last->click(platform::TrayIcon::DoubleClick);
        QVERIFY(window.isVisible());
        window.hide();
        // Called directly, as the channel would call it: data does nothing, an empty request shows
        // the window.
        window.ShowRequest(QByteArray("data"));
        QVERIFY(!window.isVisible());
        window.ShowRequest(QByteArray());
        QVERIFY(window.isVisible());
        // A QPointer, because Exit may delete the icon.
        QPointer<FakeTray> icon = FakeTray::last;
        tray->Menu()->actions().at(4)->trigger();
        QVERIFY(!window.isVisible());
        // After Exit the icon is either gone or hidden.
        QVERIFY(icon.isNull() || !icon->shown);
        // Exit leaves the tray setting as the user chose it.
        QCOMPARE(ClipFixture::setting(platform::HKEY_CURRENT_USER, "ShowInSysTray").toInt(), -1);
    }

    void withoutATrayTheWindowReallyCloses()
    {
        // This fixture's desktop has no tray.
        ClipFixture fixture(false);
        ClipFixture::setSetting(platform::HKEY_CURRENT_USER, "ShowInSysTray", -1);
        frmClipMain& window = fixture.window();
        QVERIFY(!window.InSysTray());
        // Asking for the tray where there is none is ignored.
        window.InSysTray(true);
        QVERIFY(!window.InSysTray());
        window.show();
        // Without a tray, closing really closes.
        QVERIFY(fixture.closeWindow());
    }

    // The user's choice outlives a desktop without a tray: the icon is back
    // on the next start where there is one.
    void aDesktopWithoutATrayKeepsTheTraySetting()
    {
        // The stored true cannot take effect on a desktop without a tray.
        ClipFixture fixture(false);
        ClipFixture::setSetting(platform::HKEY_CURRENT_USER, "ShowInSysTray", -1);
        QVERIFY(!fixture.window().InSysTray());
        // Closing writes the settings but keeps the tray choice in both roots.
        QVERIFY(fixture.closeWindow());
        for (const quint32 root : {platform::HKEY_CURRENT_USER, platform::HKEY_LOCAL_MACHINE})
            QCOMPARE(ClipFixture::setting(root, "ShowInSysTray").toInt(), -1);

        // The next desktop has a tray.
        FakeTray::available = true;
        frmClipMain& later = fixture.window();
        // The stored choice puts the window in the tray, and its icon is on show.
        QVERIFY(later.InSysTray());
        QVERIFY(FakeTray::last && FakeTray::last->shown);
    }

    // On a 1024 x 768 screen the window fits and shows its menus, toolbar
    // and texts whole, in both views; a stored placement larger than the
    // screen is brought back inside it.
    void fitsTheScreenWithItsTextsWhole()
    {
        ClipFixture fixture;
        frmClipMain& window = fixture.window();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The test runs on a screen whose free area is 1024 by 768.
        QCOMPARE(window.screen()->availableGeometry().size(), QSize(1024, 768));
        // Two formats, so the details view offers the format combo.
        ClipFixture::copy({{"text/plain", "G01 X1.5 Y2"}, {"text/rtf", "{\\rtf1 G01}"}});
        // Problems from both views are gathered before any check fails, so both screenshots are
        // taken.
        QStringList problems = windowfits::Problems(window);
        windowfits::ScreenShot(window, QStringLiteral("clip-list"));
        window.mnuViewDetails->trigger();
        // The details view shows the RTF format first.
        QCOMPARE(window.cboTypes->currentText(), QStringLiteral("Rich Text Format"));
        problems << windowfits::Problems(window);
        windowfits::ScreenShot(window, QStringLiteral("clip-details"));
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        QVERIFY(fixture.closeWindow());

        // Kept from a screen of 2000 x 1300 pixels.
        ClipFixture::setSetting(platform::HKEY_CURRENT_USER, "Width", qint64(platform::PixelsToTwipsX(2000)));
        // A stored height of 1300 pixels, taller than this screen.
        ClipFixture::setSetting(platform::HKEY_CURRENT_USER, "Height", qint64(platform::PixelsToTwipsY(1300)));
        ClipFixture::setSetting(platform::HKEY_CURRENT_USER, "Left", 0);
        ClipFixture::setSetting(platform::HKEY_CURRENT_USER, "Top", 0);
        frmClipMain& again = fixture.window();
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        // The stored placement is brought back inside the screen.
        problems = windowfits::Problems(again);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }

    // Help > About on a registry that has never seen the About library: the
    // library beside the program is registered on first use, as the editor's
    // own Help > About does; without it the failure is named.
    void helpAboutOnAFreshRegistry_data()
    {
        QTest::addColumn<bool>("libraryBeside");
        // The About library sits beside the program.
        QTest::newRow("library beside the program") << true;
        QTest::newRow("no library") << false;
    }
    void helpAboutOnAFreshRegistry()
    {
        QFETCH(bool, libraryBeside);
        ClipFixture fixture;
        // Lays out the companion files in the test's folder, with or without the About library.
        CompanionFolder companions(libraryBeside, fixture.folder());
        QVERIFY(companions.IsValid());
        frmClipMain& window = fixture.window();
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Always on top is set before About opens, to check below that the dialog leaves it set.
        window.AlwaysOnTop(true);
        platform::ScriptedAnswers answers;
        window.mnuHelpAbout->trigger();

        // The About window is found by its title among the visible top-level widgets.
        QList<QWidget*> about;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->isVisible() && widget->windowTitle() == QStringLiteral("About Talvex Editor"))
                about.append(widget);
        if (libraryBeside) {
            QCOMPARE(answers.msgBoxes().size(), 0);
            QCOMPARE(about.size(), 1);
            // Closing the About window leaves nothing open after the test.
            about.first()->close();
        } else {
            QCOMPARE(answers.msgBoxes().size(), 1);
            // Without the library, the box names the object that could not be created and no About
            // window comes up.
            QVERIFY(answers.msgBoxes()[0].prompt.contains(QStringLiteral("can't create object")));
            QVERIFY(about.isEmpty());
        }
        // Always on top is still set after About.
        QVERIFY(window.AlwaysOnTop());
        // The window goes while this test's registry is still in place.
        QVERIFY(fixture.closeWindow());
    }

    void focusGoesBackWhenTheWindowCloses()
    {
        ClipFixture fixture;
        // Another window holds the focus before the extender opens.
        QWidget other;
        auto* edit = new QLineEdit(&other);
        other.show();
        other.activateWindow();
        edit->setFocus();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QTRY_COMPARE(QApplication::focusWidget(), edit);

        // The default window is created and shown by the class itself.
        frmClipMain::ShowDefault();
        // A QPointer, so the test sees the default window being deleted.
        QPointer<frmClipMain> window = frmClipMain::Default();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
        window->lstClipboard->setFocus();
        // Close from the File menu, with focus inside the window.
        window->mnuFileClose->trigger();
        // Closing deletes the default window.
        QTRY_VERIFY(window.isNull());
        // Focus goes back to the edit that had it before.
        QTRY_COMPARE(QApplication::focusWidget(), edit);
    }
};

class TestClipboardAccess : public QObject {
    Q_OBJECT
private slots:
    void formatNames()
    {
        cCustomClipboard clipboard;
        // A name registered as a format gets an id above 0xC000.
        const quint32 rtf = clipboard.AddFormat(QStringLiteral("Rich Text Format"));
        QVERIFY(rtf > 0xC000);
        // Registering the same name again gives back the same id.
        QCOMPARE(clipboard.AddFormat(QStringLiteral("Rich Text Format")), rtf);
        QCOMPARE(clipboard.FormatName(rtf), QStringLiteral("Rich Text Format"));
        const quint32 own = clipboard.AddFormat(QStringLiteral("NC Block"));
        QCOMPARE(clipboard.AddFormat(QStringLiteral("NC Block")), own);
        QCOMPARE(clipboard.FormatName(own), QStringLiteral("NC Block"));
        // Some fixed ids have built-in names.
        QCOMPARE(clipboard.FormatName(13), QStringLiteral("Text (Unicode)"));
        QCOMPARE(clipboard.FormatName(2), QStringLiteral("Bitmap Picture"));
        // Id 16 has no name, so the result is empty.
        QCOMPARE(clipboard.FormatName(16), QString());
    }

    void needsTheClipboardOpen()
    {
        ClipFixture fixture;
        // "abc" is on the clipboard before the access object is made.
        ClipFixture::copyText(QStringLiteral("abc"));
        cCustomClipboard clipboard;
        QByteArray bytes;
        try {
            // Reading before ClipboardOpen throws a platform::Error instead of returning false.
            clipboard.GetBinaryData(1, bytes);
            QFAIL("read without opening");
        } catch (const platform::Error& error) {
            QVERIFY(error.is(cCustomClipboard::ErrNotOpen));
            QCOMPARE(error.description(), QStringLiteral("Attempt to access the clipboard when clipboard not Open."));
        }
        QObject owner;
        // Opening needs an owner object.
        QVERIFY(clipboard.ClipboardOpen(&owner));
        QVERIFY(clipboard.GetBinaryData(1, bytes));
        // Format 1 reads as the text with its terminating zero: 4 bytes for "abc".
        QCOMPARE(bytes, QByteArray("abc", 4));
        clipboard.ClipboardClose();
    }

    void writesGoTogetherAtClose()
    {
        ClipFixture fixture;
        ClipFixture::copyText(QStringLiteral("before"));
        cCustomClipboard clipboard;
        QObject owner;
        clipboard.ClipboardOpen(&owner);
        // SetTextData with an empty text returns false.
        QVERIFY(!clipboard.SetTextData(1, QString()));
        // Writes made while open are held back.
        clipboard.SetBinaryData(1, QByteArray("G01", 4));
        clipboard.SetBinaryData(RtfFormat, "{\\rtf1 x}");
        // Until the close, the clipboard still holds "before".
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
        // The close puts every held write on the clipboard at once.
        clipboard.ClipboardClose();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("G01"));
        QCOMPARE(QGuiApplication::clipboard()->mimeData()->data("text/rtf"), QByteArray("{\\rtf1 x}"));
        // The clipboard now has 2 formats: the text and the RTF.
        QCOMPARE(clipboard.GetCurrentFormats(&owner), 2);
        QCOMPARE(clipboard.GetCurrentFormatName(1), QStringLiteral("Text"));
        // The RTF can be checked by id or by its display name.
        QVERIFY(clipboard.HasCurrentFormat(RtfFormat));
        QVERIFY(clipboard.IsDataAvailableForFormatName(QStringLiteral("Rich Text Format")));
    }
};

class TestFrmSysTray : public QObject {
    Q_OBJECT
private slots:
    void menuItems()
    {
        ClipFixture fixture;
        frmSysTray tray;
        // Records each MenuClick with its index and key.
        QSignalSpy clicks(&tray, &frmSysTray::MenuClick);
        // AddMenuItem returns the new item's index.
        QCOMPARE(tray.AddMenuItem("&Open", "open"), 0);
        QCOMPARE(tray.AddMenuItem("&About...", "about"), 1);
        // The third argument makes this item the default.
        QCOMPARE(tray.AddMenuItem("E&xit", "close", true), 2);
        QCOMPARE(tray.DefaultMenuIndex(), 2);
        QCOMPARE(tray.Menu()->defaultAction(), tray.Menu()->actions().at(2));
        tray.Menu()->actions().at(2)->trigger();
        QCOMPARE(clicks.size(), 1);
        // The signal gives the item's index and its key.
        QCOMPARE(clicks[0][0].toInt(), 2);
        QCOMPARE(clicks[0][1].toString(), QStringLiteral("close"));
        // An index out of range sets the default back to 0.
        tray.DefaultMenuIndex(7);
        QCOMPARE(tray.DefaultMenuIndex(), 0);

        tray.DefaultMenuIndex(2);
        // Removing item 1 moves "close" down to index 1 and puts the default back at 0.
        tray.RemoveMenuItem(1);
        QCOMPARE(tray.MenuItemCount(), 2);
        QCOMPARE(tray.MenuItemKey(1), QStringLiteral("close"));
        QCOMPARE(tray.DefaultMenuIndex(), 0);
        // The index reported is the item's place after the removal.
        tray.Menu()->actions().at(1)->trigger();
        QCOMPARE(clicks.last()[0].toInt(), 1);
        tray.RemoveMenuItem(0);
        tray.RemoveMenuItem(0);
        // Removing from an empty menu does nothing.
        tray.RemoveMenuItem(0);
        QCOMPARE(tray.MenuItemCount(), 0);
        // Enabling or disabling an item that does not exist does nothing.
        tray.EnableMenuItem(3, false);
    }

    void iconTipAndClicks()
    {
        ClipFixture fixture;
        frmSysTray tray;
        // The icon made by this tray's constructor.
        FakeTray* icon = FakeTray::last;
        const QIcon picture = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
        tray.IconHandle(picture);
        // Setting the same icon again does not update it, so there is one update.
        tray.IconHandle(picture);
        QCOMPARE(icon->iconUpdates, 1);
        tray.ToolTip(QString(100, u'x'));
        // A 100-character tip is cut to 63 characters.
        QCOMPARE(tray.ToolTip().size(), 63);

        QSignalSpy downs(&tray, &frmSysTray::SysTrayMouseDown);
        QSignalSpy ups(&tray, &frmSysTray::SysTrayMouseUp);
        QSignalSpy doubles(&tray, &frmSysTray::SysTrayDoubleClick);
        // A context click sends a down and an up, each with button 2.
        icon->click(platform::TrayIcon::Context);
        QCOMPARE(downs.size(), 1);
        QCOMPARE(downs[0][0].toInt(), 2);
        QCOMPARE(ups.size(), 1);
        QCOMPARE(ups[0][0].toInt(), 2);
        // A double click sends one double click with button 1.
        icon->click(platform::TrayIcon::DoubleClick);
        QCOMPARE(doubles.size(), 1);
        QCOMPARE(doubles[0][0].toInt(), 1);
    }
};

REGISTER_TEST(TestFrmClipMain);
REGISTER_TEST(TestClipboardAccess);
REGISTER_TEST(TestFrmSysTray);

#include "tst_frmClipMain.moc"
