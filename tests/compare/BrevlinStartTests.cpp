// Brevlin's start: the editor it needs (by window title, or through the
// editor's single-instance channel where windows cannot be listed) and the
// folder its dialogs start in.

#include "compare/MCompare.h"
#include "compare/frmCompare.h"
#include "platform/desktop/CloseRequest.h"
#include "platform/desktop/ForeignWindows.h"
#include "platform/desktop/SingleInstance.h"
#include "platform/forms/ProgramFolder.h"
#include "platform/forms/ScriptedAnswers.h"
#include "platform/registry/Registry.h"
#include "shell/MEditor.h"
#include "shell/MIni.h"
#include "support/TakenSocketFolders.h"
#include "support/TestRegistry.h"

#include <QAction>
#include <QMenu>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>

using namespace platform;

namespace {

// A desktop with the windows a test lays out.
class FakeWindows : public ForeignWindows {
public:
    // When false, TopLevelWindows returns an empty list, standing for a desktop without a window
    // list, so Form_Load has to reach the editor through its single-instance channel instead.
    bool listable = true;
    QList<ForeignWindow> windows;
    // The id of each Activate call, in call order, so a test can check which window was brought to
    // the front and that no other one was.
    QList<quint64> activated;

    bool CanList() const override { return listable; }
    QList<ForeignWindow> TopLevelWindows() const override { return listable ? windows : QList<ForeignWindow>(); }
    void Activate(quint64 id) override { activated.append(id); }
    // Adopting is never offered, so Adopt is never expected to be called and returns nothing.
    bool CanAdopt() const override { return false; }
    QWidget* Adopt(quint64) override { return nullptr; }
    // Looks only at the laid-out windows by id.
    bool Exists(quint64 id) const override
    {
        return std::any_of(windows.begin(), windows.end(), [id](const ForeignWindow& w) { return w.id == id; });
    }
};

// Installs a fake as the process-wide ForeignWindows for one scope, keeping what SetForeignWindows
// returned so the destructor can put it back and later tests see the real desktop again.
class WindowsInPlace {
public:
    explicit WindowsInPlace(FakeWindows& fake) : previous_(SetForeignWindows(&fake)) {}
    ~WindowsInPlace() { SetForeignWindows(previous_); }

private:
    ForeignWindows* previous_;
};

// The exact prompt Form_Load must show when no editor is found, CR LF included, compared whole.
const QString NoEditor = QStringLiteral("Talvex Grafel must be operational\r\nbefore using the Talvex Compare!");

}  // namespace

class BrevlinStartTests : public QObject {
    Q_OBJECT
private slots:
    // Each row runs TitleMatches with one of the three methods; the "no title" row shows that an
    // empty title does not match, even with an empty text under TitleContains.
    void titles_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("method");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<bool>("matches");
        QTest::newRow("contains, any case") << "talvex editor - [A.NC]" << "Talvex Editor" << TitleContains << false << true;
        QTest::newRow("anywhere in the title") << "[A.NC] - TALVEX EDITOR V5.1" << "Talvex Editor" << TitleContains << false << true;
        QTest::newRow("one word only") << "Talvex" << "Talvex Editor" << TitleContains << false << false;
        QTest::newRow("no title") << "" << "" << TitleContains << false << false;
        QTest::newRow("starts with") << "Talvex Editor" << "Talvex Editor" << TitleStartsWith << true << true;
        QTest::newRow("does not start with") << "xTalvex Editor" << "Talvex Editor" << TitleStartsWith << true << false;
        QTest::newRow("case counts") << "talvex editor" << "Talvex Editor" << TitleStartsWith << true << false;
        QTest::newRow("equals") << "Talvex Editor" << "Talvex Editor" << TitleEquals << true << true;
        QTest::newRow("longer is not equal") << "Talvex Editor2" << "Talvex Editor" << TitleEquals << true << false;
    }
    void titles()
    {
        QFETCH(QString, title);
        QFETCH(QString, text);
        // The method column is int, so the title-method enum values in the rows are stored and
        // fetched as plain ints.
        QFETCH(int, method);
        QFETCH(bool, caseSensitive);
        QFETCH(bool, matches);
        QCOMPARE(TitleMatches(title, text, method, caseSensitive), matches);
    }

    // Only a title containing the editor's name, in any case, counts: single words of it, or the
    // compare's own title, do not.
    void startsOnlyBesideTheEditor_data()
    {
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<bool>("starts");
        QTest::newRow("no windows") << QStringList() << false;
        QTest::newRow("others only") << QStringList{"Talvex", "Editor", "Talvex Compare"} << false;
        QTest::newRow("the editor") << QStringList{"Terminal", "TALVEX EDITOR V5.1 - [PART.NC]"} << true;
    }
    void startsOnlyBesideTheEditor()
    {
        QFETCH(QStringList, titles);
        QFETCH(bool, starts);
        FakeWindows fake;
        for (const QString& title : titles)
            fake.windows.append({quint64(fake.windows.size() + 10), title, 1234, false});
        // Declared before the form, so the fake is in place during Form_Load and is only taken out
        // after the form is destroyed, since locals go in reverse order.
        WindowsInPlace place(fake);
        ScriptedAnswers answers;
        frmCompare window;
        // Form_Load's result tells whether Brevlin starts; on false the only trace is the message
        // box that answers recorded.
        QCOMPARE(window.Form_Load(), starts);
        if (starts) {
            QCOMPARE(answers.msgBoxes().size(), 0);
            // The editor's window is restored and brought to the front.
            QCOMPARE(fake.activated, QList<quint64>{11});
            // Nothing to compare yet.
            for (const char* key : {"Compare", "Save", "Bookmark", "NextBookmark", "PrevBookmark",
                                    "ClearBookmarks", "FileTop", "FileBottom", "Stop"})
                QVERIFY2(!window.Button(QString::fromLatin1(key))->isEnabled(), key);
            QVERIFY(window.Button(QStringLiteral("Open"))->isEnabled());
            QVERIFY(window.Button(QStringLiteral("Exit"))->isEnabled());
            QVERIFY(!window.mnuEdit->menuAction()->isEnabled());
            QVERIFY(!window.mnuBookmarks->menuAction()->isEnabled());
            QVERIFY(!window.mnuSearch->menuAction()->isEnabled());
            QVERIFY(!window.mnuSaveAs->isEnabled() && !window.mnuCompareFiles->isEnabled());
            QVERIFY(window.mnuOpen->isEnabled() && window.mnuExit->isEnabled());
        } else {
            QCOMPARE(answers.msgBoxes().size(), 1);
            QCOMPARE(answers.msgBoxes()[0].prompt, NoEditor);
            QCOMPARE(answers.msgBoxes()[0].style, vbInformation);
            QCOMPARE(answers.msgBoxes()[0].title, QStringLiteral("Error"));
        }
    }

    void findsTheEditorThroughItsChannel()
    {
        QTemporaryDir program;
        const QByteArray previous = qgetenv("TALVEX_PROGRAM_DIR");
        // Points the program folder at an empty temporary directory, so the channel checked is
        // this folder's alone and no running editor elsewhere can answer.
        qputenv("TALVEX_PROGRAM_DIR", program.path().toLocal8Bit());
        FakeWindows fake;
        fake.listable = false;
        WindowsInPlace place(fake);
        {
            ScriptedAnswers answers;
            frmCompare window;
            // Nobody holds the channel yet, so the start fails with the usual message.
            QVERIFY(!window.Form_Load());
            QCOMPARE(answers.msgBoxes().size(), 1);
        }
        {
            // The editor of this program folder runs: it hears from us (and comes to the front).
            SingleInstance editor(ProgramName, program.path());
            // The claim must succeed before the form is made, or Form_Load would find no editor.
            QVERIFY(editor.claim());
            QSignalSpy heard(&editor, &SingleInstance::messageReceived);
            ScriptedAnswers answers;
            frmCompare window;
            QVERIFY(window.Form_Load());
            QCOMPARE(answers.msgBoxes().size(), 0);
            // The message arrives through the event loop, so QTRY_COMPARE keeps processing events
            // until it is heard or the wait runs out.
            QTRY_COMPARE(heard.size(), 1);
        }
        qputenv("TALVEX_PROGRAM_DIR", previous);
    }

    // The offscreen platform calls itself X11 but holds no X connection: no
    // window can be listed there, and Brevlin asks the editor's channel as
    // on any desktop without a window list (no stand-in windows here).
    void platformWithoutAnXConnection()
    {
        QTemporaryDir program;
        const QByteArray previous = qgetenv("TALVEX_PROGRAM_DIR");
        qputenv("TALVEX_PROGRAM_DIR", program.path().toLocal8Bit());
        // No fake is installed here, so these checks are on the real desktop backend of the
        // offscreen platform.
        QVERIFY(!Windows().CanList());
        QVERIFY(Windows().TopLevelWindows().isEmpty());
        QVERIFY(!Windows().CanAdopt());
        QVERIFY(!Windows().Exists(1));
        // Even this process's own window cannot be found: 0 means none.
        QCOMPARE(FindProcessWindow(QCoreApplication::applicationPid()), quint64(0));
        {
            ScriptedAnswers answers;
            frmCompare window;
            QVERIFY(!window.Form_Load());
            QCOMPARE(answers.msgBoxes().size(), 1);
            QCOMPARE(answers.msgBoxes()[0].prompt, NoEditor);
        }
        {
            SingleInstance editor(ProgramName, program.path());
            QVERIFY(editor.claim());
            ScriptedAnswers answers;
            frmCompare window;
            QVERIFY(window.Form_Load());
            QCOMPARE(answers.msgBoxes().size(), 0);
        }
        qputenv("TALVEX_PROGRAM_DIR", previous);
    }

    void defaultFolder_data()
    {
        QTest::addColumn<QString>("current");  // the editor's own key's DefaultDir ("" none)
        QTest::addColumn<QString>("older");    // the older key's
        QTest::addColumn<QString>("expected"); // "PROGRAM": the program folder
        QTest::newRow("the editor's own") << "/work/nc" << "/old/nc" << "/work/nc";
        QTest::newRow("the older key") << "" << "/old/nc" << "/old/nc";
        QTest::newRow("neither") << "" << "" << "PROGRAM";
    }
    void defaultFolder()
    {
        QFETCH(QString, current);
        QFETCH(QString, older);
        QFETCH(QString, expected);
        QTemporaryDir registry;
        // Registry calls go to files in a temporary folder for this test; the folder is reset
        // after GetDefaultDir, before the temporary directory goes away.
        SetRegistryFolder(registry.path());
        const auto write = [](const QString& key, const QString& value) {
            HKEY handle = 0;
            QCOMPARE(RegCreateKeyEx(HKEY_CURRENT_USER, key, &handle), ERROR_SUCCESS);
            QCOMPARE(RegSetValueEx(handle, QStringLiteral("DefaultDir"), REG_SZ, RegStringData(value)), ERROR_SUCCESS);
            RegCloseKey(handle);
        };
        // An empty column means the key is not written at all, so the rows test a missing value,
        // not an empty one.
        if (!current.isEmpty())
            write(EditorOptionsKey, current);
        if (!older.isEmpty())
            write(QStringLiteral("Software\\Corvane Software Development Inc.\\KroEditorV3"), older);
        // Sets the global CompareDefaultDir, looking at the editor's own key first, then the older
        // one, then the program folder: a row with "/work/nc" and "/old/nc" gets "/work/nc".
        GetDefaultDir(HKEY_CURRENT_USER);
        SetRegistryFolder(QString());
        // "PROGRAM" is replaced here because the program folder is only known at run time.
        QCOMPARE(CompareDefaultDir, expected == u"PROGRAM" ? ProgramFolder() : expected);
    }

    // Another user making the usual folders for close requests first left
    // Brevlin without them, silently: the editor's exit then took its
    // window and its changes. It finds a folder of the user's own, or says
    // that it cannot.
    void closeRequestsFindAFolderOrSaySo_data()
    {
        QTest::addColumn<bool>("cacheSpoilt");
        QTest::newRow("the cache folder") << false;
        QTest::newRow("no folder at all") << true;
    }
    void closeRequestsFindAFolderOrSaySo()
    {
        QFETCH(bool, cacheSpoilt);
        const TakenSocketFolders folders;
        // Taking the temporary names first means the listener cannot use them and must turn to the
        // cache folder; spoiling that leaves it no folder at all.
        QVERIFY(folders.TakeTemporaryNames());
        if (cacheSpoilt)
            folders.SpoilCacheFolder();
        ScriptedAnswers answers;
        QWidget window;
        window.show();
        // The listener is held until the end of the test, so it keeps listening while RequestClose
        // is sent; processEvents lets it start before isListening is checked.
        const auto listener = ListenForCloseRequests(window);
        QCoreApplication::processEvents();
        if (cacheSpoilt) {
            QVERIFY(!listener->isListening());
            QCOMPARE(answers.msgBoxes().size(), 1);
            const QString prompt = answers.msgBoxes()[0].prompt;
            QVERIFY2(prompt.startsWith(QStringLiteral("Talvex Compare cannot take the editor's requests to close")),
                     qPrintable(prompt));
            for (const QString& taken : folders.TemporaryNames())
                QVERIFY2(prompt.contains(taken + QLatin1Char(' ')), qPrintable(prompt));
            QCOMPARE(answers.msgBoxes()[0].style, vbExclamation);
            // Without a listener the request is answered NotListening and the window stays shown.
            QCOMPARE(RequestClose(QCoreApplication::applicationPid(), 1000), CloseAnswer::NotListening);
            QVERIFY(window.isVisible());
        } else {
            QVERIFY(listener->isListening());
            QCOMPARE(answers.msgBoxes().size(), 0);
            // The editor's request reaches it there and closes the window.
            QCOMPARE(RequestClose(QCoreApplication::applicationPid(), 1000), CloseAnswer::Closed);
            QVERIFY(!window.isVisible());
        }
    }
};

// Registers the class with the suite's runner; the moc include is needed because the Q_OBJECT
// class is defined in this .cpp file.
REGISTER_TEST(BrevlinStartTests);
#include "BrevlinStartTests.moc"
