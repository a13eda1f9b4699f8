// The Plugins menu: listing the plug-in folder (registering what is not yet
// registered) and starting a plug-in.
#include "HostFixture.h"

#include "customise/PluginMenu.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Regsvr.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/ScriptedAnswers.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QTimer>
#include <QWidget>
#include "platform/com/LibraryFileCheck.h"
#include "support/LibraryCuts.h"
#include "support/OutsideFlock.h"
#include "support/TestRegistry.h"
#include "support/WaitLook.h"
#include "platform/com/RegistrationLock.h"
#include "platform/registry/Registry.h"
#include "shell/WaitMessages.h"

#include <QDir>
#include <QScopeGuard>

namespace {

// A window with an empty Plugins menu, as a document window has it.
struct PluginWindow {
    // Owns the menu below as its Qt parent. It is declared first so that it is built before the
    // menu takes it as parent, and so that its destruction deletes the menu.
    QWidget window;
    // Starts empty and, by Qt's default, enabled. nothingToList disables it beforehand to check
    // that a scan with nothing to list leaves it disabled.
    QMenu* mnuPlugins = new QMenu(QStringLiteral("&Plugins"), &window);

    // Hands the window and its menu to ScanPlugins, which fills the menu. The returned PluginMenu
    // lets tests read FilePlugin and mnupluginoptions and call mnupluginoptions_Click.
    PluginMenu& Scan() { return ScanPlugins(window, *mnuPlugins); }
    // Item texts in menu order. The order follows the file names, not the captions: "Feed rate..."
    // comes first because it belongs to Avanco.so.
    QStringList Captions() const
    {
        QStringList captions;
        for (const QAction* item : mnuPlugins->actions())
            captions << item->text();
        return captions;
    }
    // Each item's data as text. These are the ProgIDs the items start, such as "Avanco.Main", so
    // tests compare which classes were listed, not just their captions.
    QStringList Tags() const
    {
        QStringList tags;
        for (const QAction* item : mnuPlugins->actions())
            tags << item->data().toString();
        return tags;
    }
};

// Builds the RegistrationLog entry expected for one run of the tool with "/s" and libraryPath,
// each argument bracketed so that a path with blanks still shows as one entry.
QString Registration(const QString& libraryPath)
{
    return QStringLiteral("[/s][%1]").arg(libraryPath);
}

// Masks the message-box style so that only the bits compared with platform::vbExclamation or
// platform::vbCritical remain, and other style bits do not affect those comparisons.
int Icon(int style)
{
    return style & 0x70;
}

}  // namespace

// Each slot runs on a fresh ProgramFixture made by init. The listing tests scan PluginWindow menus
// and inspect the registration log and any captured messages. The starting tests call StartPlugin
// or menu items against documents opened through MainWindowFixture.
class TestPluginMenu : public QObject {
    Q_OBJECT
private:
    // Recreated for every test by init and dropped by cleanup. pathsReachTheToolWhole replaces it
    // with one whose folder name has blanks, a semicolon and quotes.
    std::unique_ptr<ProgramFixture> program_;

    // Reads what a test plug-in stored under its base name and key. The result is an invalid
    // QVariant when nothing was stored, which menuItemStartsItsPlugin relies on to show that Alpha
    // never ran.
    static QVariant Fixture(const QString& base, const char* key) { return ProgramFixture::FixtureValue(base, key); }
    // Sets a value the test plug-in with that base name acts on, such as idError, startError,
    // starts, version, return, hostCall or hostArgs.
    static void SetFixture(const QString& base, const char* key, const QVariant& value)
    {
        ProgramFixture::SetFixture(base, key, value);
    }
    // Adds the plug-in and registers it at once in a tool run with a 30000 ms limit, so starting
    // tests can call StartPlugin without scanning a menu first.
    void RegisterTestPlugin(const QString& file)
    {
        QVERIFY(program_->AddTestPlugin(file));
        QCOMPARE(platform::RegisterLibrary(program_->Library(file), 30000).exitCode, platform::RegsvrSuccess);
    }

private slots:
    // A new program folder for every test, so registrations and plug-in files never carry over
    // between tests.
    void init()
    {
        program_ = std::make_unique<ProgramFixture>();
        QVERIFY(program_->IsValid());
    }
    void cleanup() { program_.reset(); }

    // ---------------------------------------------------------------- listing

    // Not registered at first: each library is registered once, then listed
    // in file-name order; a later window finds them registered.
    void listsTheShippedPlugins()
    {
        // Added out of order on purpose. The listing sorts by file name without regard to case:
        // Sfm.so comes before STATS.so, though a byte order would put 'T' before 'f'.
        for (const char* file : {"STATS.so", "Tornel.so", "Sfm.so", "Avanco.so"})
            QVERIFY(program_->AddShippedPlugin(QLatin1String(file)));
        // From here on, each run of the registration tool is recorded and can be read back through
        // RegistrationLog.
        QVERIFY(program_->LogRegistrations());
        // Captures message boxes instead of showing them; msgBoxes() returns what would have been
        // said.
        platform::ScriptedAnswers answers;

        PluginWindow first;
        PluginMenu& menu = first.Scan();
        QCOMPARE(first.Captions(), (QStringList{"Feed rate inches per minute (IPM)", "Surface feet per minute (SFM)",
                                                "Program Statistics", "Revolutions per minute (RPM)"}));
        QCOMPARE(first.Tags(), (QStringList{"Avanco.Main", "Sfm.Main", "STATS.Main", "Tornel.Main"}));
        QCOMPARE(menu.FilePlugin, (QStringList{"Avanco.so", "Sfm.so", "STATS.so", "Tornel.so"}));
        // One option per listed item, matching the four captions and the four FilePlugin entries.
        QCOMPARE(menu.mnupluginoptions.size(), 4);
        QVERIFY(first.mnuPlugins->isEnabled());
        // Each library went through the tool exactly once, in the same file-name order as the
        // listing.
        QCOMPARE(program_->RegistrationLog(),
                 (QStringList{Registration(program_->Library("Avanco.so")), Registration(program_->Library("Sfm.so")),
                              Registration(program_->Library("STATS.so")), Registration(program_->Library("Tornel.so"))}));
        QCOMPARE(answers.msgBoxes().size(), 0);

        // A second window scans the same folder. The log stays at four entries, so libraries whose
        // classes are already registered are not run through the tool again.
        PluginWindow second;
        second.Scan();
        QCOMPARE(second.Tags(), first.Tags());
        QCOMPARE(program_->RegistrationLog().size(), 4);
    }

    // A listing that must register waits for another process's
    // registration: the wait is shown in the suite's words, with nothing to
    // give up, and the window keeps painting; once the other lets go, the
    // listing registers what is still missing and lists it.
    void listingWaitsForAnotherRegistrationOnScreen()
    {
        QVERIFY(program_->AddTestPlugin("Alpha.so"));
        QVERIFY(program_->LogRegistrations());
        platform::ScriptedAnswers answers;
        // Makes waits show the wait window in the program's own words, which the look checks below
        // compare against.
        ShowWaitsOfProgram(QStringLiteral("Pelmar"));
        // Clears the wait handler when the test ends, so later tests do not get a wait window.
        const auto noWindow = qScopeGuard([] { platform::SetWaitHandler({}); });
        // The registry folder must exist before the lock file inside it can be taken.
        QVERIFY(QDir().mkpath(platform::RegistryFolder()));
        // Holds the registration lock the way another process would, so the scan below has to
        // wait.
        OutsideFlock other(platform::RegistrationLockFile());
        QVERIFY(other.Held());

        // Shown and exposed so that WaitLook can tell whether it repaints during the wait.
        PluginWindow window;
        window.window.resize(300, 200);
        window.window.setAutoFillBackground(true);
        window.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window.window));
        WaitLook look;
        // Runs once the wait window is up. Releasing the lock here is what lets the scan go on;
        // without it, the scan would wait for the whole time the message names.
        look.During(window.window, [&](platform::WaitWindow&) { other.Release(); });
        // Blocks in the wait until the callback above releases the lock, then registers and lists.
        window.Scan();

        QVERIFY2(look.painted, "the window did not repaint while the listing waited");
        QVERIFY2(look.text.startsWith(QStringLiteral("Another program is registering its classes.")), qPrintable(look.text));
        QVERIFY2(look.text.contains(QStringLiteral("of at most 60 seconds")), qPrintable(look.text));
        QVERIFY(!look.hadGiveUp);
        QCOMPARE(window.Tags(), QStringList{QStringLiteral("Alpha.Main")});
        // Alpha is registered only once, after the other holder let go, and not while it still
        // held the lock.
        QCOMPARE(program_->RegistrationLog(), QStringList{Registration(program_->Library("Alpha.so"))});
        QCOMPARE(answers.msgBoxes().size(), 0);
    }

    void progIdIsTheNameUpToTheFirstDot()
    {
        // Four files give three classes. "my.tools.so" names class "my.Main", the same class as
        // "MY.so" once case is ignored. "MY.so" sorts first ("my." ties, then 's' < 't'), so its
        // class wins.
        for (const char* file : {"b.so", "A.so", "my.tools.so", "MY.so"})
            QVERIFY(program_->AddTestPlugin(QLatin1String(file)));
        QVERIFY(program_->LogRegistrations());
        platform::ScriptedAnswers answers;
        PluginWindow window;
        window.Scan();
        // "MY.so" comes first and gives the class of "my.tools.so" as well.
        QCOMPARE(window.Tags(), (QStringList{"A.Main", "b.Main", "MY.Main"}));
        QCOMPARE(window.Captions(), (QStringList{"A plug-in", "b plug-in", "MY plug-in"}));
        // Three runs of the tool, not four: the library whose class was already listed is not
        // registered.
        QCOMPARE(program_->RegistrationLog().size(), 3);
        QCOMPARE(answers.msgBoxes().size(), 0);

        // With "MY.so" gone, the class comes from "my.tools.so", so both tag and caption change to
        // the lower-case base.
        QVERIFY(QFile::remove(program_->Library("MY.so")));
        PluginWindow next;
        next.Scan();
        QCOMPARE(next.Tags(), (QStringList{"A.Main", "b.Main", "my.Main"}));
        QCOMPARE(next.Captions(), (QStringList{"A plug-in", "b plug-in", "my plug-in"}));
        QCOMPARE(answers.msgBoxes().size(), 0);
    }

    // When "MY.so" fails, "my.tools.so" (the same class) is not tried again
    // and reported a second time under its own path.
    void failedProgIdIsReportedOnce()
    {
        // Both spellings are made to fail. Only the first in order, "MY.so", is tried, so one
        // message names its path.
        for (const char* file : {"A.so", "my.tools.so", "MY.so"})
            QVERIFY(program_->AddTestPlugin(QLatin1String(file)));
        SetFixture("MY", "idError", 438);
        SetFixture("my", "idError", 438);
        platform::ScriptedAnswers answers;
        PluginWindow window;
        window.Scan();
        QCOMPARE(window.Tags(), (QStringList{"A.Main"}));
        QCOMPARE(answers.msgBoxes().size(), 1);
        QCOMPARE(answers.msgBoxes()[0].prompt,
                 QStringLiteral("438 - Raised by the fixture\n\n") + program_->Library("MY.so"));
    }

    void nothingToList_data()
    {
        // The three rows are: no folder, an empty folder, and a folder holding only a text file, a
        // library with another extension, and a folder named like a library.
        QTest::addColumn<bool>("makeFolder");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("no Plugins folder") << false << QStringList{};
        QTest::newRow("empty folder") << true << QStringList{};
        QTest::newRow("no libraries") << true << QStringList{"readme.txt", "STATS.dll", "sub.so/"};
    }
    void nothingToList()
    {
        QFETCH(bool, makeFolder);
        QFETCH(QStringList, files);
        if (makeFolder)
            QVERIFY(QDir().mkpath(program_->Plugins()));
        for (const QString& file : files) {
            // A trailing slash marks a folder to create instead of a file.
            if (file.endsWith(u'/')) {
                QVERIFY(QDir().mkpath(program_->Library(file)));
            } else {
                // Created empty; only the name matters here.
                QFile f(program_->Library(file));
                QVERIFY(f.open(QIODevice::WriteOnly));
            }
        }
        QVERIFY(program_->LogRegistrations());
        platform::ScriptedAnswers answers;
        PluginWindow window;
        // Disabled beforehand so the check below shows the scan leaves it disabled when nothing is
        // listed.
        window.mnuPlugins->setEnabled(false);
        window.Scan();
        QVERIFY(window.mnuPlugins->actions().isEmpty());
        QVERIFY(!window.mnuPlugins->isEnabled());
        QCOMPARE(answers.msgBoxes().size(), 0);
        // The tool never ran, since nothing in the folder counts as a library.
        QVERIFY(program_->RegistrationLog().isEmpty());
    }

    // Each failing library is reported once, with which library it is, and
    // the libraries after it are still listed.
    void brokenLibrariesAreReportedAndTheListingGoesOn()
    {
        QVERIFY(program_->AddTestPlugin("Alpha.so"));
        // Junk.so fails in the tool itself, Noid.so when its PluginId is called, and Stray.so
        // registers no class Main. zulu.so sorts last, after all of them.
        QVERIFY(program_->AddJunk("Junk.so"));     // the tool cannot load it
        QVERIFY(program_->AddTestPlugin("Noid.so"));   // its PluginId fails
        QVERIFY(program_->AddTestPlugin("Stray.so"));  // registers no class Main
        QVERIFY(program_->AddTestPlugin("zulu.so"));
        SetFixture("Noid", "idError", 438);
        QVERIFY(program_->LogRegistrations());
        platform::ScriptedAnswers answers;

        PluginWindow window;
        window.Scan();
        // Only the two good libraries are listed, Alpha.so before the failures and zulu.so after
        // them.
        QCOMPARE(window.Tags(), (QStringList{"Alpha.Main", "zulu.Main"}));
        // All five went through the tool, including the three that then failed.
        QCOMPARE(program_->RegistrationLog().size(), 5);

        const auto& boxes = answers.msgBoxes();
        // A tool failure gives an exclamation box titled "ERROR" with the command line. A class
        // failure gives a critical box with no title, holding the error number and text, then a
        // blank line and the library path.
        QCOMPARE(boxes.size(), 3);
        QCOMPARE(boxes[0].prompt, QStringLiteral("Error Registering: regsvr /s ") + program_->Library("Junk.so"));
        QCOMPARE(boxes[0].title, QStringLiteral("ERROR"));
        QCOMPARE(Icon(boxes[0].style), platform::vbExclamation);
        QCOMPARE(boxes[1].prompt, QStringLiteral("438 - Raised by the fixture\n\n") + program_->Library("Noid.so"));
        QCOMPARE(Icon(boxes[1].style), platform::vbCritical);
        QCOMPARE(boxes[1].title, QString());
        QCOMPARE(boxes[2].prompt, QStringLiteral("429 - ActiveX component can't create object\n\n")
                                      + program_->Library("Stray.so"));
        QCOMPARE(Icon(boxes[2].style), platform::vbCritical);
    }

    // The registration tool, run as the host runs it, refuses a shipped
    // plug-in broken off anywhere with its cannot-load code; it does not crash.
    void registrationToolRefusesACutPlugin_data()
    {
        // One row for each place the library file is cut off.
        AddLibraryCutRows();
    }
    void registrationToolRefusesACutPlugin()
    {
        QFETCH(LibraryCut, cut);
        // The plug-in folder has to exist before the cut copy is written into it.
        QVERIFY(QDir().mkpath(program_->Plugins()));
        const QString library = program_->Library("STATS.so");
        // Writes a copy of the built STATS.so, cut off as the row says, into the plug-in folder.
        QVERIFY(WriteCutLibrary(QStringLiteral(TALVEX_BIN "/Plugins/STATS.so"), library, cut));
        // A separate tool process with a 30000 ms limit. finished is false and error set when the
        // tool does not complete.
        const platform::ProgramResult run = platform::RegisterLibrary(library, 30000);
        QVERIFY2(run.finished, qPrintable(run.error));
        QVERIFY(!run.crashed);
        QCOMPARE(run.exitCode, platform::RegsvrFailLoad);
        // A refused library leaves no class behind.
        QVERIFY(!platform::LookupClass(QStringLiteral("STATS.Main")));
    }

    // The check of library files lets every library of the build through.
    void librariesOfTheBuildAreWhole()
    {
        // The host fixture library plus every .so in the build's bin and plug-in folders.
        QStringList libraries{QStringLiteral(HOST_FIXTURE)};
        for (const QString& folder : {QStringLiteral(TALVEX_BIN), QStringLiteral(TALVEX_BIN "/Plugins")})
            for (const QFileInfo& file : QDir(folder).entryInfoList({QStringLiteral("*.so")}, QDir::Files))
                libraries << file.filePath();
        // Guards against a check that passes only because no libraries were found.
        QVERIFY(libraries.size() > 5);
        // An empty fault text means the file is accepted. On failure, the message names the
        // library and repeats the fault.
        for (const QString& library : std::as_const(libraries))
            QVERIFY2(platform::LibraryFileFault(library).isEmpty(),
                     qPrintable(library + u' ' + platform::LibraryFileFault(library)));
    }

    // A ProgID registered to a library outside the plug-in folder is not
    // loaded from there: the folder's own library is registered and listed.
    void onlyThePluginFolderIsLoaded()
    {
        // Alpha.so is first registered from a folder outside the plug-in folder, so its class
        // points there.
        const QString elsewhere = program_->Outside(QStringLiteral("elsewhere"));
        QVERIFY(program_->AddTestPlugin("Alpha.so", elsewhere));
        QCOMPARE(platform::RegisterLibrary(elsewhere + QStringLiteral("/Alpha.so"), 30000).exitCode,
                 platform::RegsvrSuccess);
        // A second Alpha.so is then placed in the plug-in folder itself.
        QVERIFY(program_->AddTestPlugin("Alpha.so"));
        QVERIFY(program_->LogRegistrations());
        platform::ScriptedAnswers answers;

        PluginWindow window;
        window.Scan();
        QCOMPARE(window.Tags(), QStringList{"Alpha.Main"});
        // The scan still runs the tool on the folder's own library rather than trusting the
        // existing registration.
        QCOMPARE(program_->RegistrationLog(), QStringList{Registration(program_->Library("Alpha.so"))});
        // A lower-case lookup finds the class, so lookups ignore case, and the class now points at
        // the canonical path of the folder's library.
        QCOMPARE(platform::LookupClass("alpha.main")->libraryPath,
                 QFileInfo(program_->Library("Alpha.so")).canonicalFilePath());
        QCOMPARE(answers.msgBoxes().size(), 0);
    }

    void registrationToolFailure_data()
    {
        QTest::addColumn<bool>("toolMissing");
        QTest::newRow("tool fails") << false;
        QTest::newRow("tool missing") << true;
    }
    void registrationToolFailure()
    {
        QFETCH(bool, toolMissing);
        QVERIFY(program_->AddTestPlugin("Alpha.so"));
        QVERIFY(program_->AddTestPlugin("Beta.so"));
        // Without the tool file, each registration fails to start. In the other row the tool is
        // present but made to fail.
        if (toolMissing)
            QVERIFY(QFile::remove(program_->ProgramPath("regsvr")));
        else
            QVERIFY(program_->LogRegistrations(5));
        platform::ScriptedAnswers answers;

        PluginWindow window;
        window.Scan();
        // Nothing is listed in either row, since no library got registered.
        QVERIFY(window.Tags().isEmpty());
        // One message per library, and the second library was tried too.
        QCOMPARE(answers.msgBoxes().size(), 2);
        QCOMPARE(answers.msgBoxes()[1].prompt,
                 QStringLiteral("Error Registering: regsvr /s ") + program_->Library("Beta.so"));
    }

    // Blanks and other characters of a path reach the tool as one argument.
    void pathsReachTheToolWhole()
    {
        program_.reset();
        // A folder name with a blank, a semicolon and quotes, to show the path is not split or
        // interpreted on the way to the tool.
        program_ = std::make_unique<ProgramFixture>(QStringLiteral("program folder; 'x'"));
        QVERIFY(program_->IsValid());
        QVERIFY(program_->AddTestPlugin("Odd name;1.so"));
        QVERIFY(program_->LogRegistrations());
        platform::ScriptedAnswers answers;
        PluginWindow window;
        window.Scan();
        QCOMPARE(program_->RegistrationLog(), QStringList{Registration(program_->Library("Odd name;1.so"))});
        // The ProgID keeps the blank and the semicolon, since it is just the file name up to the
        // first dot.
        QCOMPARE(window.Tags(), QStringList{"Odd name;1.Main"});
        QCOMPARE(answers.msgBoxes().size(), 0);
    }

    void namesAndPaths_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("progId");
        QTest::addColumn<QString>("withSeparator");
        // PluginProgId keeps everything before the first dot and appends ".Main": "my.tools.so"
        // gives "my.Main", and "/" with no dot gives "/.Main". EnsureTrailingBackslash appends '/'
        // unless the text already ends in one.
        QTest::newRow("plain") << "STATS.so" << "STATS.Main" << "STATS.so/";
        QTest::newRow("two dots") << "my.tools.so" << "my.Main" << "my.tools.so/";
        QTest::newRow("root") << "/" << "/.Main" << "/";
        QTest::newRow("folder") << "/opt/pelmar/Plugins" << "/opt/pelmar/Plugins.Main" << "/opt/pelmar/Plugins/";
        QTest::newRow("folder with separator") << "/opt/x/" << "/opt/x/.Main" << "/opt/x/";
    }
    void namesAndPaths()
    {
        QFETCH(QString, input);
        QFETCH(QString, progId);
        QFETCH(QString, withSeparator);
        QCOMPARE(PluginProgId(input), progId);
        QCOMPARE(EnsureTrailingBackslash(input), withSeparator);
    }

    // ---------------------------------------------------------------- starting

    void versionDecidesTheHostObject_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("hostClass");
        // Only the exact text "1.1.0" gets a host object of class cEditorPlugin. A trailing blank,
        // "1.1" or "1.0.0" gets none, and hostClass stays empty.
        QTest::newRow("1.1.0") << "1.1.0" << "cEditorPlugin";
        QTest::newRow("with a blank") << "1.1.0 " << "";
        QTest::newRow("1.1") << "1.1" << "";
        QTest::newRow("1.0.0") << "1.0.0" << "";
    }
    void versionDecidesTheHostObject()
    {
        QFETCH(QString, version);
        QFETCH(QString, hostClass);
        RegisterTestPlugin("Alpha.so");
        SetFixture("Alpha", "version", version);
        MainWindowFixture main;
        main.OpenDocument(QStringLiteral("N10"));
        platform::ScriptedAnswers answers;
        StartPlugin(QStringLiteral("Alpha.Main"));
        QCOMPARE(Fixture("Alpha", "calls").toInt(), 1);
        QCOMPARE(Fixture("Alpha", "hostClass").toString(), hostClass);
        QCOMPARE(answers.msgBoxes().size(), 0);
        // When a host object was handed over, the plug-in is released while the host object is
        // still alive, and the host object goes after it.
        if (!hostClass.isEmpty()) {
            // The plug-in goes first, then the host object.
            QVERIFY(Fixture("Alpha", "hostAliveAtRelease").toBool());
            QVERIFY(Fixture("Alpha", "hostGone").toBool());
        }
        // The plug-in is released in every row, with or without a host object.
        QVERIFY(Fixture("Alpha", "released").toBool());
    }

    void startRunsAgainWhileItAnswersOne_data()
    {
        QTest::addColumn<QVariantList>("answers");
        QTest::addColumn<int>("calls");
        // Start is called again only while the answer reads as 1: the number 1, " 1 " and "1.0"
        // repeat. "2", empty text, "abc" and true end the run after one call.
        QTest::newRow("1, 1, 1, 0") << QVariantList{"1", "1", "1", "0"} << 4;
        QTest::newRow("number 1") << QVariantList{1, 0} << 2;
        QTest::newRow("1 with blanks") << QVariantList{" 1 ", "0"} << 2;
        QTest::newRow("1.0") << QVariantList{"1.0", "0"} << 2;
        QTest::newRow("0") << QVariantList{"0"} << 1;
        QTest::newRow("empty") << QVariantList{""} << 1;
        QTest::newRow("not a number") << QVariantList{"abc"} << 1;
        QTest::newRow("2") << QVariantList{"2"} << 1;
        QTest::newRow("true") << QVariantList{true} << 1;
    }
    void startRunsAgainWhileItAnswersOne()
    {
        QFETCH(QVariantList, answers);
        QFETCH(int, calls);
        RegisterTestPlugin("Alpha.so");
        SetFixture("Alpha", "starts", answers);
        MainWindowFixture main;
        main.OpenDocument(QStringLiteral("N10"));
        platform::ScriptedAnswers boxes;
        StartPlugin(QStringLiteral("Alpha.Main"));
        QCOMPARE(Fixture("Alpha", "calls").toInt(), calls);
        // The program's events ran before every further call.
        QCOMPARE(Fixture("Alpha", "eventsBetween").toInt(), calls - 1);
        QCOMPARE(boxes.msgBoxes().size(), 0);
    }

    void strReturnGoesToTheCaretOfTheActiveDocument_data()
    {
        QTest::addColumn<QString>("strReturn");
        QTest::addColumn<QString>("expected");
        QTest::newRow("G01") << "G01 " << "N10 G01 X1";
        QTest::newRow("empty") << "" << "N10 X1";
    }
    void strReturnGoesToTheCaretOfTheActiveDocument()
    {
        QFETCH(QString, strReturn);
        QFETCH(QString, expected);
        RegisterTestPlugin("Alpha.so");
        SetFixture("Alpha", "return", strReturn);
        MainWindowFixture main;
        platform::CodeMax& behind = main.OpenDocument(QStringLiteral("N10 X1"));
        platform::CodeMax& active = main.OpenDocument(QStringLiteral("N10 X1"));
        // An empty selection that puts the caret after "N10 ", so "G01 " lands there and gives
        // "N10 G01 X1". An empty strReturn inserts nothing.
        active.SetSel({0, 4, 0, 4}, true);
        platform::ScriptedAnswers answers;
        StartPlugin(QStringLiteral("Alpha.Main"));
        QCOMPARE(active.Text(), expected);
        // Only the active document receives the text; the one behind it is untouched.
        QCOMPARE(behind.Text(), QStringLiteral("N10 X1"));
        // The host marks nothing itself for this insertion.
        QVERIFY(!MainWindowFixture::ActiveModified());
        QCOMPARE(answers.msgBoxes().size(), 0);
    }

    // The plug-in edits through the host object it was handed.
    void pluginEditsThroughTheHostObject()
    {
        RegisterTestPlugin("Alpha.so");
        SetFixture("Alpha", "hostCall", QStringLiteral("AddText"));
        SetFixture("Alpha", "hostArgs", QVariantList{"G90 "});
        MainWindowFixture main;
        platform::CodeMax& text = main.OpenDocument(QStringLiteral("X1"));
        platform::ScriptedAnswers answers;
        StartPlugin(QStringLiteral("Alpha.Main"));
        // The host's AddText puts "G90 " before "X1" and, unlike strReturn, marks the document
        // modified.
        QCOMPARE(text.Text(), QStringLiteral("G90 X1"));
        QVERIFY(MainWindowFixture::ActiveModified());
        QCOMPARE(answers.msgBoxes().size(), 0);
    }

    void failuresEndTheStart_data()
    {
        QTest::addColumn<QString>("progId");
        QTest::addColumn<int>("startError");
        QTest::addColumn<bool>("document");
        QTest::addColumn<QString>("message");
        // The three rows are: PluginStart raises 5; the ProgID has no registered class; and no
        // document is open to take strReturn "G01". Each ends with one exclamation box.
        QTest::newRow("PluginStart fails") << "Alpha.Main" << 5 << true << "5 - Raised by the fixture";
        QTest::newRow("not registered") << "Nothing.Main" << 0 << true
                                        << "429 - ActiveX component can't create object";
        QTest::newRow("no document for strReturn") << "Alpha.Main" << 0 << false
                                                   << "91 - Object variable or With block variable not set";
    }
    void failuresEndTheStart()
    {
        QFETCH(QString, progId);
        QFETCH(int, startError);
        QFETCH(bool, document);
        QFETCH(QString, message);
        RegisterTestPlugin("Alpha.so");
        SetFixture("Alpha", "startError", startError);
        SetFixture("Alpha", "return", QStringLiteral("G01"));
        MainWindowFixture main;
        platform::CodeMax* text = document ? &main.OpenDocument(QStringLiteral("N10")) : nullptr;
        platform::ScriptedAnswers answers;
        StartPlugin(progId);
        QCOMPARE(answers.msgBoxes().size(), 1);
        QCOMPARE(answers.msgBoxes()[0].prompt, message);
        QCOMPARE(Icon(answers.msgBoxes()[0].style), platform::vbExclamation);
        // A failed start leaves the document text as it was.
        if (text)
            QCOMPARE(text->Text(), QStringLiteral("N10"));
        // A failed start leaves the next one free to run.
        SetFixture("Alpha", "startError", 0);
        // calls is reset so the count below shows a single new start, proving the failure left no
        // start marked as running.
        SetFixture("Alpha", "calls", 0);
        StartPlugin(QStringLiteral("Alpha.Main"));
        QCOMPARE(Fixture("Alpha", "calls").toInt(), 1);
    }

    // A click on a plug-in item while a start runs (the start lets events
    // run) starts nothing.
    void aSecondStartWhileOneRunsIsIgnored()
    {
        RegisterTestPlugin("Alpha.so");
        // Two answers make the start call the plug-in twice, with events processed between the
        // calls, which is when the timer below fires.
        SetFixture("Alpha", "starts", QVariantList{"1", "0"});
        MainWindowFixture main;
        main.OpenDocument(QStringLiteral("N10"));
        platform::ScriptedAnswers answers;
        bool clicked = false;
        // Fires during that event processing, acting like a click while the first start is still
        // running.
        QTimer::singleShot(0, [&] {
            clicked = true;
            StartPlugin(QStringLiteral("Alpha.Main"));
        });
        StartPlugin(QStringLiteral("Alpha.Main"));
        QVERIFY(clicked);
        // Two calls come from the outer start alone; had the nested start run, there would be
        // three or more.
        QCOMPARE(Fixture("Alpha", "calls").toInt(), 2);
    }

    void menuItemStartsItsPlugin()
    {
        // Not registered beforehand, so the scan below registers both.
        QVERIFY(program_->AddTestPlugin("Alpha.so"));
        QVERIFY(program_->AddTestPlugin("Beta.so"));
        MainWindowFixture main;
        main.OpenDocument(QStringLiteral("N10"));
        platform::ScriptedAnswers answers;
        PluginWindow window;
        PluginMenu& menu = window.Scan();
        // Item 1 is Beta, since the items follow file-name order.
        window.mnuPlugins->actions().at(1)->trigger();
        QCOMPARE(Fixture("Beta", "calls").toInt(), 1);
        QVERIFY(!Fixture("Alpha", "calls").isValid());
        menu.mnupluginoptions_Click(0);
        QCOMPARE(Fixture("Alpha", "calls").toInt(), 1);
        // Index 2 is past the two items; it starts nothing and raises no message.
        menu.mnupluginoptions_Click(2);   // no such item: nothing
        QCOMPARE(answers.msgBoxes().size(), 0);
    }
};

REGISTER_TEST(TestPluginMenu);

#include "tst_PluginMenu.moc"
