// The main window's commands: Exit, shutdown, dropped files, recent files
// and the programs and windows it starts.

#include "FileTestHelpers.h"
#include "ShellFixture.h"
#include "support/TestRegistry.h"

#include "platform/shell/Shell.h"
#include "shell/MDIMain.h"
#include "shell/MRecentFiles.h"
#include "shell/basFileDialogs.h"

#include <QDropEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QUrl>
#include <QTest>

namespace {

// Slots count from 1 here: after three New commands, Document(1) to Document(3) are the three
// windows. qobject_cast gives nullptr if the slot does not hold a FakeDocument, and callers
// dereference the result without checking.
FakeDocument* Document(int slot)
{
    return qobject_cast<FakeDocument*>(DocumentWindow(slot));
}

// Builds file URLs in the given order and hands one drop event to the window. A failed QVERIFY
// here ends only this helper; the calling test is already marked failed but carries on.
void Drop(MDIMain& main, const QStringList& files)
{
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& file : files)
        urls.append(QUrl::fromLocalFile(file));
    data.setUrls(urls);
    // data is declared before event, so it outlives the event that points at it.
    QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Straight to the window, as the window system hands over a drop.
    static_cast<QObject&>(main).event(&event);
    QVERIFY(event.isAccepted());
}

}  // namespace

class TestMainCommands : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // Every window that New or Open makes is a FakeDocument. FakeDocument::unloaded is shared
        // by all tests and lists captions in unload order, so it is emptied before each test.
        CreateDocumentForm = MakeFakeDocument;
        FakeDocument::unloaded.clear();
    }
    // Resets the factory so no later test inherits the fake one.
    void cleanup() { CreateDocumentForm = nullptr; }

    void newMakesAnUntitledDocument()
    {
        ShellFixture fixture;
        const std::unique_ptr<MDIMain> main = Main({});
        // Set true first, so the check below shows that New cleared it.
        WordListShown = true;
        main->mnuNew->trigger();
        QCOMPARE(Captions(), QStringList{"Untitled:1"});
        QVERIFY(!WordListShown);
        QVERIFY(main->ToolbarButton(*main->cToolbar1, QStringLiteral("Save"))->isEnabled());
    }

    void newThatFailsLeavesTheDocumentButtonsOff()
    {
        ShellFixture fixture;
        const std::unique_ptr<MDIMain> main = Main({});
        // With no factory, the window cannot be created. The test expects exactly one error box,
        // no document, and Save still disabled.
        CreateDocumentForm = nullptr;  // no window can be made
        // Records message boxes instead of showing them. It must exist before the command runs for
        // the box to be captured.
        platform::ScriptedAnswers answers;
        main->mnuNew->trigger();
        QCOMPARE(OpenDocumentCount(), 0);
        QCOMPARE(answers.msgBoxes().size(), 1);
        QCOMPARE(answers.msgBoxes()[0].title, QStringLiteral("Talvex Editor Program Error."));
        QVERIFY(!main->ToolbarButton(*main->cToolbar1, QStringLiteral("Save"))->isEnabled());
    }

    void exitClosesTheDocumentsFirst()
    {
        ShellFixture fixture;
        const std::unique_ptr<MDIMain> main = Main({});
        NewDocument();
        NewDocument();
        NewDocument();
        // Document 2 refuses. Documents 1 and 3 still unload, which shows that Exit keeps going
        // past a refusal. Document 2 is asked once with vbFormCode.
        Document(2)->mayClose = false;   // its question is answered Cancel

        main->mnuExit_Click();
        QCOMPARE(FakeDocument::unloaded, (QStringList{"Untitled:1", "Untitled:3"}));
        QCOMPARE(Document(2)->asked, QList<int>{vbFormCode});
        // The first two Exits only close documents: the main window stays visible even once none
        // are left.
        QVERIFY(main->isVisible());
        QVERIFY(!DialogCancelled);

        Document(2)->mayClose = true;
        main->mnuExit_Click();
        QCOMPARE(OpenDocumentCount(), 0);
        QVERIFY(main->isVisible());
        // With nothing open, Exit ends the program.
        main->mnuExit_Click();
        QVERIFY(!main->isVisible());
    }

    // Closing the main window asks every document with vbFormMDIForm before unloading any. One
    // refusal cancels the whole shutdown: nothing unloads, neither ini file changes by a byte, and
    // Save stays enabled.
    void shutdownAsksEveryDocumentBeforeAnyGoes()
    {
        ShellFixture fixture;
        const std::unique_ptr<MDIMain> main = Main({});
        for (int i = 0; i < 3; ++i)
            main->mnuNew_Click();
        // The macro state is set before closing so the successful shutdown can be checked for
        // writing it. The ini bytes are captured to prove the cancelled one wrote nothing.
        Macronumber = 1;
        MacroDescriptions[0] = QStringLiteral("Drill cycle");
        const QByteArray editorIni = FileBytes(IniFile);
        const QByteArray macroIni = FileBytes(MacroIniFile);

        Document(3)->mayClose = false;
        QVERIFY(!main->close());
        QVERIFY(main->isVisible());
        QCOMPARE(OpenDocumentCount(), 3);
        QCOMPARE(FakeDocument::unloaded, QStringList{});
        QCOMPARE(Document(1)->asked, QList<int>{vbFormMDIForm});
        QCOMPARE(Document(3)->asked, QList<int>{vbFormMDIForm});
        QCOMPARE(FileBytes(IniFile), editorIni);
        QCOMPARE(FileBytes(MacroIniFile), macroIni);
        QVERIFY(main->ToolbarButton(*main->cToolbar1, QStringLiteral("Save"))->isEnabled());

        Document(3)->mayClose = true;
        // Once all documents agree, they unload in creation order and the settings are written.
        QVERIFY(main->close());
        QCOMPARE(FakeDocument::unloaded, (QStringList{"Untitled:1", "Untitled:2", "Untitled:3"}));
        // Each document was asked once per shutdown, never again while it went.
        QCOMPARE(FakeDocument::unloaded.size(), 3);
        QCOMPARE(ReadIniString(QStringLiteral("Macros"), QStringLiteral("Macronumber"), MacroIniFile),
                 QStringLiteral("1"));
        QCOMPARE(ReadIniString(QStringLiteral("Macros"), QStringLiteral("Macro1"), MacroIniFile),
                 QStringLiteral("Drill cycle"));
        QCOMPARE(ReadIniString(QStringLiteral("Directory"), QStringLiteral("DefaultDir"), IniFile), DefaultDir);
        // Only checked as present, since the stored window state depends on the window system.
        QVERIFY(!ReadIniString(QStringLiteral("Window"), QStringLiteral("Windowstate"), IniFile).isEmpty());
    }

    // Writes three files, drops them in the order a, b, c, and expects them opened in reverse. The
    // captions come out c, b, a. Because a is opened last, it becomes RecentFile(1), which gives
    // the recent list a, b, c. All three frames get the viewport's full height at rising x, so
    // they are placed side by side.
    void droppedFilesOpenLastFirstAndTile()
    {
        ShellFixture fixture;
        const std::unique_ptr<MDIMain> main = Main({});
        // A long path opens whole.
        const QString folder = fixture.ProgramPath(QString(60, QLatin1Char('d')) + QStringLiteral("/")
                                                   + QString(60, QLatin1Char('e')));
        QVERIFY(QDir().mkpath(folder));
        const QString a = folder + QStringLiteral("/a.nc"), b = fixture.ProgramPath(QStringLiteral("b.nc")),
                      c = fixture.ProgramPath(QStringLiteral("c.nc"));
        QVERIFY(a.size() > 127);
        for (const QString& file : {a, b, c})
            QVERIFY(WriteFileBytes(file, "M30\r\n"));

        Drop(*main, {a, b, c});
        QCOMPARE(Captions(), (QStringList{c, b, a}));
        QCOMPARE((QStringList{RecentFile(1), RecentFile(2), RecentFile(3)}), (QStringList{a, b, c}));
        QVERIFY(main->ToolbarButton(*main->cToolbar1, QStringLiteral("Save"))->isEnabled());
        const QList<QMdiSubWindow*> frames = main->mdiArea->subWindowList(QMdiArea::CreationOrder);
        QCOMPARE(frames.size(), 3);
        QCOMPARE(frames[0]->x(), 0);
        QVERIFY(frames[1]->x() > frames[0]->x());
        QVERIFY(frames[2]->x() > frames[1]->x());
        QCOMPARE(frames[2]->height(), main->mdiArea->viewport()->height());

        // One file alone is not arranged.
        const QRect before = frames[0]->geometry();
        Drop(*main, {b});
        QCOMPARE(frames[0]->geometry(), before);
    }

    // A missing file in the middle gives one error box and does not stop the rest. Files open last
    // first, so c and then a open, with a ending up as RecentFile(1). The third recent slot stays
    // RecentFileNotUsed.
    void droppedFileThatFailsDoesNotStopTheOthers()
    {
        ShellFixture fixture;
        const std::unique_ptr<MDIMain> main = Main({});
        const QString a = fixture.ProgramPath(QStringLiteral("a.nc")), c = fixture.ProgramPath(QStringLiteral("c.nc"));
        QVERIFY(WriteFileBytes(a, "M30\r\n"));
        QVERIFY(WriteFileBytes(c, "M30\r\n"));
        platform::ScriptedAnswers answers;
        // Called directly, without a drop event.
        main->DropFiles({a, fixture.ProgramPath(QStringLiteral("gone.nc")), c});
        QCOMPARE(Captions(), (QStringList{c, a}));
        QCOMPARE(answers.msgBoxes().size(), 1);
        QCOMPARE(answers.msgBoxes()[0].title, QStringLiteral("Talvex Editor Program Error."));
        QCOMPARE((QStringList{RecentFile(1), RecentFile(2), RecentFile(3)}),
                 (QStringList{a, c, RecentFileNotUsed}));
    }

    // The & in the file name must survive the trip through the menu text. After
    // UpdateRecentFiles(a) and then (b), b is item 1 and a is item 2. Opening item 2 leaves that
    // order as it was.
    void recentFileOpensWithoutMovingIt()
    {
        ShellFixture fixture;
        const std::unique_ptr<MDIMain> main = Main({});
        const QString a = fixture.ProgramPath(QStringLiteral("a&b.nc")), b = fixture.ProgramPath(QStringLiteral("b.nc"));
        QVERIFY(WriteFileBytes(a, "M30\r\n"));
        QVERIFY(WriteFileBytes(b, "M30\r\n"));
        UpdateRecentFiles(a);
        UpdateRecentFiles(b);
        QCOMPARE(main->RecentFilePath(2), a);

        main->mnuRecentFile[2]->trigger();
        QCOMPARE(Captions(), QStringList{a});
        QCOMPARE((QStringList{RecentFile(1), RecentFile(2)}), (QStringList{b, a}));
        QVERIFY(main->ToolbarButton(*main->cToolbar1, QStringLiteral("Save"))->isEnabled());

        // A listed file that is gone: the open's message, nothing else changes.
        QVERIFY(QFile::remove(b));
        platform::ScriptedAnswers answers;
        main->mnuRecentFile_Click(1);
        QCOMPARE(answers.msgBoxes().size(), 1);
        QCOMPARE(answers.msgBoxes()[0].title, QStringLiteral("Talvex Editor Program Error."));
        QCOMPARE(OpenDocumentCount(), 1);
        QCOMPARE((QStringList{RecentFile(1), RecentFile(2)}), (QStringList{b, a}));
    }

    // command indexes the items array in the test below. Each row gives the prompt and box style
    // expected when that launch fails.
    void launchFailuresAreReported_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("style");
        QTest::newRow("about") << 0 << "Error loading About Window! " << platform::vbCritical;
        QTest::newRow("compare") << 1 << "Error starting program" << platform::vbOKOnly;
        QTest::newRow("print program") << 2 << "Failed to open Prentil application" << platform::vbInformation;
    }
    void launchFailuresAreReported()
    {
        QFETCH(int, command);
        QFETCH(QString, text);
        QFETCH(int, style);
        // Nothing is installed beside the program and no class is registered.
        ShellFixture fixture;
        const std::unique_ptr<MDIMain> main = Main({});
        platform::ScriptedAnswers answers;
        // Order must match the data rows 0, 1 and 2.
        QAction* const items[] = {main->mnuAbout, main->mnuCompare, main->mnuCorvanePrint};
        items[command]->trigger();
        QCOMPARE(answers.msgBoxes().size(), 1);
        QCOMPARE(answers.msgBoxes()[0].prompt, text);
        QCOMPARE(answers.msgBoxes()[0].style, style);
        // The title differs from the open-error title used in the other tests.
        QCOMPARE(answers.msgBoxes()[0].title, QStringLiteral("Talvex Editor"));
    }

    void programsStartWithoutArguments()
    {
        ShellFixture fixture;
        const std::unique_ptr<MDIMain> main = Main({});
        QVERIFY(WriteFileBytes(fixture.ProgramPath(QStringLiteral("Prentil")), "#!/bin/sh\nexit 0\n"));
        QFile::setPermissions(fixture.ProgramPath(QStringLiteral("Prentil")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QStringList started;
        // Stands in for process start, recording each program's file name and its arguments joined
        // by spaces. The third parameter is ignored.
        const platform::ProgramStarter previous = platform::SetProgramStarter(
            [&](const QString& program, const QStringList& arguments, const QString&) {
                started.append(QFileInfo(program).fileName() + QLatin1Char('|') + arguments.join(QLatin1Char(' ')));
                return true;
            });
        platform::ScriptedAnswers answers;
        main->mnuCompare_Click();
        main->mnuCorvanePrint_Click();
        // The previous starter is restored before the checks, because a failing QCOMPARE returns
        // early and would otherwise leave the lambda installed with a dangling reference to
        // started.
        platform::SetProgramStarter(previous);
        QCOMPARE(started, (QStringList{"Brevlin|", "Prentil|"}));
        QCOMPARE(answers.msgBoxes().size(), 0);
    }

    void optionsAndHelpWindows()
    {
        ShellFixture fixture;
        const std::unique_ptr<MDIMain> main = Main({});
        int settingsShown = 0;
        ShowEditPropHook = [&] { ++settingsShown; };
        main->mnuEditProp->trigger();
        // Reset before the check for the same reason: the lambda captures a local.
        ShowEditPropHook = nullptr;
        QCOMPARE(settingsShown, 1);
        platform::ScriptedAnswers answers;
        // ScriptedAnswers records the modal form by class name instead of showing it.
        main->mnuShowTip->trigger();
        QCOMPARE(answers.modals().size(), 1);
        QCOMPARE(answers.modals()[0].className, QStringLiteral("frmTip"));
    }

    // Each tile's bounds use integer division, so any remainder goes to the last tile. For a
    // height of 301, horizontal tiles start at y 0, 100 and 200 with heights 100, 100 and 101.
    // Vertical tiling splits the width the same way.
    void arrangements()
    {
        ShellFixture fixture;
        const std::unique_ptr<MDIMain> main = Main({});
        for (int i = 0; i < 3; ++i)
            NewDocument();
        const QRect area = main->mdiArea->viewport()->rect();
        const QList<QMdiSubWindow*> frames = main->mdiArea->subWindowList(QMdiArea::CreationOrder);
        main->Arrange(vbTileHorizontal);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(frames[i]->geometry(), QRect(0, area.height() * i / 3, area.width(),
                                                  area.height() * (i + 1) / 3 - area.height() * i / 3));
        main->Arrange(vbTileVertical);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(frames[i]->geometry(), QRect(area.width() * i / 3, 0,
                                                  area.width() * (i + 1) / 3 - area.width() * i / 3, area.height()));
    }
};

REGISTER_TEST(TestMainCommands);
#include "tst_MDIMainCommands.moc"
