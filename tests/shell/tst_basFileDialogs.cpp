// Opening, saving and inserting NC files: the dialogs, the document each
// file gets, and what a failure leaves behind.

#include "FileTestHelpers.h"
#include "ShellFixture.h"
#include "shell/SaveMessages.h"
#include "support/OutsideFlock.h"
#include "support/TestRegistry.h"
#include "support/WaitLook.h"

#include "platform/codemax/CodeMax.h"
#include "shell/MDIMain.h"
#include "shell/MEditor.h"
#include "shell/MRecentFiles.h"
#include "shell/basFileDialogs.h"
#include "shell/WaitMessages.h"
#include "platform/forms/ScriptedAnswers.h"
#include "platform/forms/WaitCursor.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScopeGuard>
#include <QTest>

#include <sys/stat.h>

namespace {

// The title that every failed open and failed save expects its message box to carry.
const QString ProgramErrorTitle = QStringLiteral("Talvex Editor Program Error.");

// The documents' frames in slot order.
QList<QMdiSubWindow*> Frames()
{
    // Walks slots 1 to DocumentSlotCount and skips empty ones, so a list index matches slot minus
    // one only while no slot is empty. Each window's parent is taken as its MDI frame.
    QList<QMdiSubWindow*> frames;
    for (int slot = 1; slot <= DocumentSlotCount(); ++slot)
        if (DocumentForm* window = DocumentWindow(slot))
            frames.append(qobject_cast<QMdiSubWindow*>(window->parentWidget()));
    return frames;
}

// A document window that notes whether the wait pointer showed as it came up.
class WaitRecordingDocument : public FakeDocument {
public:
    // Records after the base activation has run, so each entry tells whether the wait pointer was
    // still on when the window came up.
    void Form_Activate() override
    {
        FakeDocument::Form_Activate();
        if (waitWhenShown != nullptr)
            waitWhenShown->append(platform::IsWaitCursor());
    }
    // Null unless a test sets it; once set, one bool is appended per activation.
    QList<bool>* waitWhenShown = nullptr;
};

}  // namespace

class TestFileOpenSave : public QObject {
    Q_OBJECT
private slots:
    // The texts checked are the suite's.
    void initTestCase() { SayFileTroublesInSuiteWords(); }
    // Every test makes FakeDocument windows, and cleanup clears the factory again after each test.
    void init() { CreateDocumentForm = MakeFakeDocument; }
    void cleanup() { CreateDocumentForm = nullptr; }

    // With displayPath 1 the title is the path as given; with 0 it is only what follows the last
    // slash. Untitled names and bare names are kept whole, and a dot in a folder name does not cut
    // the title.
    void fileTitle_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("displayPath");
        QTest::addColumn<QString>("title");
        QTest::newRow("untitled") << "Untitled:3" << 0 << "Untitled:3";
        QTest::newRow("full path shown") << "/nc/part.nc" << 1 << "/nc/part.nc";
        QTest::newRow("file name shown") << "/nc/part.nc" << 0 << "part.nc";
        QTest::newRow("dotted folder") << "/nc/v1.2/PART" << 0 << "PART";
        QTest::newRow("bare name keeps itself") << "part.nc" << 0 << "part.nc";
    }
    void fileTitle()
    {
        QFETCH(QString, path);
        QFETCH(int, displayPath);
        QFETCH(QString, title);
        ShellFixture fixture;
        DisplayPath = displayPath;
        QCOMPARE(GetFileTitle(path), title);
    }

    void openedFileBecomesTheActiveDocument()
    {
        ShellFixture fixture;
        const std::unique_ptr<MDIMain> main = Main({});
        const QString path = fixture.ProgramPath(QStringLiteral("part.nc"));
        QVERIFY(WriteFileBytes(path, "G00 X1.\r\nM30\r\n"));
        QVERIFY(OpenFileInWindow(path, false));

        DocumentForm* window = main->ActiveForm();
        QVERIFY(window != nullptr);
        // The first document gets Tag "1" and DocumentPaths[0], while DocumentState is read at
        // index 1: the path table counts from zero and the state table by slot.
        QCOMPARE(window->Tag, QStringLiteral("1"));
        QCOMPARE(window->Caption(), path);
        QCOMPARE(window->FilePath, path);
        QCOMPARE(DocumentPaths[0], path);
        QCOMPARE(OpenDocumentCount(), 1);
        QVERIFY(!DocumentState[1].Modified);
        QVERIFY(!window->Text1()->ReadOnly());
        // Two CRLF-ended lines count as three, the empty line after the last break included.
        QCOMPARE(main->lblTotalLines->text(), QStringLiteral("Total Lines: 3"));
    }

    // The caption shows the file name only, but the document still reads
    // and writes the file it came from.
    void fileNameCaptionStillSavesToTheRealFile()
    {
        ShellFixture fixture;
        const std::unique_ptr<MDIMain> main = Main({});
        DisplayPath = 0;
        QDir(fixture.ProgramFolder()).mkpath(QStringLiteral("Jobs"));
        const QString path = fixture.ProgramPath(QStringLiteral("Jobs/Part.nc"));
        QVERIFY(WriteFileBytes(path, "OLD\r\n"));
        QVERIFY(OpenFileInWindow(path, false));
        DocumentForm* window = main->ActiveForm();
        QCOMPARE(window->Caption(), QStringLiteral("Part.nc"));
        // With DisplayPath 0, the path table holds the name as shown until a save is made.
        QCOMPARE(DocumentPaths[0], QStringLiteral("Part.nc"));

        window->Text1()->SetText(QStringLiteral("NEW\r\n"));
        // The save is given window->FilePath, the full path, not the caption.
        QVERIFY(SaveDocument(*window, window->FilePath));
        QCOMPARE(FileBytes(path), QByteArray("NEW\r\n"));
        // The caption and the path table show the path as named, and the
        // next save goes to that file, not to one named in capitals.
        QCOMPARE(window->Caption(), path);
        QCOMPARE(DocumentPaths[0], path);
        window->Text1()->SetText(QStringLiteral("NEWER\r\n"));
        QVERIFY(SaveDocument(*window, window->FilePath));
        QCOMPARE(FileBytes(path), QByteArray("NEWER\r\n"));
        // The upper-case path must not exist: both saves wrote only to the path as named.
        QVERIFY(!QFileInfo::exists(path.toUpper()));
    }

    // A drop, "/f" and the recent files open through here alone: the wait
    // pointer shows while the file is read and never stays behind.
    void openShowsTheWaitPointerWhileItReads()
    {
        ShellFixture fixture;
        const std::unique_ptr<MDIMain> main = Main({});
        QList<bool> waitWhenShown;
        // Replaces the factory for this test only; cleanup clears it afterwards. The lambda holds
        // waitWhenShown by reference.
        CreateDocumentForm = [&waitWhenShown] {
            auto window = std::make_unique<WaitRecordingDocument>();
            window->waitWhenShown = &waitWhenShown;
            return std::unique_ptr<DocumentForm>(std::move(window));
        };
        const QString path = fixture.ProgramPath(QStringLiteral("part.nc"));
        QVERIFY(WriteFileBytes(path, "M30\r\n"));
        // The pointer starts off, so the true recorded at activation can only come from the open
        // itself.
        platform::SetWaitCursor(false);
        QVERIFY(OpenFileInWindow(path, false));
        QCOMPARE(waitWhenShown, QList<bool>{true});
        QVERIFY(!platform::IsWaitCursor());

        // A failure: its message comes with the normal pointer, whatever the
        // caller had set, and the pointer stays normal.
        QList<bool> waitAtMessage;
        platform::ScriptedAnswers answers;
        // Answers OK to every box and records the pointer state at that moment. The previous
        // handler is put back after the loop.
        const platform::MsgBoxHandler previous =
            platform::SetMsgBoxHandler([&waitAtMessage](const QString&, int, const QString&) {
                waitAtMessage.append(platform::IsWaitCursor());
                return platform::vbOK;
            });
        // Runs with the pointer both unset and set by the caller, so the failure must leave it
        // normal either way.
        for (const bool callerWait : {false, true}) {
            platform::SetWaitCursor(callerWait);
            QVERIFY(!OpenFileInWindow(fixture.ProgramPath(QStringLiteral("gone.nc")), false));
            QVERIFY(!platform::IsWaitCursor());
        }
        platform::SetMsgBoxHandler(previous);
        QCOMPARE(waitAtMessage, (QList<bool>{false, false}));
    }

    void failedOpenLeavesNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing file") << "gone.nc";
        // A folder named like a program must fail the same way a missing file does.
        QTest::newRow("a folder") << "folder.nc";
    }
    void failedOpenLeavesNothing()
    {
        QFETCH(QString, name);
        ShellFixture fixture;
        const std::unique_ptr<MDIMain> main = Main({});
        QDir(fixture.ProgramFolder()).mkdir(QStringLiteral("folder.nc"));
        // One untitled document is open first, so the checks show that the failure adds no window,
        // leaves DocumentPaths[1] empty and keeps the untitled window active.
        NewDocument();
        platform::ScriptedAnswers answers;
        QVERIFY(!OpenFileInWindow(fixture.ProgramPath(name), false));
        QCOMPARE(answers.msgBoxes().size(), 1);
        QCOMPARE(answers.msgBoxes()[0].title, ProgramErrorTitle);
        // 0x70 keeps only the icon bits of the style, so the buttons do not affect the vbCritical
        // check.
        QCOMPARE(answers.msgBoxes()[0].style & 0x70, platform::vbCritical);
        QVERIFY(answers.msgBoxes()[0].prompt.contains(name));
        QCOMPARE(OpenDocumentCount(), 1);
        QCOMPARE(main->mdiArea->subWindowList().size(), 1);
        QCOMPARE(DocumentPaths[1], QString());
        QCOMPARE(main->ActiveForm()->Caption(), QStringLiteral("Untitled:1"));
    }

    void thirtyFirstDocumentIsRefused()
    {
        ShellFixture fixture;
        const std::unique_ptr<MDIMain> main = Main({});
        // Fills every slot; the count check shows that MaxDocuments is 30.
        for (int i = 0; i < MaxDocuments; ++i)
            NewDocument();
        QCOMPARE(OpenDocumentCount(), 30);
        const QString path = fixture.ProgramPath(QStringLiteral("part.nc"));
        QVERIFY(WriteFileBytes(path, "M30\r\n"));

        platform::ScriptedAnswers answers;
        // Both an open and a new document past the limit are refused with a message naming 30.
        // Neither adds a window, and the last slot keeps Untitled:30.
        QVERIFY(!OpenFileInWindow(path, false));
        NewDocument();
        QCOMPARE(answers.msgBoxes().size(), 2);
        for (const auto& box : answers.msgBoxes()) {
            QCOMPARE(box.title, ProgramErrorTitle);
            QVERIFY(box.prompt.contains(QStringLiteral("30")));
        }
        QCOMPARE(OpenDocumentCount(), 30);
        QCOMPARE(main->mdiArea->subWindowList().size(), 30);
        QCOMPARE(DocumentPaths[29], QStringLiteral("Untitled:30"));
    }

    void openDialogOpensEachChosenFileTiled()
    {
        ShellFixture fixture;
        const std::unique_ptr<MDIMain> main = Main({});
        const QString folder = fixture.ProgramFolder();
        for (const char* name : {"a.nc", "b.nc", "c.nc"})
            QVERIFY(WriteFileBytes(fixture.ProgramPath(QLatin1String(name)), "M30\r\n"));

        platform::ScriptedAnswers answers;
        // Chosen in the order c, a, b; the captions follow that order, not the alphabet.
        answers.scriptModal(ChooseFiles(folder, {"c.nc", "a.nc", "b.nc"}));
        OpenFiles();
        QCOMPARE(answers.modals().size(), 1);
        QCOMPARE(answers.modals()[0].windowTitle, QStringLiteral("Open File(s)"));
        QCOMPARE(answers.msgBoxes().size(), 0);
        const QString c = fixture.ProgramPath("c.nc"), a = fixture.ProgramPath("a.nc"),
                      b = fixture.ProgramPath("b.nc");
        QCOMPARE(Captions(), (QStringList{c, a, b}));
        // The last one opened is the newest recent file.
        QCOMPARE((QStringList{RecentFile(1), RecentFile(2), RecentFile(3)}), (QStringList{b, a, c}));
        QVERIFY(!DialogCancelled);

        // Tiled side by side: full height, one column each, in slot order.
        const QList<QMdiSubWindow*> frames = Frames();
        const QRect area = main->mdiArea->viewport()->rect();
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(frames[i]->geometry().top(), 0);
            QCOMPARE(frames[i]->geometry().height(), area.height());
            // Each left edge is width*i/3 in integer division: for a viewport 900 wide, the edges
            // are 0, 300 and 600.
            QCOMPARE(frames[i]->geometry().left(), area.width() * i / 3);
        }
    }

    // NC programs are often named without an extension: the name typed is
    // the file opened, in the Open dialog and in any open mode.
    void typedNameOpensAsItStands()
    {
        ShellFixture fixture;
        const std::unique_ptr<MDIMain> main = Main({});
        const QString folder = fixture.ProgramFolder();
        DefaultDir = folder;
        const QString program = fixture.ProgramPath(QStringLiteral("O1000"));
        QVERIFY(WriteFileBytes(program, "%\r\nO1000\r\nM30\r\n%\r\n"));

        platform::ScriptedAnswers answers;
        answers.scriptModal(ChooseFiles(folder, {"O1000"}));
        OpenFiles();
        QCOMPARE(Captions(), QStringList{program});
        QCOMPARE(answers.msgBoxes().size(), 0);

        // Both mode 1 and OpenFileDialogCreate return the name with no extension added, even
        // though the filter and default extension say txt.
        for (const int mode : {1, OpenFileDialogCreate}) {
            answers.scriptModal(ChooseFiles(folder, {"O1000"}));
            QCOMPARE(ShowFileDialog(main.get(), QStringLiteral("Open"), QStringLiteral("Text Files (*.txt)|*.txt"), 1,
                                    QString(), folder, QStringLiteral("txt"), mode),
                     program);
        }
        // Saving still adds it.
        answers.scriptModal(ChooseFiles(folder, {"O2000"}));
        // SaveFileDialog adds the default extension txt to a name typed without one.
        QCOMPARE(ShowFileDialog(main.get(), QStringLiteral("Save As"), QStringLiteral("Text Files (*.txt)|*.txt"), 1,
                                QString(), folder, QStringLiteral("txt"), SaveFileDialog),
                 fixture.ProgramPath(QStringLiteral("O2000.txt")));
    }

    void openDialogGoesOnPastAFileThatFails()
    {
        ShellFixture fixture;
        const std::unique_ptr<MDIMain> main = Main({});
        for (const char* name : {"a.nc", "pipe.nc", "b.nc"})
            QVERIFY(WriteFileBytes(fixture.ProgramPath(QLatin1String(name)), "M30\r\n"));
        platform::ScriptedAnswers answers;
        // Runs inside the dialog: once the files are chosen, pipe.nc is replaced by a FIFO, so the
        // open fails only when the file is read, after the dialog has accepted it.
        answers.scriptModal([&fixture](QDialog& dialog) {
            ChooseFiles(fixture.ProgramFolder(), {"a.nc", "pipe.nc", "b.nc"})(dialog);
            // Chosen, then made a file no one can read before it is opened.
            QVERIFY(QFile::remove(fixture.ProgramPath("pipe.nc")));
            QCOMPARE(::mkfifo(QFile::encodeName(fixture.ProgramPath("pipe.nc")).constData(), 0644), 0);
        });
        OpenFiles();
        // One message for the failing file; the other two still open, in the order chosen.
        QCOMPARE(answers.msgBoxes().size(), 1);
        QVERIFY(answers.msgBoxes()[0].prompt.contains(QStringLiteral("pipe.nc")));
        QCOMPARE(Captions(), (QStringList{fixture.ProgramPath("a.nc"),
                                          fixture.ProgramPath("b.nc")}));
    }

    void cancelledOpenIsForgottenByTheMainWindow()
    {
        ShellFixture fixture;
        const std::unique_ptr<MDIMain> main = Main({});
        platform::ScriptedAnswers answers;
        answers.scriptModal(CancelDialog());
        OpenFiles();
        // OpenFiles sets DialogCancelled on a cancel. The flag is reset here so the next check
        // sees only what mnuOpen_Click leaves.
        QVERIFY(DialogCancelled);
        DialogCancelled = false;

        answers.scriptModal(CancelDialog());
        main->mnuOpen_Click();
        // After a cancel through the menu the flag is clear, and with no document open the
        // toolbar's Save stays disabled.
        QVERIFY(!DialogCancelled);
        QCOMPARE(OpenDocumentCount(), 0);
        QVERIFY(!main->ToolbarButton(*main->cToolbar1, QStringLiteral("Save"))->isEnabled());
    }

    void saveAsDialog()
    {
        ShellFixture fixture;
        const std::unique_ptr<MDIMain> main = Main({});
        NewDocument();
        NewDocument();
        DocumentForm* second = main->ActiveForm();
        const QString folder = fixture.ProgramFolder();
        DefaultDir = folder;

        // Untitled:2 proposes Editor2.cnc; a name without an extension gets
        // the chosen filter's.
        platform::ScriptedAnswers answers;
        QString proposal;
        answers.scriptModal([&](QDialog& dialog) {
            // Captures the name the dialog proposes before the script types "part" with filter 1.
            proposal = dynamic_cast<QFileDialog&>(dialog).selectedFiles().value(0);
            ChooseFiles(folder, {"part"}, 1)(dialog);
        });
        QString path;
        // Returns false when a name was chosen. The cancel below returns true, leaves path empty
        // and sets DialogCancelled.
        QVERIFY(!GetSaveAsFileName(path, second));
        QCOMPARE(QFileInfo(proposal).fileName(), QStringLiteral("Editor2.cnc"));
        QCOMPARE(answers.modals()[0].windowTitle, QStringLiteral("Save As"));
        QCOMPARE(path, QDir(folder).filePath(QStringLiteral("part.txt")));

        // Filter 2 adds no extension: "prog" is taken as typed.
        answers.scriptModal(ChooseFiles(folder, {"prog"}, 2));
        QVERIFY(!GetSaveAsFileName(path, second));
        QCOMPARE(path, QDir(folder).filePath(QStringLiteral("prog")));
        QVERIFY(!DialogCancelled);

        answers.scriptModal(CancelDialog());
        QVERIFY(GetSaveAsFileName(path, second));
        QCOMPARE(path, QString());
        QVERIFY(DialogCancelled);
    }

    // "part" with "Text Files" chosen writes part.txt: the dialog only saw
    // "part", so the existing part.txt must still be asked about.
    void saveAsAsksBeforeReplacingTheFileWithTheAddedExtension()
    {
        ShellFixture fixture;
        const std::unique_ptr<MDIMain> main = Main({});
        NewDocument();
        const QString folder = fixture.ProgramFolder();
        DefaultDir = folder;
        const QString existing = QDir(folder).filePath(QStringLiteral("part.txt"));
        QVERIFY(WriteFileBytes(existing, "OLD\r\n"));

        // No: the dialog comes again with the name as typed; a name that is
        // free is then taken without a question.
        platform::ScriptedAnswers answers;
        // The queue runs in order: the first dialog types "part", the question is answered No, and
        // the second dialog records what it shows before "other" is typed.
        answers.scriptModal(ChooseFiles(folder, {"part"}, 1));
        answers.answerMsgBox(platform::vbNo);
        QString again;
        answers.scriptModal([&](QDialog& dialog) {
            auto& files = dynamic_cast<QFileDialog&>(dialog);
            // Joins the file name and the filter with '|', so the check can see that the dialog
            // came back showing "part" under Text Files, not "part.txt".
            again = QFileInfo(files.selectedFiles().value(0)).fileName() + u'|' + files.selectedNameFilter();
            ChooseFiles(folder, {"other"}, 1)(dialog);
        });
        QString path;
        QVERIFY(!GetSaveAsFileName(path, main->ActiveForm()));
        QCOMPARE(answers.msgBoxes().size(), 1);
        QCOMPARE(answers.msgBoxes()[0].prompt, QStringLiteral("part.txt already exists.\nDo you want to replace it?"));
        QCOMPARE(answers.msgBoxes()[0].style, platform::vbYesNo | platform::vbExclamation);
        QCOMPARE(answers.msgBoxes()[0].title, QStringLiteral("Save As"));
        QVERIFY(again.startsWith(QStringLiteral("part|Text Files")));
        QCOMPARE(path, QDir(folder).filePath(QStringLiteral("other.txt")));
        // Two dialogs but only one question, because other.txt did not exist.
        QCOMPARE(answers.modals().size(), 2);

        // Yes replaces it.
        answers.scriptModal(ChooseFiles(folder, {"part"}, 1));
        answers.answerMsgBox(platform::vbYes);
        QVERIFY(!GetSaveAsFileName(path, main->ActiveForm()));
        QCOMPARE(path, existing);
        QCOMPARE(answers.msgBoxes().size(), 2);

        // No, then Cancel: nothing chosen.
        answers.scriptModal(ChooseFiles(folder, {"part"}, 1));
        answers.answerMsgBox(platform::vbNo);
        answers.scriptModal(CancelDialog());
        QVERIFY(GetSaveAsFileName(path, main->ActiveForm()));
        QCOMPARE(path, QString());
        QVERIFY(DialogCancelled);
        // Every scripted answer was used and none was asked for beyond them. The existing file is
        // untouched, since only a name is chosen here.
        QCOMPARE(answers.pendingCount(), 0);
        QCOMPARE(answers.unscriptedCount(), 0);
        QCOMPARE(FileBytes(existing), QByteArray("OLD\r\n"));

        // The existing name typed whole is asked about once, by the same
        // question (the file dialog never asks on its own).
        answers.clear();
        answers.scriptModal(ChooseFiles(folder, {"part.txt"}, 1));
        answers.answerMsgBox(platform::vbYes);
        QVERIFY(!GetSaveAsFileName(path, main->ActiveForm()));
        QCOMPARE(path, existing);
        QCOMPARE(answers.msgBoxes().size(), 1);
        QCOMPARE(answers.msgBoxes()[0].prompt, QStringLiteral("part.txt already exists.\nDo you want to replace it?"));
        QCOMPARE(answers.modals().size(), 1);
    }

    void saveAsTakesTheNewNameAndTitle()
    {
        ShellFixture fixture;
        const std::unique_ptr<MDIMain> main = Main({});
        // With DisplayPath 0 the caption shows Part.nc, while DocumentPaths and FilePath hold the
        // full path.
        DisplayPath = 0;
        NewDocument();
        DocumentForm* window = main->ActiveForm();
        window->Text1()->SetText(QStringLiteral("G01 X5.\r\n"));
        const QString path = fixture.ProgramPath(QStringLiteral("Part.nc"));
        QVERIFY(SaveDocumentAs(*window, path));
        QCOMPARE(FileBytes(path), QByteArray("G01 X5.\r\n"));
        QCOMPARE(window->Caption(), QStringLiteral("Part.nc"));
        QCOMPARE(DocumentPaths[0], path);
        QCOMPARE(window->FilePath, path);
        QVERIFY(!window->IsUntitled());
    }

    void failedSaveChangesNothing()
    {
        ShellFixture fixture;
        const std::unique_ptr<MDIMain> main = Main({});
        const QString path = fixture.ProgramPath(QStringLiteral("part.nc"));
        QVERIFY(WriteFileBytes(path, "OLD\r\n"));
        QVERIFY(OpenFileInWindow(path, false));
        DocumentForm* window = main->ActiveForm();
        // A 100000-character text, which both saves below try to write under FullDisk.
        window->Text1()->SetText(QString(100000, QLatin1Char('X')));

        platform::ScriptedAnswers answers;
        bool saved = true;
        {
            // FullDisk lasts only for the two saves. Each failure shows its own box, so two are
            // expected.
            FullDisk full;
            saved = SaveDocumentAs(*window, fixture.ProgramPath(QStringLiteral("other.nc")));
            // The second save runs only when the first failed, so saved ends false only when both
            // failed.
            saved = saved || SaveDocument(*window, path);
        }
        QVERIFY(!saved);
        QCOMPARE(answers.msgBoxes().size(), 2);
        QCOMPARE(answers.msgBoxes()[0].title, ProgramErrorTitle);
        // Neither file changed, and the document keeps its old path and stays modified.
        QCOMPARE(FileBytes(path), QByteArray("OLD\r\n"));
        QVERIFY(!QFileInfo::exists(fixture.ProgramPath(QStringLiteral("other.nc"))));
        QCOMPARE(window->Caption(), path);
        QCOMPARE(window->FilePath, path);
        QCOMPARE(DocumentPaths[0], path);
        QVERIFY(window->Text1()->Modified());
    }

    // A save of a file that a program outside the suite holds locked waits
    // in the open: the wait window names the file and the holder, the main
    // window keeps painting, and the user either gives up (nothing is
    // written, as Pelmar then says) or sees the save go on once the holder
    // lets go.
    void saveWaitingForTheFileKeepsPainting_data()
    {
        QTest::addColumn<bool>("giveUp");
        QTest::newRow("the user gives up") << true;
        QTest::newRow("the holder lets go") << false;
    }
    void saveWaitingForTheFileKeepsPainting()
    {
        QFETCH(bool, giveUp);
        ShellFixture fixture;
        const std::unique_ptr<MDIMain> main = Main({});
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
        const QString path = fixture.ProgramPath(QStringLiteral("part.nc"));
        QVERIFY(WriteFileBytes(path, "OLD\r\n"));
        QVERIFY(OpenFileInWindow(path, false));
        DocumentForm* window = main->ActiveForm();
        window->Text1()->SetText(QStringLiteral("NEW\r\n"));
        // Sends waits to this program's wait window. The scope guard resets the handler when the
        // test ends, even after a failed check.
        ShowWaitsOfProgram(ProgramName);
        const auto noWindow = qScopeGuard([] { platform::SetWaitHandler({}); });
        // The lock is taken from outside the suite before the save starts, so the save has to
        // wait.
        OutsideFlock holder(path);
        QVERIFY(holder.Held());

        platform::ScriptedAnswers answers;
        WaitLook look;
        // The callback runs while the wait window shows. It clicks Give Up when that is wanted and
        // the button exists; otherwise it releases the lock so the save goes on.
        look.During(*main, [&](platform::WaitWindow& wait) {
            if (giveUp && wait.cmdGiveUp != nullptr)
                WaitLook::ClickAsUser(wait.cmdGiveUp);
            else
                holder.Release();
        });
        const bool saved = SaveDocument(*window, path);

        QVERIFY2(look.painted, "the main window did not repaint while the save waited");
        QVERIFY2(look.text.startsWith(QStringLiteral("Another program holds a lock on %1.").arg(path)), qPrintable(look.text));
        QVERIFY(look.hadGiveUp);
        QCOMPARE(saved, !giveUp);
        QCOMPARE(FileBytes(path), giveUp ? QByteArray("OLD\r\n") : QByteArray("NEW\r\n"));
        // The document stays modified only when the user gave up.
        QCOMPARE(window->Text1()->Modified(), giveUp);
        if (giveUp) {
            QCOMPARE(answers.msgBoxes().size(), 1);
            QCOMPARE(answers.msgBoxes()[0].prompt,
                     QStringLiteral("%1 was not saved, as you chose: nothing was written to it.").arg(path));
            // A chosen give-up is reported with the information icon, not the critical one.
            QCOMPARE(answers.msgBoxes()[0].style & 0x70, int(platform::vbInformation));
        } else {
            QCOMPARE(answers.msgBoxes().size(), 0);
        }
    }

    void insertFileDialog()
    {
        ShellFixture fixture;
        const std::unique_ptr<MDIMain> main = Main({});
        const QString path = fixture.ProgramPath(QStringLiteral("piece.NC"));
        QVERIFY(WriteFileBytes(path, "G00\r\n"));
        platform::ScriptedAnswers answers;
        QString filter;
        answers.scriptModal([&](QDialog& dialog) {
            // Records the filter selected as the dialog opens, which must be All Files.
            filter = dynamic_cast<QFileDialog&>(dialog).selectedNameFilter();
            ChooseFiles(fixture.ProgramFolder(), {"piece.NC"})(dialog);
        });
        QCOMPARE(InsertFileDialog(), path);
        QCOMPARE(answers.modals()[0].windowTitle, QStringLiteral("File Insert Open"));
        QVERIFY(filter.startsWith(QStringLiteral("All Files")));
        answers.scriptModal(CancelDialog());
        // A cancel returns an empty string and shows no message.
        QCOMPARE(InsertFileDialog(), QString());
        QCOMPARE(answers.msgBoxes().size(), 0);
    }
};

REGISTER_TEST(TestFileOpenSave);
#include "tst_basFileDialogs.moc"
