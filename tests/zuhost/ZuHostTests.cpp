// The container program of ZUEDIT32: its form file, its event sink, and whole
// headless runs of its scripts against the control created by ProgID.

#include "ZuBagFuzzCheck.h"
#include "shell/SaveMessages.h"
#include "zuhost/ZuHostBagFile.h"
#include "zuhost/ZuHostEventLog.h"
#include "zuhost/ZuHostScript.h"
#include "zuhost/ZuHostWindow.h"
#include "platform/forms/ScriptedAnswers.h"
#include "platform/registry/Registry.h"
#include "support/CutShortCases.h"
#include "support/ScopedEnvironment.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <random>
#include <sys/stat.h>
#include <unistd.h>

// Tests the container host in three ways: the form-file writer and reader, the event log that
// records a source's signals and writes answers into by-reference arguments, and whole runs of the
// host program started as a child process. Each test gets a fresh temporary folder in init, which
// cleanup drops. RunHost starts the program in that folder, with the program folder, a registry
// folder inside the temporary folder and the offscreen platform set in its environment. Window
// tests build the script and window in this process instead, point the registry at the same
// temporary folder and reset it afterwards.
Q_DECLARE_METATYPE(std::vector<ZuBagEntry>)

namespace {

// An object with events of the kinds the control has.
class Source : public QObject {
    Q_OBJECT
signals:
    // A pointer argument stands for a by-reference argument that the receiver may write back;
    // together the four signals cover a lone short, an int with a short, a string followed by a
    // writable string and bool, and no arguments.
    void Typed(short* key);
    void Moved(int* oldX, short* pane);
    void Named(const QString& source, QString* description, bool* cancel);
    void Plain();
};

// exitCode stays -1 for a run that crashed or was killed, because RunHost maps every abnormal exit
// to -1.
struct Run {
    int exitCode = -1;
    QString output;
    QString errors;
};

}  // namespace

class ZuHostTests : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;

    Run RunScript(const QString& script) { return RunHost({QStringLiteral("--script"), script}); }

    Run RunHost(const QStringList& arguments)
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The host finds its program files and its registry through these variables, and the
        // registry goes into this test's temporary folder.
        env.insert(QStringLiteral("TALVEX_PROGRAM_DIR"), QStringLiteral(PROGRAM_DIR));
        env.insert(QStringLiteral("TALVEX_REGISTRY_DIR"), dir_->filePath(QStringLiteral("registry")));
        // The offscreen platform lets the child create its windows without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(dir_->path());
        process.start(QStringLiteral(ZUHOST_PATH), arguments);
        // A run gets two minutes; one that hangs is killed and waited for, so that its exit status
        // is a crash and exitCode reads -1.
        if (!process.waitForFinished(120000)) {
            process.kill();
            process.waitForFinished();
        }
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
    }

    QString Script(const QString& name) const
    {
        // The scripts live in the source tree, under the source folder named in the environment.
        return qEnvironmentVariable("TALVEX_SOURCE_DIR") + QStringLiteral("/tests/zuhost/scripts/") + name;
    }

    // Writes the text as UTF-8 into the temporary folder and returns the full path, or an empty
    // string when the file cannot be opened.
    QString Write(const QString& name, const QString& text)
    {
        QFile file(dir_->filePath(name));
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        file.write(text.toUtf8());
        return file.fileName();
    }

private slots:
    // The texts checked are the suite's.
    void initTestCase() { SayFileTroublesInSuiteWords(); }
    void init()
    {
        // A new folder for every test; resetting it in cleanup removes everything the host wrote
        // there.
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
    }
    void cleanup() { dir_.reset(); }

    // What zuhost does not understand ends it with its usage, not with a window
    // that ignored what was asked.
    void wrongArgumentsGiveTheUsage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("said");
        QTest::newRow("unknown option") << QStringList{"--scirpt", "a.zus"} << "unknown argument --scirpt";
        QTest::newRow("script without a file") << QStringList{"--script"} << "no value for --script";
        // An empty value is reported the same way as a missing one.
        QTest::newRow("empty script name") << QStringList{"--script", ""} << "no value for --script";
        QTest::newRow("progid without a name") << QStringList{"--progid"} << "no value for --progid";
        // No positional words are taken: after --progid X.Y the script name is reported as an
        // unknown argument.
        QTest::newRow("stray word") << QStringList{"--progid", "X.Y", "a.zus"} << "unknown argument a.zus";
    }
    void wrongArgumentsGiveTheUsage()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, said);
        const Run run = RunHost(arguments);
        // A usage error exits with 2, writes nothing on standard output, and puts the message
        // directly before the usage line on standard error.
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.output, QString());
        QVERIFY2(run.errors.contains(QStringLiteral("zuhost: ") + said + QStringLiteral("\nusage: zuhost ")),
                 qPrintable(run.errors));
    }

    void formFileKeepsEveryValue_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("plain") << "G01 X10";
        // The rows hold what the format must escape or keep as it is: an empty value, both
        // line-end styles, backslashes, surrounding blanks, tabs, control bytes, its own separator
        // characters and non-ASCII text.
        QTest::newRow("empty") << "";
        QTest::newRow("line ends") << "a\r\nb\nc";
        QTest::newRow("backslashes") << "C:\\nc\\O1000";
        QTest::newRow("blanks around") << "  both ends\t";
        QTest::newRow("tab inside") << "a\tb";
        QTest::newRow("control bytes") << QString::fromLatin1("\x01\x7F");
        QTest::newRow("equals and brackets") << "[x]=y;z";
        QTest::newRow("not ASCII") << QString::fromUtf8("Ma\xC3\x9F 12\xC2\xB0");
    }
    void formFileKeepsEveryValue()
    {
        QFETCH(QString, value);
        // toStdString gives UTF-8, so the non-ASCII row also checks that multibyte sequences
        // survive the round trip.
        const std::vector<ZuBagEntry> entries = {{"Version", "65536"}, {"SearchTarget", value.toStdString()}};
        const std::string text = ZuFormatBagFile(entries);
        // The writer opens with the section header even though the reader skips section lines, as
        // the next test shows.
        QVERIFY(text.starts_with("[ZuEditor20]\n"));
        // Vector equality checks the order and the number of entries as well as their values.
        QCOMPARE(ZuParseBagFile(text), entries);
    }

    void formFileReaderTakesWhatItCan()
    {
        // CRLF ends, the comment, the section line, a line without '=' and a line with an empty
        // name are all dropped. The padded name '  A ' is trimmed, so the later A=2 replaces its
        // value. The backslashes in B's value are kept as they stand.
        const std::vector<ZuBagEntry> entries =
            ZuParseBagFile("; note\r\n[Section]\r\nnoequals\r\n=no name\r\n  A = 1 \r\nB=\\q\\x4\r\nA=2");
        const std::vector<ZuBagEntry> expected = {{"A", "2"}, {"B", "\\q\\x4"}};
        QCOMPARE(entries, expected);
    }

    // The seeds of the fuzzer, then random mutations of them (a bounded run that needs no fuzzer).
    void formFileReaderSurvivesAnyBytes()
    {
        const QDir seeds(qEnvironmentVariable("TALVEX_SOURCE_DIR") + QStringLiteral("/tests/zuhost/fuzz/bag-seeds"));
        std::vector<std::string> inputs;
        for (const QFileInfo& info : seeds.entryInfoList(QDir::Files)) {
            QFile file(info.filePath());
            QVERIFY(file.open(QIODevice::ReadOnly));
            inputs.push_back(file.readAll().toStdString());
            // Each seed is first checked unchanged, before any mutation is made to it.
            bagfuzz::CheckInput(inputs.back().data(), inputs.back().size());
        }
        QVERIFY(!inputs.empty());
        // The fixed seed 7 makes the 3000 rounds identical on every run, so a failure can be
        // repeated.
        std::mt19937 random(7);
        // The alphabet holds the characters the format treats specially, a few ordinary ones, a
        // control byte and a byte above 127.
        const std::string alphabet = "=\\\n\r\t []; ;xX0aF\x01\x80";
        for (int round = 0; round < 3000; ++round) {
            std::string input = inputs[random() % inputs.size()];
            // Each round makes between 1 and 8 edits to a seed picked at random.
            const int edits = 1 + int(random() % 8);
            for (int e = 0; e < edits; ++e) {
                // The position ranges from 0 to one past the end, so an insert can append; erase
                // and replace skip that last position.
                const std::size_t at = input.empty() ? 0 : random() % (input.size() + 1);
                const char c = alphabet[random() % alphabet.size()];
                switch (random() % 3) {
                case 0: input.insert(at, 1, c); break;
                case 1: if (at < input.size()) input.erase(at, 1); break;
                default: if (at < input.size()) input[at] = c; break;
                }
            }
            bagfuzz::CheckInput(input.data(), input.size());
        }
    }

    // By-reference arguments are answered before the sender reads them back.
    void eventLogAnswersByReferenceArguments()
    {
        Source source;
        ZuHostEventLog log;
        log.Attach(&source);
        // SetAnswer takes an event name, a zero-based argument index and a value. The name matches
        // regardless of case, as 'typed' answers Typed.
        log.SetAnswer(QStringLiteral("typed"), 0, 0);
        log.SetAnswer(QStringLiteral("Named"), 2, true);
        short key = 65;
        emit source.Typed(&key);
        // The answer reached the sender: key went from 65 to 0.
        QCOMPARE(key, short(0));
        int x = 5;
        short pane = 1;
        // Moved has no answer set, so its arguments are only logged.
        emit source.Moved(&x, &pane);
        QString description = QStringLiteral("Disk full.");
        bool cancel = false;
        emit source.Named(QStringLiteral("ZUEDIT2"), &description, &cancel);
        QVERIFY(cancel);
        emit source.Plain();
        // Each logged line shows values after answering, with strings quoted and bools as True.
        QCOMPARE(log.Lines(), (QStringList{"Typed(0)", "Moved(5, 1)", "Named(\"ZUEDIT2\", \"Disk full.\", True)",
                                          "Plain()"}));
        // After Detach, further signals add no lines, so the count stays at 4.
        log.Detach();
        emit source.Plain();
        QCOMPARE(log.Lines().size(), 4);
    }

    void scriptsRunHeadless_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("lastLine");
        QTest::newRow("automation") << "automation.zus" << 0 << "passed";
        QTest::newRow("events") << "events.zus" << 0 << "passed";
        QTest::newRow("property sheet") << "sheet.zus" << 0 << "passed";
        // A failing check ends the run with exit code 1, and the last line names the property, its
        // value and the value expected.
        QTest::newRow("a failing line") << "failing.zus" << 1 << "FAILED: ScrollBars is 2, expected 3";
    }
    void scriptsRunHeadless()
    {
        QFETCH(QString, script);
        QFETCH(int, exitCode);
        QFETCH(QString, lastLine);
        const Run run = RunScript(Script(script));
        QVERIFY2(run.exitCode == exitCode, qPrintable(run.output));
        // The output is trimmed first, so a final newline does not leave an empty last line.
        QCOMPARE(run.output.trimmed().split(u'\n').last(), lastLine);
    }

    // A form saved with a remembered save path and a file to open: loading it
    // into a new control never writes that path, and opens the file with the
    // settings saved after it.
    void loadingAFormNeverWritesAFile()
    {
        Write(QStringLiteral("in.txt"), QStringLiteral("a\nb"));
        // The script sets the text type, opens the two-line in.txt (so Count is 2), sets out.txt
        // as the save path and writes the control's properties to form.zuf.
        const Run save = RunScript(Write(QStringLiteral("save.zus"), QStringLiteral(
            "set TextType 2\nset FileOpen in.txt\nset FileSave out.txt\nget Count 2\nsave-bag form.zuf\n")));
        QVERIFY2(save.exitCode == 0, qPrintable(save.output));
        // The first run did write out.txt, so removing it here is what gives its absence after the
        // load a meaning.
        QVERIFY(QFile::remove(dir_->filePath(QStringLiteral("out.txt"))));
        const Run load = RunScript(Write(QStringLiteral("load.zus"), QStringLiteral(
            "load-bag form.zuf\nget TextType 2\nget Count 2\nget IsDirty False\n")));
        QVERIFY2(load.exitCode == 0, qPrintable(load.output));
        QVERIFY(!QFile::exists(dir_->filePath(QStringLiteral("out.txt"))));
    }

    // The window: the control in the middle, a line typed below the log runs as a script line.
    void windowRunsTypedLinesAndLogsEvents()
    {
        // The window runs in this process, so the variables and registry folder that RunHost gives
        // a child are set here directly.
        qputenv("TALVEX_PROGRAM_DIR", PROGRAM_DIR);
        qputenv("TALVEX_REGISTRY_DIR", dir_->filePath(QStringLiteral("registry")).toLocal8Bit());
        platform::SetRegistryFolder(dir_->filePath(QStringLiteral("registry")));
        ZuHostScript script;
        script.Create(QString());
        ZuHostWindow window(script);
        window.show();
        // The control's widget fills the middle of the window.
        QCOMPARE(window.centralWidget(), script.ControlWidget());
        auto* line = window.findChild<QLineEdit*>();
        auto* log = window.findChild<QPlainTextEdit*>();
        QVERIFY(line && log);
        // SplitterType 1 is set before PaneFocus 1 and logs PaneFocusChange. ScrollBars is 3 at
        // this point, so the third line's check fails and is logged with "failed:".
        for (const char* command : {"set SplitterType 1", "set PaneFocus 1", "get ScrollBars 2"}) {
            line->setText(QString::fromLatin1(command));
            QTest::keyClick(line, Qt::Key_Return);
        }
        QCoreApplication::processEvents();  // the log shows its lines once the event loop is back
        const QString text = log->toPlainText();
        QVERIFY2(text.contains(QLatin1String("event PaneFocusChange(0)")), qPrintable(text));
        QVERIFY2(text.contains(QLatin1String("failed: ScrollBars is 3, expected 2")), qPrintable(text));
        // Every run empties the command line.
        QVERIFY(line->text().isEmpty());
        // A new control takes the old one's place.
        line->setText(QStringLiteral("create"));
        QTest::keyClick(line, Qt::Key_Return);
        // After "create", the window shows the new control's widget.
        QCOMPARE(window.centralWidget(), script.ControlWidget());
        // The log keeps its last line in sight, also once the control was replaced.
        for (int i = 0; i < 40; ++i) {
            line->setText(QStringLiteral("get Count"));
            QTest::keyClick(line, Qt::Key_Return);
        }
        QCoreApplication::processEvents();
        QCOMPARE(log->verticalScrollBar()->value(), log->verticalScrollBar()->maximum());
        // Puts the registry folder back for the tests that follow.
        platform::SetRegistryFolder(QString());
    }

    // A file the control opens that a save in place left cut short (or
    // changed since) is read as it is, and the window says so once the open
    // is over, naming both kept texts; zuhost never writes the file. A
    // finished save says nothing.
    void cutShortSaveOfAnOpenedFileIsSaid_data() { cut_short::AddLeftRows(); }
    void cutShortSaveOfAnOpenedFileIsSaid()
    {
        QFETCH(int, left);
        qputenv("TALVEX_PROGRAM_DIR", PROGRAM_DIR);
        qputenv("TALVEX_REGISTRY_DIR", dir_->filePath(QStringLiteral("registry")).toLocal8Bit());
        platform::SetRegistryFolder(dir_->filePath(QStringLiteral("registry")));
        // The guard resets the registry folder even when a failed check returns early.
        const auto registry = qScopeGuard([] { platform::SetRegistryFolder(QString()); });
        cut_short::KeptFolders folders;
        cut_short::Case torn;
        // Leave prepares the file for this row; afterwards torn.said says whether a message is
        // expected, and torn.now holds the file's bytes.
        QVERIFY(torn.Leave(dir_->filePath(QStringLiteral("torn.nc")), left));
        ZuHostScript script;
        script.Create(QString());
        ZuHostWindow window(script);
        window.show();
        // Collects the message boxes shown while it exists, with their prompt and style, for the
        // checks below.
        platform::ScriptedAnswers answers;
        auto* line = window.findChild<QLineEdit*>();
        QVERIFY(line);
        // The path is quoted so that blanks in it stay one word.
        line->setText(QStringLiteral("set FileOpen \"%1\"").arg(torn.path));
        QTest::keyClick(line, Qt::Key_Return);
        if (torn.said)
            QTRY_COMPARE(answers.msgBoxes().size(), 1);
        QCoreApplication::processEvents();
        // One more turn of the event loop lets a second, unwanted message show up in the count.
        QCOMPARE(answers.msgBoxes().size(), torn.said ? 1 : 0);
        // Fault returns what is wrong with the message, or with its absence, and an empty string
        // when everything holds.
        const QString fault = torn.Fault(folders, torn.said ? answers.msgBoxes()[0].prompt : QString());
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        if (torn.said)
            QCOMPARE(answers.msgBoxes()[0].style, platform::vbExclamation);
        // The control shows the file as it is: its first and last lines.
        QString text, message;
        QVERIFY2(script.RunLine(QStringLiteral("get TextAll"), text, message), qPrintable(message));
        // Both the first and last non-blank lines of the file as it is now must appear in the
        // control's text.
        const QList<QByteArray> lines = torn.now.trimmed().split('\n');
        for (const QByteArray& shown : {lines.first().trimmed(), lines.last().trimmed()})
            QVERIFY2(text.contains(QString::fromLatin1(shown)), qPrintable(shown + " not in " + text.left(300)));
    }

    // Run headless, a script that opens such a file says it on the error
    // output, one line, and goes on without waiting.
    void cutShortSaveIsSaidOnTheErrorOutputOfAScript_data() { cut_short::AddLeftRows(); }
    void cutShortSaveIsSaidOnTheErrorOutputOfAScript()
    {
        QFETCH(int, left);
        cut_short::KeptFolders folders;
        cut_short::Case torn;
        QVERIFY(torn.Leave(dir_->filePath(QStringLiteral("torn.nc")), left));
        // CountBytes must equal the file's size, so the control holds exactly the bytes on disk.
        const QString script = Write(QStringLiteral("open.zus"), QStringLiteral("set FileOpen \"%1\"\nget CountBytes %2\n")
                                                                     .arg(torn.path)
                                                                     .arg(torn.now.size()));
        const Run run = RunScript(script);
        QCOMPARE(run.exitCode, 0);
        QStringList said;
        // Only lines with the program's own prefix count as something it said.
        for (const QString& line : run.errors.split(u'\n'))
            if (line.startsWith(QLatin1String("zuhost: ")))
                said.append(line);
        QVERIFY2(said.size() == (torn.said ? 1 : 0), qPrintable(run.errors));
        const QString fault = torn.Fault(folders, said.isEmpty() ? QString() : said[0]);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    // A save the control refuses: zuhost said "error 5: FILE: Permission
    // denied", where the save said why (here: which folder on the way to the
    // kept folder is open to others). The window's log and a script's output
    // show the save's whole message, however long.
    void failedSaveIsShownWhole_data()
    {
        QTest::addColumn<bool>("window");
        QTest::newRow("the window") << true;
        QTest::newRow("a script") << false;
    }
    void failedSaveIsShownWhole()
    {
        QFETCH(bool, window);
        const QString path = dir_->filePath(QStringLiteral("O1000.NC"));
        QVERIFY(!Write(QStringLiteral("O1000.NC"), QStringLiteral("O1000\nM30\n")).isEmpty());
        QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(dir_->filePath("COPY.NC")).constData()), 0);
        // A 200-character folder name makes the expected message long, so a cut message would fail
        // the check.
        const QString data = dir_->filePath(QString(200, u'D'));
        QVERIFY(QDir().mkdir(data));
        // chmod sets 0777 regardless of the umask, so others may write the folder; the message
        // names this folder as the reason nothing was saved.
        QCOMPARE(::chmod(QFile::encodeName(data).constData(), 0777), 0);
        ScopedEnvironment environment;
        // XDG_DATA_HOME points at that folder, and the message below names it as the folder on the
        // way to the kept texts.
        environment.Set("XDG_DATA_HOME", QFile::encodeName(data));
        // %1 appears twice, once as the source of the error and once inside the sentence.
        const QString whole = QStringLiteral("error 5: %1: %1 was not saved, and nothing was written to it: before a "
                                             "file is written in place its texts are kept, and the folder %2 may be "
                                             "written by other users.")
                                  .arg(path, data);
        const QString line = QStringLiteral("set FileSave \"%1\"").arg(path);
        QString shown;
        if (window) {
            qputenv("TALVEX_PROGRAM_DIR", PROGRAM_DIR);
            qputenv("TALVEX_REGISTRY_DIR", dir_->filePath(QStringLiteral("registry")).toLocal8Bit());
            platform::SetRegistryFolder(dir_->filePath(QStringLiteral("registry")));
            const auto registry = qScopeGuard([] { platform::SetRegistryFolder(QString()); });
            ZuHostScript script;
            script.Create(QString());
            ZuHostWindow host(script);
            host.show();
            auto* command = host.findChild<QLineEdit*>();
            auto* log = host.findChild<QPlainTextEdit*>();
            QVERIFY(command && log);
            command->setText(line);
            QTest::keyClick(command, Qt::Key_Return);
            QCoreApplication::processEvents();
            shown = log->toPlainText();
            // The log must carry the whole message after "failed: ".
            QVERIFY2(shown.contains(QStringLiteral("failed: ") + whole), qPrintable(shown));
        } else {
            const Run run = RunScript(Write(QStringLiteral("save.zus"), line + QLatin1Char('\n')));
            // Headless, the failed line ends the script with 1 and prints the whole message after
            // "FAILED: ".
            QCOMPARE(run.exitCode, 1);
            QVERIFY2(run.output.contains(QStringLiteral("FAILED: ") + whole + QLatin1Char('\n')), qPrintable(run.output));
        }
        // In both cases the file keeps its original bytes.
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QByteArray("O1000\nM30\n"));
    }

    void wordsAndValuesOfAScriptLine()
    {
        // Runs of blanks separate words and trailing blanks add no empty word; the quoted word
        // keeps its inner blank and its backslash-escaped quotes.
        const QStringList words = ZuHostScript::Words(QStringLiteral("set  SearchTarget \"G01 \\\"X\\\"\"  "));
        QCOMPARE(words.size(), 3);
        QCOMPARE(ZuHostScript::ValueOf(words[2]).toString(), QStringLiteral("G01 \"X\""));
        // The &H...& form is hexadecimal, and 0x80000008 is read as a positive 64-bit number
        // rather than wrapping to a negative 32-bit one.
        QCOMPARE(ZuHostScript::ValueOf(QStringLiteral("&H80000008&")).toLongLong(), 0x80000008LL);
        QCOMPARE(ZuHostScript::ValueOf(QStringLiteral("0x10")).toLongLong(), 16LL);
        // A boolean value is written back with a capital letter, as True.
        QCOMPARE(ZuHostScript::TextOf(ZuHostScript::ValueOf(QStringLiteral("true"))), QStringLiteral("True"));
        QCOMPARE(ZuHostScript::ValueOf(QStringLiteral("-5")).toLongLong(), -5LL);
    }
};

QTEST_MAIN(ZuHostTests)
#include "ZuHostTests.moc"
