// The document window: its load and activation, its events, its File,
// Insert, Window and Edit menus, and how it closes, alone and with the
// main window.

#include "DocumentFixture.h"
#include "support/SmallDisk.h"
#include "support/TestRegistry.h"
#include "shell/FileTestHelpers.h"

#include "platform/files/AtomicWrite.h"
#include "shell/MEditCommands.h"
#include "shell/MRecentFiles.h"
#include "shell/basFileDialogs.h"
#include "shell/frmMsg.h"
#include "DocumentTestHelpers.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QUrl>
#include <Qsci/qsciscintilla.h>

using platform::CodeMax;
using platform::CodeMaxRange;

namespace {

using document_test::OpenFile;

using document_test::SaveQuestion;

// Reads the menu bar as the user sees it. Only visible actions count, so a menu the program hides
// (an empty one, or the main window's own while a document's menus replace them) drops out of the
// list, and the comparisons below see the bar as drawn.
QStringList MenuBar(const MDIMain& main)
{
    QStringList captions;
    for (const QAction* action : main.menuBar()->actions())
        if (action->isVisible())
            captions.append(action->text());
    return captions;
}

// Lists document captions by slot number, from 1 up to DocumentSlotCount, skipping empty slots.
// The order is therefore the order in which slots were filled, not the order of activation or of
// the workspace's windows.
QStringList Captions()
{
    QStringList captions;
    for (int slot = 1; slot <= DocumentSlotCount(); ++slot)
        if (DocumentForm* window = DocumentWindow(slot))
            captions.append(window->Caption());
    return captions;
}

// A document with unsaved typing in it.
void Type(frmNotePad& window, const QString& text)
{
    window.Text1()->SetSel({0, 0, 0, 0}, true);
    // AddText goes through the editor as typing would, so the window's change handling runs and
    // marks its slot in DocumentState as modified. The tests use this helper where they need the
    // question before closing.
    window.Text1()->AddText(text);
}

// Notes the widgets painted, in order, each frame of their window ("frame"),
// and the layout requests they get.
class RepaintLog : public QObject {
public:
    // Installs itself as event filter on each widget given. The log only sees these widgets, so a
    // paint of any other widget never shows up in painted.
    explicit RepaintLog(const QList<QWidget*>& widgets)
    {
        for (QWidget* widget : widgets)
            widget->installEventFilter(this);
    }
    // painted holds object names in the order Paint events arrive, plus "frame" for each
    // UpdateRequest that reaches a watched window. laidOut holds the names of widgets that got a
    // LayoutRequest. Widgets need their object names set beforehand, or their entries are empty
    // strings.
    QStringList painted, laidOut;

protected:
    // Qt sends UpdateRequest to a window to flush its pending paints, so each "frame" entry starts
    // a new repaint pass, and the entries between two markers were painted in the same pass.
    // Returning false lets every event go on to its widget, so watching changes nothing the test
    // measures.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted.append(watched->objectName());
        else if (event->type() == QEvent::UpdateRequest)
            painted.append(QStringLiteral("frame"));
        else if (event->type() == QEvent::LayoutRequest)
            laidOut.append(watched->objectName());
        return false;
    }
};

// While alive, every message box is a real window that takes the
// activation, and its OK button is pressed, as a user meets one.
class BoxesAsWindows {
public:
    // The handler lambda captures this. That is why copying is deleted below: a copy's prompts
    // would still be written into the original object, and both objects would restore the handler.
    BoxesAsWindows()
    {
        // SetMsgBoxHandler returns the handler it replaces. Keeping it lets the destructor put
        // back whatever was in place, including a ScriptedAnswers handler set up earlier in the
        // same test.
        previous_ = platform::SetMsgBoxHandler([this](const QString& prompt, int, const QString& title) {
            // A real QMessageBox is shown rather than run with exec. The box takes the activation
            // from the document window as a user's box would, so the test can check afterwards
            // that the keyboard comes back.
            QMessageBox box(QMessageBox::Information, title, prompt, QMessageBox::Ok);
            box.show();
            (void)QTest::qWaitForWindowActive(&box, 2000);
            // The wait for activation, bounded at 2000 ms with its result ignored, comes first so
            // that the box really holds the focus when OK is pressed. The handler then records the
            // prompt and answers vbOK whatever style the caller asked for.
            box.button(QMessageBox::Ok)->click();
            prompts.append(prompt);
            return platform::vbOK;
        });
    }
    // Restores the previous handler when the guard leaves scope, so boxes raised later in the same
    // test go back to the scripted answers.
    ~BoxesAsWindows() { platform::SetMsgBoxHandler(previous_); }
    BoxesAsWindows(const BoxesAsWindows&) = delete;
    BoxesAsWindows& operator=(const BoxesAsWindows&) = delete;

    QStringList prompts;

private:
    platform::MsgBoxHandler previous_;
};

}  // namespace

// Each slot builds its own DocumentFixture, so the documents and the main window are made afresh
// for it. Globals such as DisplayPath, WordListShown and the hooks are still set by hand inside
// tests, and hooks that capture locals are cleared before those locals die.
class TestNotePad : public QObject {
    Q_OBJECT
private slots:
    void newWindowLoads()
    {
        int scans = 0;
        // Counts plugin scans per window. The hook is installed before the fixture builds its main
        // window and cleared right after mnuNew_Click, because the lambda holds a reference to the
        // local scans, which would dangle once the test returns.
        ScanPluginsHook = [&](frmNotePad&) { ++scans; };
        DocumentFixture fixture;
        // Two macros are described, so items 1 and 2 of mnuMacros take these descriptions, while
        // items 3 and 4 keep the not-assigned texts expected below.
        Macronumber = 2;
        MacroDescriptions[0] = QStringLiteral("Drill cycle");
        MacroDescriptions[1] = QStringLiteral("Tool change");
        // Set before New so the test can show that the window clears it: the new window starts
        // with its word list hidden and WordListShown false.
        WordListShown = true;
        fixture.main->mnuNew_Click();
        ScanPluginsHook = nullptr;

        frmNotePad* window = fixture.Active();
        QVERIFY(window != nullptr);
        // The first untitled window of a fresh main window is numbered 1.
        QCOMPARE(window->Caption(), QStringLiteral("Untitled:1"));
        QCOMPARE(window->Text1()->Language(), QStringLiteral("CNC"));
        QVERIFY(!window->frWords->isVisible());
        QVERIFY(!WordListShown);
        QCOMPARE(scans, 1);
        QCOMPARE(window->mnuMacros[1]->text(), QStringLiteral("Drill cycle"));
        QCOMPARE(window->mnuMacros[2]->text(), QStringLiteral("Tool change"));
        QCOMPARE(window->mnuMacros[3]->text(), QStringLiteral("Macro 3 - not assigned"));
        QCOMPARE(window->mnuMacros[4]->text(), QStringLiteral("Marco 4 - not assigned"));
        // Its menus take the menu bar while it is active; the main window's
        // come back when no document is left.
        const QStringList menus{"&File", "&Edit", "&Search", "&View", "&Insert", "&NC Functions", "&Utilities",
                                "&Accessories", "&Macros", "&Plugins", "&Options", "&Window", "&Help"};
        // While the document is active, its thirteen menus take the whole bar in place of the main
        // window's.
        QCOMPARE(MenuBar(*fixture.main), menus);
        // A menu without items stays out of the menu bar; it shows as soon as a command is added to it.
        const QList<QAction*> items = window->mnuInsert->actions();
        for (QAction* item : items)
            window->mnuInsert->removeAction(item);
        QVERIFY(!MenuBar(*fixture.main).contains(QStringLiteral("&Insert")));
        window->mnuInsert->addActions(items);
        QCOMPARE(MenuBar(*fixture.main), menus);
        // The only document has no changes, so it closes without a question and hands the bar back
        // to the main window's three menus.
        window->mnuFClose_Click();
        QCOMPARE(MenuBar(*fixture.main), (QStringList{"&File", "&Options", "&Help"}));
    }

    void activationAppliesTheColourTable()
    {
        DocumentFixture fixture;
        // Fills every used colour entry with distinct values. Entry i gets fore colour
        // 0x010000*(i+1)+1, back colour 0x000100*(i+1)+2 and font style i%5. For i=0 that is
        // 0x010001, 0x000102 and 0; for i=2 it is 0x030001, 0x000302 and 2. No two entries share a
        // colour, so a wrong mapping cannot pass.
        for (int i = 0; i < ColorItemsUsed; ++i)
            ColorItems[static_cast<size_t>(i)] = {0x010000 * (i + 1) + 1, 0x000100 * (i + 1) + 2, i % 5};
        QStringList loads;
        // Both hooks append to one list, so the check at the end tests the order as well as each
        // call: macros are loaded before hot keys while the new window comes up.
        LoadMacrosHook = [&] { loads.append(QStringLiteral("macros")); };
        LoadHotKeysHook = [&] { loads.append(QStringLiteral("hot keys")); };
        fixture.main->mnuNew_Click();
        LoadMacrosHook = nullptr;
        LoadHotKeysHook = nullptr;

        CodeMax& text = *fixture.Active()->Text1();
        const auto& c = ColorItems;
        // Pairs each colour item number of the editor with the ColorItems field it must carry
        // after activation. Most entries feed two items, one fore and one back colour, while
        // entries 2 and 4 feed only their fore colour and entry 8 only its fore colour.
        const QList<QPair<int, qint64>> colours = {
            {2, c[0].ForeColor},  {3, c[0].BackColor},  {15, c[1].BackColor}, {14, c[1].ForeColor},
            {30, c[2].ForeColor}, {8, c[3].ForeColor},  {9, c[3].BackColor},  {1, c[4].ForeColor},
            {26, c[5].ForeColor}, {27, c[5].BackColor}, {6, c[6].ForeColor},  {7, c[6].BackColor},
            {4, c[7].ForeColor},  {5, c[7].BackColor},  {0, c[8].ForeColor}};
        for (const auto& [item, colour] : colours)
            QCOMPARE(text.GetColor(item), colour);
        // Font styles are compared for entries 1, 3, 5, 6 and 7 only.
        const QList<QPair<int, int>> styles = {
            {5, c[1].FontStyle}, {2, c[3].FontStyle}, {11, c[5].FontStyle}, {1, c[6].FontStyle}, {0, c[7].FontStyle}};
        for (const auto& [item, style] : styles)
            QCOMPARE(text.GetFontStyle(item), style);
        QCOMPARE(loads, (QStringList{"macros", "hot keys"}));
    }

    // The rows cover both line-break styles, an 8-bit Latin-1 comment, the same comment in UTF-8,
    // and a file without a final line break. Each must come back byte for byte, so the editor may
    // neither convert line breaks nor re-encode text it did not change.
    void openedThenSavedFileKeepsItsBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("CR LF") << QByteArray("%\r\nO1001\r\nN10 G00 X1.\r\nM30\r\n%\r\n");
        QTest::newRow("LF") << QByteArray("%\nN10 G00 X1.\nM30\n%\n");
        QTest::newRow("Latin-1") << QByteArray("(D\xd8 10 \xb1 0.02)\r\nN10 G01 X1.\r\n");
        QTest::newRow("UTF-8") << QByteArray("(D\xc3\x98 10 \xc2\xb1 0.02)\r\nN10 G01 X1.\r\n");
        QTest::newRow("no final line break") << QByteArray("N10 G00\r\nM30");
    }
    void openedThenSavedFileKeepsItsBytes()
    {
        QFETCH(QByteArray, bytes);
        DocumentFixture fixture;
        frmNotePad* window = OpenFile(fixture, QStringLiteral("part.nc"), bytes);
        QVERIFY(window != nullptr);
        // Deleting the file before saving proves the save writes the whole content anew. A save
        // that skipped an unchanged document would leave no file behind at all.
        QVERIFY(QFile::remove(fixture.Path(QStringLiteral("part.nc"))));
        // The hidden save button is pressed on an unmodified document. Afterwards slot 1 of
        // DocumentState (slots count from 1) still reads unmodified.
        window->cmdDummySave->click();
        QCOMPARE(FileBytes(fixture.Path(QStringLiteral("part.nc"))), bytes);
        QVERIFY(!DocumentState[1].Modified);
    }

    void editsMarkTheirOwnDocument()
    {
        DocumentFixture fixture;
        fixture.main->mnuNew_Click();
        frmNotePad* first = fixture.Active();
        fixture.main->mnuNew_Click();
        QVERIFY(fixture.Active() != first);
        // Types into the first window while the second is active. Only slot 1 is marked, so the
        // change is booked to the document whose editor changed, not to the active one, and the
        // global TextChanged is set as well.
        Type(*first, QStringLiteral("G00"));
        QVERIFY(DocumentState[1].Modified);
        QVERIFY(!DocumentState[2].Modified);
        QVERIFY(TextChanged);
    }

    void saveWritesTheRealFile()
    {
        DocumentFixture fixture;
        // DisplayPath 0 shows only the file name in a caption. After the save below, the caption
        // shows the full path instead.
        DisplayPath = 0;
        frmNotePad* window = OpenFile(fixture, QStringLiteral("Part.nc"), "OLD\r\n");
        QCOMPARE(window->Caption(), QStringLiteral("Part.nc"));
        // SetText on its own marks slot 1 as modified, so Save has something to write.
        window->Text1()->SetText(QStringLiteral("NEW\r\n"));
        QVERIFY(DocumentState[1].Modified);
        window->mnuFSave->trigger();
        QCOMPARE(FileBytes(fixture.Path(QStringLiteral("Part.nc"))), QByteArray("NEW\r\n"));
        QVERIFY(!DocumentState[1].Modified);
        // The save clears both the slot's flag and the global TextChanged, since no other document
        // here holds changes.
        QVERIFY(!TextChanged);
        QCOMPARE(window->Caption(), fixture.Path(QStringLiteral("Part.nc")));
    }

    void saveOfANewDocumentAsksForAName()
    {
        DocumentFixture fixture;
        fixture.main->mnuNew_Click();
        frmNotePad* window = fixture.Active();
        Type(*window, QStringLiteral("G01 X5.\r\n"));

        // ScriptedAnswers handles each modal dialog with the next scripted action in turn and
        // records the message boxes, so no real dialog blocks the test.
        platform::ScriptedAnswers answers;
        // After the name dialog is cancelled, the document must still be modified, and
        // DialogCancelled must be false again.
        answers.scriptModal(CancelDialog());
        window->mnuFSave_Click();
        QVERIFY(DocumentState[1].Modified);   // nothing saved: a later close still asks
        QVERIFY(!DialogCancelled);

        // With this third argument, the bare name "first" is saved as first.txt. Below, the
        // argument 2 with the name second.nc gives second.nc, and each time the window takes the
        // new path.
        answers.scriptModal(ChooseFiles(fixture.Folder(), {"first"}, 1));
        window->mnuFSave_Click();
        QCOMPARE(FileBytes(fixture.Path(QStringLiteral("first.txt"))), QByteArray("G01 X5.\r\n"));
        QVERIFY(!DocumentState[1].Modified);
        QCOMPARE(window->FilePath, fixture.Path(QStringLiteral("first.txt")));

        answers.scriptModal(ChooseFiles(fixture.Folder(), {"second.nc"}, 2));
        // Save As on a document that already has a name asks again and moves the document to the
        // new name, caption included.
        window->mnuFSaveAs_Click();
        QCOMPARE(FileBytes(fixture.Path(QStringLiteral("second.nc"))), QByteArray("G01 X5.\r\n"));
        QCOMPARE(window->Caption(), fixture.Path(QStringLiteral("second.nc")));
        // None of the three saves raised a message box.
        QCOMPARE(answers.msgBoxes().size(), 0);
    }

    void failedSaveKeepsTheDocument()
    {
        DocumentFixture fixture;
        frmNotePad* window = OpenFile(fixture, QStringLiteral("part.nc"), "OLD\r\n");
        // 100,000 characters are far more than the full disk accepts, so the write below fails.
        window->Text1()->SetText(QString(100000, QLatin1Char('X')));
        platform::ScriptedAnswers answers;
        {
            // FullDisk makes writes fail only inside this block. The checks after the block read
            // the file with the disk working again.
            FullDisk full;
            // The failed save shows one error box and leaves slot 1 modified.
            window->mnuFSave_Click();
            QCOMPARE(answers.msgBoxes().size(), 1);
            QCOMPARE(answers.msgBoxes()[0].title, QStringLiteral("Talvex Editor Program Error."));
            QVERIFY(DocumentState[1].Modified);

            // Closing: Yes, and the save fails again: the window stays.
            answers.answerMsgBox(platform::vbYes);
            // The close question is answered Yes. The save fails again with a second error box,
            // and the close stops there, giving three boxes in all.
            window->mnuFClose_Click();
        }
        QCOMPARE(answers.msgBoxes().size(), 3);
        // The question names the full path, because DisplayPath keeps its default in this test.
        QCOMPARE(answers.msgBoxes()[1].prompt, SaveQuestion + fixture.Path(QStringLiteral("part.nc")));
        QCOMPARE(OpenDocumentCount(), 1);
        QVERIFY(DocumentState[1].Modified);
        // DocumentPaths counts from 0, while DocumentState counts from 1, so slot 1's path is
        // DocumentPaths[0].
        QCOMPARE(DocumentPaths[0], fixture.Path(QStringLiteral("part.nc")));
        // Neither failed write touched the old content of the file.
        QCOMPARE(FileBytes(fixture.Path(QStringLiteral("part.nc"))), QByteArray("OLD\r\n"));
    }

    // A save onto a nearly full disk once left the program cut off at
    // 4,096 bytes, said nothing and cleared "modified".
    void fullDiskSaveNamesTheCauseAndKeepsTheOldFile()
    {
        DocumentFixture fixture;
        // A 64 KiB disk of its own; REQUIRE_SMALL_DISK skips the test where no such disk can be
        // made.
        SmallDisk disk(64 * 1024);
        REQUIRE_SMALL_DISK(disk);
        const QString path = disk.path(QStringLiteral("PART.NC"));
        QByteArray old;
        // Builds numbered lines until there are at least 2000 bytes. A line is 27 bytes from N10
        // to N90 and 28 bytes from N100 on, so the loop stops after 72 lines, at N720, with 2007
        // bytes.
        for (int n = 10; old.size() < 2000; n += 10)
            old += "N" + QByteArray::number(n) + " G01 X12.5 Y-3.25 F200\r\n";
        QVERIFY(WriteFileBytes(path, old));
        QVERIFY(OpenFileInWindow(path, false));
        frmNotePad* window = fixture.Active();
        QVERIFY(window != nullptr);
        // Six copies make about 12,000 bytes, far above the 4096 bytes left free below.
        window->Text1()->SetText(QString::fromLatin1(old).repeated(6));
        QVERIFY(DocumentState[1].Modified);

        platform::ScriptedAnswers answers;
        // Fills the disk until only 4096 bytes remain, so the new text cannot fit.
        disk.fillLeaving(4096);
        window->mnuFSave->trigger();

        QCOMPARE(answers.msgBoxes().size(), 1);
        QCOMPARE(answers.msgBoxes()[0].title, QStringLiteral("Talvex Editor Program Error."));
        // The prompt names the path together with the system's text for the error.
        QCOMPARE(answers.msgBoxes()[0].prompt,
                 QStringLiteral("Cannot write %1: No space left on device").arg(path));
        QVERIFY(DocumentState[1].Modified);
        // Both the slot's flag and the editor's own modified state stay set, so a later close
        // still asks about the changes.
        QVERIFY(window->Text1()->Modified());
        QCOMPARE(FileBytes(path), old);
        // No hidden file starting with ".PART.NC" is left in the folder, so a partly written copy
        // does not stay behind beside the kept file.
        QCOMPARE(QFileInfo(path).dir().entryList({QStringLiteral(".PART.NC*")}, QDir::Files | QDir::Hidden),
                 QStringList());
    }

    void closeQuestion_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QByteArray>("onDisk");
        // "NEW " typed at the start of "OLD\r\n" reaches the disk as "NEW OLD\r\n" only when the
        // answer is Yes. The other answers leave "OLD\r\n" as it was.
        QTest::newRow("Yes saves and closes") << int(platform::vbYes) << true << QByteArray("NEW OLD\r\n");
        QTest::newRow("No closes") << int(platform::vbNo) << true << QByteArray("OLD\r\n");
        QTest::newRow("Cancel keeps it") << int(platform::vbCancel) << false << QByteArray("OLD\r\n");
    }
    void closeQuestion()
    {
        QFETCH(int, answer);
        QFETCH(bool, closed);
        QFETCH(QByteArray, onDisk);
        DocumentFixture fixture;
        DisplayPath = 0;
        frmNotePad* window = OpenFile(fixture, QStringLiteral("part.nc"), "OLD\r\n");
        Type(*window, QStringLiteral("NEW "));
        platform::ScriptedAnswers answers;
        answers.answerMsgBox(answer);
        window->mnuFClose_Click();
        QCOMPARE(answers.msgBoxes().size(), 1);
        // With DisplayPath 0, both the question's path and the box title are the bare file name.
        QCOMPARE(answers.msgBoxes()[0].prompt, SaveQuestion + QStringLiteral("part.nc"));
        QCOMPARE(answers.msgBoxes()[0].style, 35);
        QCOMPARE(answers.msgBoxes()[0].title, QStringLiteral("part.nc"));
        QCOMPARE(OpenDocumentCount(), closed ? 0 : 1);
        QCOMPARE(FileBytes(fixture.Path(QStringLiteral("part.nc"))), onDisk);
        // No answer, Cancel included, leaves DialogCancelled set.
        QVERIFY(!DialogCancelled);
        if (!closed) {
            QVERIFY(DocumentState[1].Modified);
            // The path entry of the kept document holds the name as shown, which is the bare name
            // under DisplayPath 0.
            QCOMPARE(DocumentPaths[0], QStringLiteral("part.nc"));
        } else {
            // With no document left, the status text goes back to "Ready" and the Save toolbar
            // button is disabled.
            QCOMPARE(fixture.main->labelInsert->text(), QStringLiteral("Ready"));
            QVERIFY(!fixture.main->ToolbarButton(*fixture.main->cToolbar1, QStringLiteral("Save"))->isEnabled());
        }
    }

    void newDocumentYesWithCancelledNameStaysOpen()
    {
        DocumentFixture fixture;
        fixture.main->mnuNew_Click();
        fixture.main->mnuNew_Click();
        // Window(1) is the first window made; the second one is still active.
        frmNotePad* first = DocumentFixture::Window(1);
        Type(*first, QStringLiteral("G00"));
        platform::ScriptedAnswers answers;
        answers.answerMsgBox(platform::vbYes);
        QString proposal;
        // Records the name the save dialog proposes and then rejects the dialog. The Yes answer is
        // therefore followed by a cancelled name.
        answers.scriptModal([&](QDialog& dialog) {
            proposal = QFileInfo(dynamic_cast<QFileDialog&>(dialog).selectedFiles().value(0)).fileName();
            dialog.reject();
        });
        // Closed through its own close box while the other window is active.
        qobject_cast<QMdiSubWindow*>(first->parentWidget())->close();
        // The first untitled document is proposed as Editor1.cnc.
        QCOMPARE(proposal, QStringLiteral("Editor1.cnc"));
        // The cancelled name keeps the window open and modified, so both windows remain.
        QCOMPARE(OpenDocumentCount(), 2);
        QVERIFY(DocumentState[1].Modified);
        QVERIFY(!DialogCancelled);
    }

    void saveAllSavesWhatHasAName()
    {
        DocumentFixture fixture;
        // In slot order, a.nc is 1, the untitled document 2 and c.nc 3.
        frmNotePad* a = OpenFile(fixture, QStringLiteral("a.nc"), "A\r\n");
        fixture.main->mnuNew_Click();
        frmNotePad* b = fixture.Active();
        frmNotePad* c = OpenFile(fixture, QStringLiteral("c.nc"), "C\r\n");
        // Each window gets "X" at its start, so each named file should read "X" followed by its
        // old text.
        for (frmNotePad* window : {a, b, c})
            Type(*window, QStringLiteral("X"));

        platform::ScriptedAnswers answers;
        // b has no name: its dialog opens in the default folder and is cancelled.
        QString opensIn;
        answers.scriptModal([&opensIn](QDialog& dialog) {
            opensIn = dynamic_cast<QFileDialog&>(dialog).directory().absolutePath();
            dialog.reject();
        });
        // The working directory must differ from DefaultDir, or the folder check below could not
        // tell the two apart.
        QVERIFY(QDir::current() != QDir(DefaultDir));
        // Save All, run from c's hidden button, writes a and c without a question. It opens the
        // name dialog once, for the untitled document, and the cancel leaves only slot 2 modified.
        c->cmdDummySaveAll->click();
        QCOMPARE(opensIn, QDir(DefaultDir).absolutePath());
        QCOMPARE(answers.modals().size(), 1);
        QCOMPARE(answers.modals()[0].windowTitle, QStringLiteral("Save As"));
        QCOMPARE(FileBytes(fixture.Path(QStringLiteral("a.nc"))), QByteArray("XA\r\n"));
        QCOMPARE(FileBytes(fixture.Path(QStringLiteral("c.nc"))), QByteArray("XC\r\n"));
        QVERIFY(!DocumentState[1].Modified);
        QVERIFY(DocumentState[2].Modified);
        QVERIFY(!DocumentState[3].Modified);
        // SaveAllRunning is false again after the run, even though it was cancelled.
        QVERIFY(!SaveAllRunning);
        // c is still active, although a dialog was shown for the untitled document in between.
        QCOMPARE(fixture.Active(), c);
        QCOMPARE(answers.msgBoxes().size(), 0);
    }

    void closeAllWithOneCancelKeepsIt()
    {
        DocumentFixture fixture;
        for (int i = 0; i < 3; ++i)
            fixture.main->mnuNew_Click();
        // Only Untitled:2 has changes, so Close All asks exactly one question.
        Type(*DocumentFixture::Window(2), QStringLiteral("G00"));
        platform::ScriptedAnswers answers;
        answers.answerMsgBox(platform::vbCancel);
        // Cancel spares that window, while the other two have no changes and close.
        DocumentFixture::Window(1)->mnuCloseAll_Click();
        QCOMPARE(Captions(), QStringList{"Untitled:2"});
        // The Save button stays enabled while a document is still open.
        QVERIFY(fixture.main->ToolbarButton(*fixture.main->cToolbar1, QStringLiteral("Save"))->isEnabled());
        QVERIFY(!DialogCancelled);

        answers.answerMsgBox(platform::vbNo);
        // The second round is answered No and closes the last window without saving. Two questions
        // were asked in all.
        fixture.Active()->mnuCloseAllFiles_Click();
        QCOMPARE(OpenDocumentCount(), 0);
        QCOMPARE(fixture.main->labelInsert->text(), QStringLiteral("Ready"));
        QVERIFY(!fixture.main->ToolbarButton(*fixture.main->cToolbar1, QStringLiteral("Save"))->isEnabled());
        // Every path entry is empty once File-level closes have closed every document.
        for (const QString& path : DocumentPaths)
            QVERIFY(path.isEmpty());
        QCOMPARE(answers.msgBoxes().size(), 2);
    }

    void closeFileForgetsItsPath()
    {
        DocumentFixture fixture;
        OpenFile(fixture, QStringLiteral("a.nc"), "A\r\n");
        OpenFile(fixture, QStringLiteral("b.nc"), "B\r\n");
        DocumentFixture::Window(1)->mnuFClose_Click();   // closes the active one: b
        QCOMPARE(Captions(), QStringList{fixture.Path(QStringLiteral("a.nc"))});
        QCOMPARE(DocumentPaths[1], QString());
        // Closing b empties its entry at index 1 and keeps a's entry at index 0.
        QCOMPARE(DocumentPaths[0], fixture.Path(QStringLiteral("a.nc")));
        // Close Window closes a without clearing its entry in DocumentPaths, unlike Close File
        // above.
        fixture.Active()->mnuCloseWindow_Click();
        QCOMPARE(OpenDocumentCount(), 0);
        QCOMPARE(DocumentPaths[0], fixture.Path(QStringLiteral("a.nc")));   // Close Window keeps paths
        // With no window left open, the untitled numbering starts at 1 again.
        fixture.main->mnuNew_Click();
        QCOMPARE(Captions(), QStringList{"Untitled:1"});
    }

    // Closing a document window, however the user does it, brings back the
    // window worked in before it (in the order the user went through them,
    // not the order they were opened), with the keyboard in its text.
    void closingActivatesTheWindowWorkedInBefore_data()
    {
        QTest::addColumn<QString>("how");
        for (const char* how : {"File > Close File", "Ctrl+F4", "close button", "Window > Close Window"})
            QTest::newRow(how) << QString::fromLatin1(how);
    }
    void closingActivatesTheWindowWorkedInBefore()
    {
        QFETCH(QString, how);
        DocumentFixture fixture;
        fixture.main->show();
        QVERIFY(QTest::qWaitForWindowActive(fixture.main.get()));
        QList<frmNotePad*> windows;
        for (const char* name : {"a.nc", "b.nc", "c.nc", "d.nc"})
            windows.append(OpenFile(fixture, QLatin1String(name), "G00 X1.\r\n"));
        QVERIFY(!windows.contains(nullptr));
        // A click in the first pane makes its window active, as a user's click would. The point
        // (40, 5) lies in the text of the first line.
        const auto workIn = [&fixture](frmNotePad* window) {
            QsciScintilla* pane = window->Text1()->Pane(0);
            QTest::mouseClick(pane->viewport(), Qt::LeftButton, {}, QPoint(40, 5));
            QCOMPARE(fixture.Active(), window);
        };
        // The work order after opening is a, b, c, d, then c, b, d. Closing d returns to b (index
        // 1), closing b returns to c (2) and closing c returns to a (0), as the loop below
        // expects. The opening order would give c, b, a instead.
        workIn(windows[2]);
        workIn(windows[1]);
        workIn(windows[3]);
        QTRY_VERIFY(windows[3]->Text1()->isAncestorOf(QApplication::focusWidget()));

        const auto close = [&fixture, &how] {
            frmNotePad* active = fixture.Active();
            if (how == QLatin1String("File > Close File")) {
                active->mnuFClose->trigger();
            } else if (how == QLatin1String("Ctrl+F4")) {
                // Ctrl+F4 goes to the widget with the focus, the editor, as a real key press
                // would.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4, Qt::ControlModifier);
            } else if (how == QLatin1String("close button")) {
                auto* frame = qobject_cast<QMdiSubWindow*>(active->parentWidget());
                // Builds the title-bar style option of the frame drawn active and with its real
                // title-bar height. The style then returns the close button's rectangle where it
                // is painted, in the frame's coordinates.
                QStyleOptionTitleBar bar;
                bar.initFrom(frame);
                bar.subControls = QStyle::SC_All;
                bar.titleBarFlags = frame->windowFlags();
                bar.titleBarState = int(frame->windowState()) | int(Qt::WindowActive);
                bar.state |= QStyle::State_Active;
                bar.rect.setHeight(frame->style()->pixelMetric(QStyle::PM_TitleBarHeight, &bar, frame));
                const QRect button = frame->style()->subControlRect(QStyle::CC_TitleBar, &bar,
                                                                    QStyle::SC_TitleBarCloseButton, frame);
                QTest::mouseMove(frame, button.center());  // the button lights up under the mouse first
                QTest::mouseClick(frame, Qt::LeftButton, {}, button.center());
            } else {
                active->mnuCloseWindow->trigger();
            }
        };
        // Each round closes exactly one window, then checks which window is active and that the
        // keyboard is in its text.
        for (int expected : {1, 2, 0}) {
            const int before = OpenDocumentCount();
            close();
            QCOMPARE(OpenDocumentCount(), before - 1);
            QCOMPARE(fixture.Active(), windows[expected]);
            QTRY_VERIFY(windows[expected]->Text1()->isAncestorOf(QApplication::focusWidget()));
        }
    }

    void recentFilesInEveryWindow()
    {
        DocumentFixture fixture;
        frmNotePad* first = OpenFile(fixture, QStringLiteral("a.nc"), "A\r\n");
        fixture.main->mnuNew_Click();
        // b.nc joins the recent list only through UpdateRecentFiles, after both windows exist, so
        // the older window must take up the change too.
        QVERIFY(WriteFileBytes(fixture.Path(QStringLiteral("b.nc")), "B\r\n"));
        UpdateRecentFiles(fixture.Path(QStringLiteral("b.nc")));
        // Both windows show the list. Index 1 holds b.nc, index 0 is visible, and index 2 is
        // hidden, so only one file entry shows.
        for (frmNotePad* window : {first, fixture.Active()}) {
            QVERIFY(window->mnuRecentFile[0]->isVisible());
            QCOMPARE(window->mnuRecentFile[1]->data().toString(), fixture.Path(QStringLiteral("b.nc")));
            QVERIFY(window->mnuRecentFile[1]->isVisible());
            QVERIFY(!window->mnuRecentFile[2]->isVisible());
        }
        // Triggering the entry in the first window opens b.nc as a new window at the end of the
        // slot list, and b.nc stays first on the recent list.
        first->mnuRecentFile[1]->trigger();
        QCOMPARE(Captions().last(), fixture.Path(QStringLiteral("b.nc")));
        QCOMPARE(RecentFile(1), fixture.Path(QStringLiteral("b.nc")));
    }

    // A window made after the list was written (New, "/f", the first open)
    // shows it as the main window does.
    void newWindowShowsTheRecentFiles()
    {
        DocumentFixture fixture;
        // b.nc is added last, so it comes first on the list and a.nc second.
        for (const char* name : {"a.nc", "b.nc"}) {
            QVERIFY(WriteFileBytes(fixture.Path(QLatin1String(name)), "M30\r\n"));
            UpdateRecentFiles(fixture.Path(QLatin1String(name)));
        }
        fixture.main->mnuNew_Click();
        frmNotePad* made = fixture.Active();
        frmNotePad* opened = OpenFile(fixture, QStringLiteral("c.nc"), "M30\r\n");
        for (frmNotePad* window : {made, opened}) {
            QVERIFY(window->mnuRecentFile[0]->isVisible());
            QCOMPARE(window->mnuRecentFile[1]->data().toString(), fixture.Path(QStringLiteral("b.nc")));
            QCOMPARE(window->mnuRecentFile[2]->data().toString(), fixture.Path(QStringLiteral("a.nc")));
            QVERIFY(window->mnuRecentFile[2]->isVisible());
            QVERIFY(!window->mnuRecentFile[3]->isVisible());
            // The window's entry carries the same data as the main window's entry.
            QCOMPARE(window->mnuRecentFile[1]->data(), fixture.main->mnuRecentFile[1]->data());
        }
    }

    void insertFileGoesToTheStartOfTheSelectedLine()
    {
        DocumentFixture fixture;
        fixture.main->mnuNew_Click();
        frmNotePad* window = fixture.Active();
        QStringList lines;
        for (int i = 0; i < 10; ++i)
            lines.append(QStringLiteral("N%1 X%1.").arg(i));
        // Ten lines, from "N0 X0." to "N9 X9.", with no final line break.
        window->Text1()->SetText(lines.join(QStringLiteral("\r\n")));
        window->Text1()->SetSel({5, 7, 9, 2}, true);
        // Clearing the flag first lets the later check show that the insert itself marks the
        // document.
        DocumentState[1].Modified = false;
        QVERIFY(WriteFileBytes(fixture.Path(QStringLiteral("piece.nc")), "G00\r\nG01\r\n"));

        platform::ScriptedAnswers answers;
        answers.scriptModal(ChooseFiles(fixture.Folder(), {"piece.nc"}));
        window->cmdFileInsert->click();
        CodeMax& text = *window->Text1();
        QCOMPARE(text.GetLine(4), QStringLiteral("N4 X4."));
        QCOMPARE(text.GetLine(5), QStringLiteral("G00"));
        QCOMPARE(text.GetLine(6), QStringLiteral("G01"));
        QCOMPARE(text.GetLine(7), QStringLiteral("N5 X5."));
        QCOMPARE(window->InsertPos, (platform::CodeMaxPosition{5, 0}));
        QVERIFY(DocumentState[1].Modified);

        answers.scriptModal(CancelDialog());
        window->mnuInsertFile_Click();
        // The cancelled second insert changes nothing: 10 lines plus the 2 inserted make 12.
        QCOMPARE(text.LineCount(), 12);
    }

    void commandFailures()
    {
        DocumentFixture fixture;
        fixture.main->mnuNew_Click();
        frmNotePad* window = fixture.Active();
        platform::ScriptedAnswers answers;
        // Five failure calls give three prompts. The first call finds SearchingG91 set. The first
        // 214 call has no macro playing and shows nothing. The second 214 call shows the macro
        // prompt and clears MacroPlaying, so the third 214 call shows nothing.
        SearchingG91 = true;
        window->Text1_CommandFailure(177, 4);
        window->Text1_CommandFailure(176, 4);
        window->Text1_CommandFailure(214, 1);   // no macro playing: nothing
        MacroPlaying = true;
        window->Text1_CommandFailure(214, 1);
        window->Text1_CommandFailure(214, 2);
        QStringList prompts;
        for (const auto& box : answers.msgBoxes()) {
            prompts.append(box.prompt);
            QCOMPARE(box.style, platform::vbExclamation);
            QCOMPARE(box.title, QStringLiteral("Talvex Editor"));
        }
        QCOMPARE(prompts, (QStringList{"G91 was not found!", "Data was not found!",
                                       "No macro has been assigned to this selection!"}));
        QVERIFY(!SearchingG91);
        QVERIFY(!MacroPlaying);
        // A search that finds nothing reports through the same handler.
        window->Text1()->SetFindText(QStringLiteral("ZZZ"));
        window->Text1()->ExecuteCmd(platform::CodeMaxCmd::FindNext);
        QCOMPARE(answers.msgBoxes().size(), 4);
    }

    void insertKeySwitchesTheTypingMode()
    {
        DocumentFixture fixture;
        fixture.main->mnuNew_Click();
        frmNotePad* window = fixture.Active();
        // Key code 45 with shift 0 switches to overwrite mode, sets the status label and returns
        // true. With shift 1 it returns false and leaves the mode as it is.
        QVERIFY(window->Text1_KeyDown(45, 0));
        QVERIFY(window->Text1()->OverwriteMode());
        QCOMPARE(fixture.main->labelInsert->text(), QStringLiteral("Overwrite"));
        QVERIFY(!window->Text1_KeyDown(45, 1));   // with Shift: nothing
        QVERIFY(window->Text1()->OverwriteMode());
        QVERIFY(window->Text1_KeyDown(45, 0));
        QVERIFY(!window->Text1()->OverwriteMode());
        QCOMPARE(fixture.main->labelInsert->text(), QStringLiteral("Insert"));
        // The settings request is answered true.
        QVERIFY(window->Text1_SettingsRequest());
    }

    void selectionDrivesHighlightAndStatusLine()
    {
        DocumentFixture fixture;
        fixture.main->mnuNew_Click();
        frmNotePad* window = fixture.Active();
        CodeMax& text = *window->Text1();
        // Five lines, with line indices counting from 0.
        text.SetText(QStringLiteral("N10\r\nN20 G01 X5.\r\nN30\r\nN40 G01 Y7.\r\nN50"));
        LineHighlightOn = true;
        text.SetSel({3, 7, 1, 4}, true);
        QCOMPARE(window->CurrentRange, (CodeMaxRange{1, 4, 3, 7}));
        QCOMPARE(text.HighlightedLine(), 3);
        QCOMPARE(fixture.main->lblLine->text(), QStringLiteral("Line: 2"));
        QCOMPARE(fixture.main->lblColumn->text(), QStringLiteral("Col: 5"));
        QCOMPARE(fixture.main->lblTotalLines->text(), QStringLiteral("Total Lines: 5"));
        LineHighlightOn = false;
        text.SetSel({2, 1, 2, 1}, true);
        QCOMPARE(text.HighlightedLine(), -1);
        QCOMPARE(fixture.main->lblLine->text(), QStringLiteral("Line: 3"));

        // A right click takes the selection as made and shows the edit popup.
        text.SetSel({3, 7, 1, 4}, true);
        // Mouse button 2 at (5, 5) leaves the range as given, not ordered, and shows mnuPEditMain.
        // The popup is hidden again right after, so it does not outlive the test.
        window->Text1_MouseUp(2, 0, 5, 5);
        QCOMPARE(window->CurrentRange, (CodeMaxRange{3, 7, 1, 4}));
        QVERIFY(window->mnuPEditMain->isVisible());
        window->mnuPEditMain->hide();
    }

    // Typed keys show the caret's place on the status line at once. A key
    // repaints only the status text that changed, without laying out and
    // painting the whole status line again, and in the frame after the one
    // that shows the key in the text.
    void typingRepaintsOnlyTheStatusThatChanged()
    {
        DocumentFixture fixture;
        fixture.main->mnuNew_Click();
        // The window must be exposed, or no paint events arrive and the log would stay empty.
        QVERIFY(QTest::qWaitForWindowExposed(fixture.main.get()));
        QsciScintilla* pane = fixture.Active()->Text1()->ActivePane();
        MDIMain& main = *fixture.main;
        // "N10 G1" is six characters, so the caret stands at column 7, counting from 1.
        QTest::keyClicks(pane, "N10 G1");
        QCOMPARE(main.lblColumn->text(), QStringLiteral("Col: 7"));
        QCOMPARE(main.lblLine->text(), QStringLiteral("Line: 1"));
        QTest::keyClick(pane, Qt::Key_Return);
        QCOMPARE(main.lblLine->text(), QStringLiteral("Line: 2"));
        QCOMPARE(main.lblColumn->text(), QStringLiteral("Col: 1"));
        QCOMPARE(main.lblTotalLines->text(), QStringLiteral("Total Lines: 2"));
        QTest::keyClicks(pane, "X5");
        // The passes of processEvents flush the repaints left from typing, so the log starts from
        // a quiet window.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();

        // The status bar and the text get names so that their log entries can be compared. The
        // expected "lblColumn" entry shows that label is named already.
        main.statusBar()->setObjectName(QStringLiteral("statusBar"));
        pane->viewport()->setObjectName(QStringLiteral("text"));
        RepaintLog log({&main, pane->viewport(), main.statusBar(), main.pictStatusBar, main.labelInsert,
                        main.lblLine, main.lblColumn, main.lblTotalLines});
        // "X5" left the caret at column 3, and Y moves it to column 4.
        QTest::keyClick(pane, Qt::Key_Y);
        QCOMPARE(main.lblColumn->text(), QStringLiteral("Col: 4"));
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        // The key costs two passes: the first paints the text, the next paints only lblColumn. The
        // status bar, the other labels and any layout request stay out of the log, and the Line
        // and Insert labels keep their text.
        QCOMPARE(log.painted, (QStringList{"frame", "text", "frame", "lblColumn"}));
        QCOMPARE(log.laidOut, QStringList());
        QCOMPARE(main.labelInsert->text(), QStringLiteral("Insert"));
        QCOMPARE(main.lblLine->text(), QStringLiteral("Line: 2"));

        // Caret moves show too, also while bulk edits hold the selection
        // events back.
        QTest::keyClick(pane, Qt::Key_Home);
        QCOMPARE(main.lblColumn->text(), QStringLiteral("Col: 1"));
        BulkEditRunning = true;
        QTest::keyClick(pane, Qt::Key_Up);
        QTest::keyClick(pane, Qt::Key_End);
        BulkEditRunning = false;
        QCOMPARE(main.lblLine->text(), QStringLiteral("Line: 1"));
        QCOMPARE(main.lblColumn->text(), QStringLiteral("Col: 7"));
    }

    void editMenuRunsTheEditCommands()
    {
        DocumentFixture fixture;
        fixture.main->mnuNew_Click();
        frmNotePad* window = fixture.Active();
        window->Text1()->SetText(QStringLiteral("G00\r\nM30"));
        window->mnuSelectAll->trigger();
        QCOMPARE(window->Text1()->SelText(), QStringLiteral("G00\r\nM30"));
        window->mnuEditDelete->trigger();
        QCOMPARE(window->Text1()->Text(), QString());
        // Undo restores the deleted text and enables Redo.
        window->mnuPEdit[0]->trigger();   // the popup's Undo
        QCOMPARE(window->Text1()->Text(), QStringLiteral("G00\r\nM30"));
        QVERIFY(window->mnuEditRedo->isEnabled());
        platform::ScriptedAnswers answers;
        // The popup's Close still asks about the changes, and No closes the only window.
        answers.answerMsgBox(platform::vbNo);   // the edits are not to be kept
        window->mnuPEdit[14]->trigger();  // the popup's Close
        QCOMPARE(answers.msgBoxes().size(), 1);
        QCOMPARE(OpenDocumentCount(), 0);
    }

    void wordListPanelLayout()
    {
        DocumentFixture fixture;
        fixture.main->mnuNew_Click();
        frmNotePad* window = fixture.Active();
        window->resize(600, 400);
        WordListShown = true;
        // The click shows or hides the panel as WordListShown was set just before it.
        window->cmdWordlist->click();
        QVERIFY(window->frWords->isVisible());
        // The panel's right edge meets the window's right edge.
        QCOMPARE(window->frWords->x() + window->frWords->width(), window->width());
        // 30 twips (2 pixels) between the text and the panel.
        QCOMPARE(window->Text1()->width(), window->width() - window->frWords->width() - 2);
        // The word list fills its panel exactly.
        QCOMPARE(window->lstWords->size(), window->frWords->size());
        WordListShown = false;
        window->cmdWordlist->click();
        QVERIFY(!window->frWords->isVisible());
        // With the panel hidden, the text takes the window's full width again.
        QCOMPARE(window->Text1()->width(), window->width());
    }

    void exitAndShutdownAskAboutModifiedDocuments()
    {
        DocumentFixture fixture;
        fixture.main->mnuNew_Click();
        fixture.main->mnuNew_Click();
        Type(*DocumentFixture::Window(1), QStringLiteral("A"));
        Type(*DocumentFixture::Window(2), QStringLiteral("B"));
        // The settings file's bytes before the refused shutdown; the shutdown must leave them
        // unchanged.
        const QByteArray editorIni = FileBytes(IniFile);

        // Shutdown: the first says No, the second Cancel: both stay open.
        platform::ScriptedAnswers answers;
        // Answers are used in order: window 1 gets No and window 2 gets Cancel. The Cancel makes
        // close() return false.
        answers.answerMsgBox(platform::vbNo);
        answers.answerMsgBox(platform::vbCancel);
        QVERIFY(!fixture.main->close());
        QCOMPARE(OpenDocumentCount(), 2);
        QCOMPARE(FileBytes(IniFile), editorIni);

        // Exit: each asks; No, No closes both and the main window stays.
        answers.answerMsgBox(platform::vbNo);
        answers.answerMsgBox(platform::vbNo);
        // Exit closes the documents first. With documents open, the main window stays up, and four
        // questions have now been asked.
        fixture.main->mnuExit_Click();
        QCOMPARE(OpenDocumentCount(), 0);
        QVERIFY(fixture.main->isVisible());
        QCOMPARE(answers.msgBoxes().size(), 4);
        for (const auto& box : answers.msgBoxes())
            QVERIFY(box.prompt.startsWith(SaveQuestion));

        // A second Exit ends the program and writes the settings: the
        // placement of the window as it stands, the directories and the
        // macro list.
        fixture.main->ApplyPlacement({1500, 900, 9000, 6000, 0});
        // ShowAsPlaced shows the placement applied just before, so the settings below read 1500,
        // 900, 9000, 6000 and 0.
        fixture.main->ShowAsPlaced();
        DefaultDir = fixture.Path(QStringLiteral("Jobs"));
        DefaultExt = QStringLiteral("NC Code (*.nc)|*.nc");
        Macronumber = 2;
        MacroDescriptions[0] = QStringLiteral("Drill cycle");
        MacroDescriptions[1] = QStringLiteral("Tool change");
        // With no document left, Exit ends the program. The main window hides and the settings and
        // the macro list are written to their files.
        fixture.main->mnuExit_Click();
        QVERIFY(!fixture.main->isVisible());
        const auto editor = [](const char* section, const char* key) {
            return ReadIniString(QLatin1String(section), QLatin1String(key), IniFile);
        };
        QCOMPARE(editor("Window", "Left"), QStringLiteral("1500"));
        QCOMPARE(editor("Window", "Top"), QStringLiteral("900"));
        QCOMPARE(editor("Window", "Width"), QStringLiteral("9000"));
        QCOMPARE(editor("Window", "Height"), QStringLiteral("6000"));
        QCOMPARE(editor("Window", "Windowstate"), QStringLiteral("0"));
        QCOMPARE(editor("Directory", "DefaultDir"), fixture.Path(QStringLiteral("Jobs")));
        QCOMPARE(editor("Directory", "DefaultExt"), QStringLiteral("NC Code (*.nc)|*.nc"));
        // The macro list goes to a file of its own: the count, and one key per macro numbered from
        // 1.
        const auto macro = [](const char* key) {
            return ReadIniString(QStringLiteral("Macros"), QLatin1String(key), MacroIniFile);
        };
        QCOMPARE(macro("Macronumber"), QStringLiteral("2"));
        QCOMPARE(macro("Macro1"), QStringLiteral("Drill cycle"));
        QCOMPARE(macro("Macro2"), QStringLiteral("Tool change"));
        // The second Exit asked nothing more.
        QCOMPARE(answers.msgBoxes().size(), 4);
    }

    // A window saved by its Yes during a shutdown that a later window
    // cancels holds nothing unsaved: closing it later asks nothing.
    void documentSavedByACancelledShutdownIsNotAskedAgain()
    {
        DocumentFixture fixture;
        frmNotePad* a = OpenFile(fixture, QStringLiteral("a.nc"), "A\r\n");
        frmNotePad* b = OpenFile(fixture, QStringLiteral("b.nc"), "B\r\n");
        Type(*a, QStringLiteral("X"));
        Type(*b, QStringLiteral("Y"));

        platform::ScriptedAnswers answers;
        answers.answerMsgBox(platform::vbYes);
        answers.answerMsgBox(platform::vbCancel);
        // Yes on a saves it, even though b's Cancel then stops the shutdown.
        QVERIFY(!fixture.main->close());
        QCOMPARE(answers.msgBoxes().size(), 2);
        QCOMPARE(FileBytes(fixture.Path(QStringLiteral("a.nc"))), QByteArray("XA\r\n"));
        QVERIFY(!DocumentState[1].Modified);
        QVERIFY(DocumentState[2].Modified);
        QVERIFY(TextChanged);   // b still holds changes

        // a is made active first, so its close follows the usual path. No question follows, since
        // the refused shutdown already saved it.
        fixture.main->ShowDocument(a);
        a->mnuFClose_Click();
        QCOMPARE(answers.msgBoxes().size(), 2);
        QCOMPARE(OpenDocumentCount(), 1);

        // The last changes saved by the question: nothing is left unsaved.
        answers.answerMsgBox(platform::vbYes);
        b->mnuFClose_Click();
        QCOMPARE(answers.msgBoxes().size(), 3);
        QCOMPARE(OpenDocumentCount(), 0);
        QCOMPARE(FileBytes(fixture.Path(QStringLiteral("b.nc"))), QByteArray("YB\r\n"));
        // With b saved by the question, TextChanged is cleared as well.
        QVERIFY(!TextChanged);
    }

    // "Working..." comes and goes during an NC command: the user types on in
    // the document afterwards without clicking it first.
    void ncCommandLeavesTheFocusInTheEditor()
    {
        DocumentFixture fixture;
        QVERIFY(QTest::qWaitForWindowActive(fixture.main.get()));
        // The words have no spaces between them, so the NC command has something to change.
        frmNotePad* window = OpenFile(fixture, QStringLiteral("part.nc"), "G00X1.Y2.\r\nG01Z-3.\r\n");
        window->Text1()->SetFocus();
        QTRY_VERIFY(window->Text1()->isAncestorOf(QApplication::focusWidget()));

        // The command puts spaces between the words, so "G00X1.Y2." becomes "G00 X1. Y2.".
        window->mnuSpaceInsert_Click();
        QCOMPARE(window->Text1()->GetLine(0), QStringLiteral("G00 X1. Y2."));
        // The Working window is gone when the command returns.
        QVERIFY(frmMsg::Loaded() == nullptr);
        // One pass of events lets the activation settle. After it, the main window is active and
        // the editor holds the focus.
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::activeWindow(), fixture.main.get());
        QVERIFY(window->Text1()->isAncestorOf(QApplication::focusWidget()));
    }

    // After each dialog, message box and "Working..." window the keyboard is
    // back in the document: Ctrl+S saves and Ctrl+O opens at once, with no
    // click into the text first.
    void shortcutsWorkAfterEachWindow_data()
    {
        QTest::addColumn<QString>("step");
        for (const char* step : {"open dialog", "save as dialog", "save all dialog", "insert file dialog",
                                 "message box", "working window", "tip of the day"})
            QTest::newRow(step) << QString::fromLatin1(step);
    }
    void shortcutsWorkAfterEachWindow()
    {
        QFETCH(QString, step);
        DocumentFixture fixture;
        QVERIFY(QTest::qWaitForWindowActive(fixture.main.get()));
        frmNotePad* first = OpenFile(fixture, QStringLiteral("a.nc"), "G00X1.Y2.\r\nG01Z-3.\r\n");
        QVERIFY(WriteFileBytes(fixture.Path(QStringLiteral("b.nc")), "M30\r\n"));
        first->Text1()->SetFocus();
        QTRY_VERIFY(first->Text1()->isAncestorOf(QApplication::focusWidget()));

        platform::ScriptedAnswers answers;
        // Two guards are in place. ScriptedAnswers answers the dialogs, while BoxesAsWindows, made
        // after it, takes over the message boxes and shows them as real windows. BoxesAsWindows is
        // destroyed first, which puts the scripted handler back.
        BoxesAsWindows boxes;
        if (step == QLatin1String("open dialog")) {
            answers.scriptModal(ChooseFiles(fixture.Folder(), {"b.nc"}));
            first->mnuFOpen_Click();
            QCOMPARE(fixture.Active()->Caption(), fixture.Path(QStringLiteral("b.nc")));
        } else if (step == QLatin1String("save as dialog")) {
            answers.scriptModal(ChooseFiles(fixture.Folder(), {"c.nc"}));
            first->mnuFSaveAs_Click();
            // Save As moves the first window to c.nc, so Ctrl+S below writes c.nc.
            QCOMPARE(first->FilePath, fixture.Path(QStringLiteral("c.nc")));
        } else if (step == QLatin1String("save all dialog")) {
            fixture.main->mnuNew_Click();
            Type(*fixture.Active(), QStringLiteral("M30"));
            answers.scriptModal(ChooseFiles(fixture.Folder(), {"new.nc"}));
            fixture.Active()->mnuFSaveAll_Click();
            // The untitled window takes the name new.nc through Save All's dialog.
            QCOMPARE(fixture.Active()->FilePath, fixture.Path(QStringLiteral("new.nc")));
        } else if (step == QLatin1String("insert file dialog")) {
            answers.scriptModal(ChooseFiles(fixture.Folder(), {"b.nc"}));
            first->mnuInsertFile_Click();
            QCOMPARE(first->Text1()->GetLine(0), QStringLiteral("M30"));
        } else if (step == QLatin1String("message box")) {
            // With nothing selected, Copy raises one box, which is shown as a real window and
            // closed with OK.
            first->mnuECopy_Click();   // nothing selected
            QCOMPARE(boxes.prompts, QStringList{"No text selected to copy."});
        } else if (step == QLatin1String("working window")) {
            first->mnuSpaceInsert_Click();
            QCOMPARE(first->Text1()->GetLine(0), QStringLiteral("G00 X1. Y2."));
        } else {
            // The tip dialog is first waited on until it is active, then closed through its button
            // named cmdOK.
            answers.scriptModal([](QDialog& dialog) {
                (void)QTest::qWaitForWindowActive(&dialog, 2000);
                dialog.findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
            });
            fixture.main->mnuShowTip_Click();
            QCOMPARE(answers.modals().size(), 1);
        }
        // This holds only when unscriptedCount() is zero, that is, when every modal dialog the
        // step met was one it had scripted.
        QCOMPARE(answers.modals().size() - answers.unscriptedCount(), answers.modals().size());

        // The active window is read here, because the step may have opened b.nc or named a new
        // window.
        frmNotePad* active = fixture.Active();
        QTRY_COMPARE(QApplication::activeWindow(), fixture.main.get());
        QTRY_VERIFY(active->Text1()->isAncestorOf(QApplication::focusWidget()));
        // Ctrl+S writes the document.
        Type(*active, QStringLiteral("(SAVED)"));
        // The document must have a name, or Ctrl+S would open the save dialog instead of writing
        // the file.
        QVERIFY(!active->IsUntitled());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(FileBytes(active->FilePath).startsWith("(SAVED)"));
        // SlotOf gives the window's slot, which indexes DocumentState directly.
        QVERIFY(!DocumentState[static_cast<size_t>(SlotOf(*active))].Modified);
        // Ctrl+O asks for files.
        const qsizetype before = answers.modals().size();
        // Ctrl+O's dialog is cancelled, and its title shows it was the open dialog. The keyboard
        // then goes back to the text.
        answers.scriptModal(CancelDialog());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(answers.modals().size(), before + 1);
        QCOMPARE(answers.modals().last().windowTitle, QStringLiteral("Open File(s)"));
        QTRY_VERIFY(active->Text1()->isAncestorOf(QApplication::focusWidget()));
    }

    // Once a document is open its text fills the window: files dropped on
    // it (on any pane of a split view) open as a drop on the main window
    // does, while dragged text stays with the editor.
    void filesDroppedOnADocumentOpen()
    {
        DocumentFixture fixture;
        frmNotePad* window = OpenFile(fixture, QStringLiteral("a.nc"), "A\r\n");
        for (const char* name : {"b.nc", "c.nc", "d.nc"})
            QVERIFY(WriteFileBytes(fixture.Path(QLatin1String(name)), "M30\r\n"));
        // Sends the enter, move and drop events in that order to a pane's viewport, as a drag
        // does, and reports whether all three were accepted.
        const auto drag = [](QWidget* target, const QMimeData& data) {
            QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(target, &enter);
            QDragMoveEvent move(QPoint(6, 6), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(target, &move);
            QDropEvent drop(QPointF(6, 6), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(target, &drop);
            return enter.isAccepted() && move.isAccepted() && drop.isAccepted();
        };
        // Wraps the files' URLs in new mime data. The returned pointer keeps the data alive until
        // the end of the statement that drags it.
        const auto files = [&fixture](const QStringList& names) {
            auto data = std::make_unique<QMimeData>();
            QList<QUrl> urls;
            for (const QString& name : names)
                urls.append(QUrl::fromLocalFile(fixture.Path(name)));
            data->setUrls(urls);
            return data;
        };

        platform::ScriptedAnswers answers;
        // Two files dropped on the first pane open as two documents, and the dropped-on document's
        // own text is left untouched.
        QVERIFY(drag(window->Text1()->Pane(0)->viewport(), *files({"b.nc", "c.nc"})));
        // The last dropped first, then tiled.
        QCOMPARE(Captions(), (QStringList{fixture.Path("a.nc"), fixture.Path("c.nc"),
                                          fixture.Path("b.nc")}));
        QCOMPARE(window->Text1()->Text(), QStringLiteral("A\r\n"));

        // A pane that a split added later.
        window->Text1()->SetHSplitterPos(100);
        // Moving the splitter to 100 adds a second pane, which must accept dropped files too.
        QCOMPARE(window->Text1()->PaneCount(), 2);
        QVERIFY(drag(window->Text1()->Pane(1)->viewport(), *files({"d.nc"})));
        QCOMPARE(OpenDocumentCount(), 4);
        QCOMPARE(fixture.Active()->Caption(), fixture.Path("d.nc"));
        QCOMPARE(window->Text1()->Text(), QStringLiteral("A\r\n"));

        // Text is the editor's own: no document comes of it.
        QMimeData text;
        // Plain text is not a file list. The pane accepts the enter for its own text drag, and the
        // leave event ends the drag without a drop.
        text.setText(QStringLiteral("G00"));
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window->Text1()->Pane(0)->viewport(), &enter);
        QVERIFY(enter.isAccepted());
        QDragLeaveEvent leave;
        QApplication::sendEvent(window->Text1()->Pane(0)->viewport(), &leave);
        QCOMPARE(OpenDocumentCount(), 4);
        QCOMPARE(answers.msgBoxes().size(), 0);
    }

    void sampleProgramOpensForEditing()
    {
        DocumentFixture fixture;
        // The sample comes from the source tree named by the environment variable, so the test
        // needs that variable set.
        const QString sample =
            qEnvironmentVariable("TALVEX_SOURCE_DIR") + QStringLiteral("/resources/samples/BRACKET.NC");
        const QByteArray bytes = FileBytes(sample);
        QVERIFY(bytes.startsWith("%\r\nO1001"));
        frmNotePad* window = OpenFile(fixture, QStringLiteral("BRACKET.NC"), bytes);
        QVERIFY(window != nullptr);
        QVERIFY(window->Text1()->LineCount() > 30);
        QVERIFY(!window->Text1()->ReadOnly());
        window->Text1()->ReplaceText(QStringLiteral("S5000"), {10, 4, 10, 9});
        window->mnuFSave_Click();
        QVERIFY(FileBytes(fixture.Path(QStringLiteral("BRACKET.NC"))).contains("N60 S5000 M03\r\n"));
    }

};

// Registers the class with the test registry. The moc include supplies the meta-object code for a
// Q_OBJECT class declared in a .cpp file.
REGISTER_TEST(TestNotePad);
#include "tst_frmNotePad.moc"
