#include "platform/files/AtomicWrite.h"
#include "platform/files/RecoveryReport.h"
#include "platform/files/SaveJournal.h"
#include "support/ScopedEnvironment.h"
#include "support/SmallDisk.h"
#include "support/TestRegistry.h"
#include "support/Unprivileged.h"

#include "fuzz/JournalFuzzCheck.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <fcntl.h>
#include <span>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

namespace {

QByteArray journalTestBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool journalTestWrite(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Written where it lies (same inode), as another program's plain write.
bool journalTestRewrite(const QString& path, const QByteArray& bytes, int flags = O_TRUNC)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC | flags);
    const bool ok = fd >= 0 && ::write(fd, bytes.constData(), std::size_t(bytes.size())) == bytes.size();
    if (fd >= 0)
        ::close(fd);
    return ok;
}

// Bytes written over part of the file, where they lie.
bool journalTestWriteAt(const QString& path, const QByteArray& bytes, qint64 offset)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
    const bool ok = fd >= 0 && ::pwrite(fd, bytes.constData(), std::size_t(bytes.size()), offset) == bytes.size();
    if (fd >= 0)
        ::close(fd);
    return ok;
}

QByteArray journalTestProgram(int lines, const char* word)
{
    QByteArray text;
    for (int n = 0; n < lines; ++n)
        text += "N" + QByteArray::number(n * 10) + " G01 X" + QByteArray::number(n % 97) + ' ' + word + "\r\n";
    return text;
}

// A program of exactly `size` bytes.
QByteArray journalTestText(qsizetype size, const char* word)
{
    QByteArray text;
    text.reserve(size + 64);
    for (int n = 0; text.size() < size; ++n)
        text += "N" + QByteArray::number(n * 10) + " G01 X" + QByteArray::number(n % 97) + ' ' + word + "\r\n";
    text.truncate(size);
    return text;
}

ino_t journalTestInode(const QString& path)
{
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

int journalTestMode(const QString& path)
{
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777) : -1;
}

// The journals, and the old content kept apart, go to folders of the test's
// own while it lives.
class JournalFolderForTest {
public:
    JournalFolderForTest()
    {
        environment_.Set("XDG_CACHE_HOME", QFile::encodeName(dir_.filePath(QStringLiteral("cache"))));
        environment_.Set("XDG_DATA_HOME", QFile::encodeName(dir_.filePath(QStringLiteral("data"))));
    }
    QString path() const { return dir_.path(); }
    QStringList journals() const { return QDir(SaveJournalFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot); }
    QString keptFolder() const { return dir_.filePath(QStringLiteral("data/Talvex/kept")); }
    QStringList kept() const { return QDir(keptFolder()).entryList(QDir::Files | QDir::Hidden); }
    // The folders made before a save, as the user's alone.
    bool make() const
    {
        return QDir().mkpath(SaveJournalFolder()) && QDir().mkpath(keptFolder())
            && ::chmod(QFile::encodeName(SaveJournalFolder()).constData(), 0700) == 0
            && ::chmod(QFile::encodeName(keptFolder()).constData(), 0700) == 0;
    }

private:
    QTemporaryDir dir_;
    ScopedEnvironment environment_;
};

QString journalTestTool() { return QCoreApplication::applicationDirPath() + QStringLiteral("/save_tool"); }

// Why saves cannot be killed part way here; empty when they can.
QString journalTestStraceMissing()
{
    static const QString missing = [] {
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (strace.isEmpty())
        return QStringLiteral("strace is not installed (package strace)");
    if (QProcess::execute(strace, {QStringLiteral("-qq"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                                   QStringLiteral("true")})
        != 0)
        return QStringLiteral("strace may not trace here (ptrace refused)");
    return QString();
    }();
    return missing;
}

// Runs a save_tool step, ended should it not end by itself in time (a
// journal that blocks it); its output, or a null list when it hung.
QStringList journalTestRun(const QStringList& arguments)
{
    QProcess tool;
    tool.start(journalTestTool(), arguments);
    if (!tool.waitForFinished(30000)) {
        tool.kill();
        tool.waitForFinished();
        return QStringList();
    }
    return QString::fromLocal8Bit(tool.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// Runs a save_tool step under strace, which does `what` (signal=KILL, or
// error=EIO) on entering the when-th `call`, counted on `on` alone when it
// is given (the sanitizers' runtime writes too); the tool's output.
QString journalTestInjected(const QStringList& step, const QString& call, int when, const QString& what,
                            const QString& on = QString())
{
    QStringList arguments{QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                          QStringLiteral("-e"), QStringLiteral("inject=%1:%2:when=%3").arg(call, what).arg(when)};
    if (!on.isEmpty())
        arguments << QStringLiteral("-P") << on;
    QProcess traced;
    // LeakSanitizer does not run under ptrace: it would end the tool before its output is flushed.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
    traced.setProcessEnvironment(environment);
    traced.start(QStandardPaths::findExecutable(QStringLiteral("strace")), arguments + QStringList{journalTestTool()} + step);
    traced.waitForFinished(60000);
    return QString::fromLocal8Bit(traced.readAllStandardOutput()).trimmed();
}

// A save (or append) of save_tool killed on entering the when-th `call`;
// false when it was not cut short.
bool journalTestCutShort(const QString& step, const QString& path, const QString& content, const QString& call, int when,
                         const QString& on = QString())
{
    const QString said = journalTestInjected({step, path, content}, call, when, QStringLiteral("signal=KILL"),
                                             on.isNull() && call == QLatin1String("write") ? path : on);
    return !said.contains(QLatin1String("saved"));
}

// A save in place cut short after its first block, as a kill leaves it.
bool journalTestLeaveTorn(const QString& path, const QByteArray& next, const QByteArray& target = QByteArray())
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    SaveJournal journal;
    const QByteArrayView view(next);
    int error = 0;
    QString cause;
    const bool ok = journal.begin(target.isNull() ? QFile::encodeName(path) : target, fd, {&view, 1}, false, &error,
                                  &cause)
                 && ::pwrite(fd, next.constData(), std::size_t(std::min<qsizetype>(next.size(), 4096)), 0) > 0;
    ::close(fd);
    return ok;
}

// The file holds `old`, a save of it was cut short, then another program
// rewrote it as "THEIRS".
bool journalTestLeaveChangedSince(const QString& path, const QByteArray& old)
{
    return journalTestWrite(path, old) && journalTestLeaveTorn(path, journalTestProgram(500, "NEW"))
        && journalTestRewrite(path, "THEIRS\r\n");
}

// Where the journal of the file would lie (none is left there).
QString journalTestJournalOf(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    SaveJournal journal;
    int error = 0;
    QString cause;
    if (fd < 0 || !journal.begin(QFile::encodeName(path), fd, {}, false, &error, &cause))
        return QString();
    const QString where = journal.path();
    journal.finish();
    ::close(fd);
    return where;
}

// What a save in place writes over the old content before it cuts the file.
QByteArray journalTestWritten(const QByteArray& old, const QByteArray& next)
{
    return next + (old.size() > next.size() ? old.mid(next.size()) : QByteArray());
}

// Another user (nobody) saves the file with the suite, their journals in a
// folder of their own: in place, as they may not write its folder.
WriteOutcome journalTestSaveAsAnotherUser(const QString& path, const QByteArray& bytes)
{
    QTemporaryDir home;
    ::chmod(QFile::encodeName(home.path()).constData(), 0755);
    AsUnprivilegedUser::GiveToUser(home.path());
    const QByteArray ours = qgetenv("XDG_CACHE_HOME");
    const QByteArray ourData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    WriteOutcome saved;
    {
        AsUnprivilegedUser user;
        saved = WriteFileAtomically(path, bytes);
    }
    qputenv("XDG_CACHE_HOME", ours);
    qputenv("XDG_DATA_HOME", ourData);
    return saved;
}

// The saves of the recovery table: the old content and the new one (for an
// append, the appended bytes), at most a few blocks past the megabyte a
// write in place takes at a time, so that a save can be cut between two.
struct JournalTestShape {
    QByteArray old;
    QByteArray next;
};

JournalTestShape journalTestShape(const QString& shape)
{
    constexpr qsizetype Mega = qsizetype(1) << 20;
    // A few blocks, for a save left as a kill leaves it.
    if (shape.endsWith(QLatin1String(", small")))
        return {journalTestText(5000, "OLD"), journalTestText(13000, "NEW")};
    if (shape == QLatin1String("shrinking"))
        return {journalTestText(Mega + 20000, "OLD"), journalTestText(Mega + 3000, "NEW")};
    if (shape == QLatin1String("same length"))
        return {journalTestText(Mega + 8300, "OLD"), journalTestText(Mega + 8300, "NEW")};
    if (shape == QLatin1String("shared blocks")) {
        // Two blocks edited and a few lines added: the rest is the same.
        const QByteArray old = journalTestText(Mega + 10000, "OLD");
        QByteArray next = old + journalTestText(2000, "MORE");
        next[4096 + 100] = 'x';
        next[200 * 4096 + 7] = 'y';
        return {old, next};
    }
    return {journalTestText(5000, "OLD"), journalTestText(Mega + (shape == QLatin1String("appended") ? 5000 : 9000), "NEW")};
}

// Where the table cuts a save short: the call (on the file, on its journal,
// or the first one at all) and what the save has left by then.
struct JournalTestKill {
    const char* name;
    const char* call;
    int when;
    const char* on;  // "file", "journal" or ""
};

constexpr JournalTestKill JournalTestKills[] = {
    {"making the journal", "fsync", 1, "journal"},
    {"before the first write", "write", 1, "file"},
    {"between two writes", "write", 2, "file"},
    {"before cutting the file", "ftruncate", 1, "file"},
    {"before the flush", "fsync", 1, "file"},
    {"before the journal went", "unlinkat", 1, ""},
};

// A save (or append) of `next` left as the kill leaves it, in this process.
bool journalTestLeaveAsKilled(const QString& path, bool append, const QByteArray& next, const QString& kill)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    struct stat status {};
    if (fd < 0 || ::fstat(fd, &status) != 0)
        return false;
    const qint64 start = append ? status.st_size : 0;
    bool ok = false;
    {
        SaveJournal journal;
        const QByteArrayView view(next);
        int error = 0;
        QString cause;
        ok = journal.begin(QFile::encodeName(path), fd, {&view, 1}, append, &error, &cause);
        // The first write ends on a block's end; the last one cuts the file.
        const qsizetype written = kill == QLatin1String("between two writes") ? (start / 4096 + 2) * 4096 - start
                                : kill == QLatin1String("before the flush")  ? next.size()
                                                                             : 0;
        ok = ok && ::pwrite(fd, next.constData(), std::size_t(written), start) == written
          && (append || written < next.size() || ::ftruncate(fd, next.size()) == 0);
    }
    ::close(fd);
    return ok;
}

// What happens before the next open, and what that open does, by what the
// save left: the old content (with a whole journal), a torn file, the whole
// new content. "stays": the file at the name is another, the one saved
// lives on under its other name, whose open does what "nothing" says.
struct JournalTestEvent {
    const char* name;
    const char* afterOld;
    const char* afterTorn;
    const char* afterNew;
};

constexpr JournalTestEvent JournalTestSaveEvents[] = {
    {"nothing", "nothing", "restored", "finished"},
    {"the new text written whole", "finished", "finished", "finished"},
    {"the old text written back", "nothing", "nothing", "nothing"},
    {"one block rewritten", "kept", "kept", "kept"},
    {"part of a block rewritten", "kept", "kept", "kept"},
    {"a block torn at its sectors", "restored", "restored", "restored"},
    {"rewritten at another length", "kept", "kept", "kept"},
    {"cut shorter", "kept", "kept", "kept"},
    {"appended to", "kept", "kept", "kept"},
    {"a new file at its name", "kept", "kept", "kept"},
    {"a new file at its name, the old one under its link", "stays", "stays", "stays"},
    {"its folder renamed", "nothing", "restored", "finished"},
    {"another user's save", "kept", "kept", "kept"},
    {"another user's save of the new text", "finished", "finished", "finished"},
    {"another user's replacing save", "kept", "kept", "kept"},
    {"the journal damaged", "damaged", "damaged", "damaged"},
    {"the journal a byte short", "damaged", "damaged", "damaged"},
};

// An append's journal knows the old length and the appended bytes alone:
// a change within the old length is not seen, and of a file gone nothing is
// kept. (Its old length has no sector to tear.)
constexpr JournalTestEvent JournalTestAppendEvents[] = {
    {"nothing", "nothing", "restored", "finished"},
    {"the new text written whole", "finished", "finished", "finished"},
    {"the old text written back", "nothing", "nothing", "nothing"},
    {"one block rewritten", "nothing", "kept", "kept"},
    {"part of a block rewritten", "nothing", "kept", "kept"},
    {"a block torn at its sectors", nullptr, "restored", "restored"},
    {"rewritten at another length", "kept", "kept", "kept"},
    {"cut shorter", "kept", "kept", "kept"},
    {"appended to", "kept", "kept", "kept"},
    {"a new file at its name", "nothing", "nothing", "nothing"},
    {"a new file at its name, the old one under its link", "stays", "stays", "stays"},
    {"its folder renamed", "nothing", "restored", "finished"},
    {"another user's save", "kept", "kept", "kept"},
    {"another user's save of the new text", "finished", "finished", "finished"},
    {"another user's replacing save", "nothing", "nothing", "nothing"},
    {"the journal damaged", "damaged", "damaged", "damaged"},
    {"the journal a byte short", "damaged", "damaged", "damaged"},
};

}  // namespace

class tst_SaveJournal : public QObject {
    Q_OBJECT
private slots:
    void interruptedReplacingSaveLeavesOneWholeFile_data();
    void interruptedReplacingSaveLeavesOneWholeFile();
    void recoveryKeepsEveryWholeText_data();
    void recoveryKeepsEveryWholeText();
    void keptCopiesGoToAFolderOfTheUsersAlone_data();
    void keptCopiesGoToAFolderOfTheUsersAlone();
    void oldContentThatCannotBeKeptStays();
    void failedRollbackSaysWhatIsKept_data();
    void failedRollbackSaysWhatIsKept();
    void saveMeetingAJournalLeftRollsItBackFirst();
    void journalFolderThatCannotBeFlushedStopsTheSave_data();
    void journalFolderThatCannotBeFlushedStopsTheSave();
    void untrustedJournalsAreLeftAlone_data();
    void untrustedJournalsAreLeftAlone();
    void damagedJournalsAreNotActedOn_data();
    void damagedJournalsAreNotActedOn();
    void fuzzSeedsKeepTheRule();
    void piecesAreWrittenInPlaceInOrder_data();
    void piecesAreWrittenInPlaceInOrder();
    void journalOnAFullDiskSaysItWasNotKept();
    void saveGoingOnIsNotRolledBack();
    void leftTemporariesGoAtTheNextSave();
};

// A replacing save killed at a chosen system call (strace injects the
// signal): the file is the old or the new one, whole, and nothing of the
// save stays behind after the next save.
void tst_SaveJournal::interruptedReplacingSaveLeavesOneWholeFile_data()
{
    QTest::addColumn<QString>("call");  // killed on entering the n-th of these
    QTest::addColumn<int>("when");
    QTest::addColumn<bool>("renamed");  // the new file is in place
    QTest::newRow("killed writing") << "writev" << 1 << false;
    QTest::newRow("killed before the rename") << "rename" << 1 << false;
    // In a fresh cache folder nothing is flushed before the file (1) and its folder (2).
    QTest::newRow("killed after the rename") << "fsync" << 2 << true;
}

void tst_SaveJournal::interruptedReplacingSaveLeavesOneWholeFile()
{
    QFETCH(QString, call);
    QFETCH(int, when);
    QFETCH(bool, renamed);
    if (const QString why = journalTestStraceMissing(); !why.isEmpty())
        QSKIP(qPrintable(why));
    QVERIFY2(QFile::exists(journalTestTool()), qPrintable(journalTestTool()));
    JournalFolderForTest journals;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("O1000.NC"));
    const QString content = dir.filePath(QStringLiteral("content"));
    const QByteArray old = journalTestProgram(6000, "OLD");
    const QByteArray next = journalTestProgram(2000, "NEW");
    QVERIFY(journalTestWrite(path, old));
    QVERIFY(journalTestWrite(content, next));
    QVERIFY2(journalTestCutShort(QStringLiteral("replace"), path, content, call, when), "the save was not cut short");
    QCOMPARE(journalTestBytes(path), renamed ? next : old);
    QCOMPARE(journalTestRun({QStringLiteral("recover"), path}).value(0), QStringLiteral("nothing"));
    QCOMPARE(journalTestBytes(path), renamed ? next : old);
    QCOMPARE(journals.journals(), QStringList());

    // The next save goes through, and takes along what the killed one left.
    QVERIFY(WriteFileAtomically(path, "O1000\r\nM30\r\n").ok);
    QCOMPARE(journalTestBytes(path), QByteArray("O1000\r\nM30\r\n"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             (QStringList{QStringLiteral("O1000.NC"), QStringLiteral("content")}));
}

// A save in place (or an append) killed at each point it can be (strace
// injects the signal), then what another program, another user or the
// disk did before the next open, and what that open does: puts the file
// back, leaves a finished save, leaves a changed file and keeps the old
// content apart, or does nothing. A finished save used to be undone, a
// block torn at its sectors to count as changed since, a damaged journal
// to go without a word, and the journal of a file gone to stay for good.
// In every row no whole text that was there (the old content, unless the
// save had finished; the file as it stood, unless the save tore it) is
// lost: it is in the file, a copy kept apart, or the journal still there.
// Every kill point is met for real once; the events then meet each state
// the kills leave (the old content, torn, the whole new content) made in
// this process as the kill leaves it, which keeps the table quick.
void tst_SaveJournal::recoveryKeepsEveryWholeText_data()
{
    QTest::addColumn<QString>("step");      // of save_tool: replace (in place) or append
    QTest::addColumn<QString>("shape");     // of the save (journalTestShape)
    QTest::addColumn<QString>("kill");      // JournalTestKills
    QTest::addColumn<bool>("killed");       // by strace, else left as that kill leaves it
    QTest::addColumn<QString>("event");     // what happens before the next open
    QTest::addColumn<QString>("expected");  // nothing, finished, restored, kept, damaged, stays
    QTest::addColumn<QString>("then");      // for stays: what the open of its other name does
    const auto afterKill = [](const QString& shape, const QString& kill) {
        if (kill == QLatin1String("making the journal") || kill == QLatin1String("before the first write"))
            return QStringLiteral("nothing");
        if (kill == QLatin1String("between two writes")
            || (kill == QLatin1String("before cutting the file") && shape == QLatin1String("shrinking")))
            return QStringLiteral("restored");
        return QStringLiteral("finished");
    };
    for (const char* shape : {"growing", "shrinking", "same length", "shared blocks", "appended"}) {
        const bool append = QLatin1String(shape) == QLatin1String("appended");
        for (const JournalTestKill& kill : JournalTestKills) {
            if (append && QLatin1String(kill.call) == QLatin1String("ftruncate"))
                continue;
            QTest::addRow("%s, %s, killed %s", append ? "append" : "save", shape, kill.name)
                << (append ? "append" : "replace") << shape << kill.name << true << "nothing"
                << afterKill(QLatin1String(shape), QLatin1String(kill.name)) << QString();
        }
    }
    // Each event after a save or an append cut short with the old content
    // still there, torn, or with the whole new content.
    const char* states[] = {"before the first write", "between two writes", "before the flush"};
    for (const bool append : {false, true}) {
        const std::span<const JournalTestEvent> events =
            append ? std::span<const JournalTestEvent>(JournalTestAppendEvents) : JournalTestSaveEvents;
        for (const JournalTestEvent& event : events) {
            const char* expected[] = {event.afterOld, event.afterTorn, event.afterNew};
            const char* untouched[] = {events[0].afterOld, events[0].afterTorn, events[0].afterNew};
            for (int state = 0; state < 3; ++state) {
                if (expected[state] == nullptr)
                    continue;
                const bool stays = QLatin1String(expected[state]) == QLatin1String("stays");
                QTest::addRow("%s, as killed %s, %s", append ? "append" : "save", states[state], event.name)
                    << (append ? "append" : "replace") << (append ? "appended, small" : "growing, small")
                    << states[state] << false << event.name << expected[state] << (stays ? untouched[state] : "");
            }
        }
    }
    // A shrinking save cut short with the old end still there.
    for (const auto& [event, expected] : {std::pair{"the new text written whole", "finished"},
                                          {"a block torn at its sectors", "restored"},
                                          {"cut shorter", "kept"},
                                          {"the journal a byte short", "damaged"}})
        QTest::addRow("save shrinking, killed before cutting the file, %s", event)
            << "replace" << "shrinking" << "before cutting the file" << true << event << expected << QString();
    // A journal cut short while it was made says the file was not touched
    // yet, whatever happened to either since.
    for (const char* event : {"rewritten at another length", "the journal damaged", "the journal a byte short"})
        QTest::addRow("save, killed making the journal, %s", event)
            << "replace" << "growing" << "making the journal" << true << event << "nothing" << QString();
}

void tst_SaveJournal::recoveryKeepsEveryWholeText()
{
    QFETCH(QString, step);
    QFETCH(QString, shape);
    QFETCH(QString, kill);
    QFETCH(bool, killed);
    QFETCH(QString, event);
    QFETCH(QString, expected);
    QFETCH(QString, then);
    if (const QString why = journalTestStraceMissing(); killed && !why.isEmpty())
        QSKIP(qPrintable(why));
    if (event.startsWith(QLatin1String("another user")) && ::geteuid() != 0)
        QSKIP("only root can save as another user here");
    const bool append = step == QLatin1String("append");
    JournalFolderForTest journals;
    QVERIFY(journals.make());
    QTemporaryDir dir;
    const QByteArray top = QFile::encodeName(dir.path());
    QCOMPARE(::chmod(top.constData(), 0755), 0);
    QCOMPARE(::mkdir((top + "/programs").constData(), 0755), 0);
    const QString path = dir.filePath(QStringLiteral("programs/O1000.NC"));
    const QString link = dir.filePath(QStringLiteral("programs/COPY.NC"));
    const QString content = dir.filePath(QStringLiteral("content"));
    static QHash<QString, JournalTestShape> shapes;
    if (!shapes.contains(shape))
        shapes.insert(shape, journalTestShape(shape));
    const JournalTestShape& save = shapes[shape];
    const QByteArray& old = save.old;
    const QByteArray whole = append ? old + save.next : save.next;  // the file once the save is done
    QVERIFY(journalTestWrite(path, old));
    QVERIFY(journalTestWrite(content, save.next));
    // A second name: the save is written in place.
    QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(link).constData()), 0);
    const QString journal = journalTestJournalOf(path);
    QVERIFY(!journal.isEmpty());

    const JournalTestKill* cut = std::find_if(std::begin(JournalTestKills), std::end(JournalTestKills),
                                              [&](const JournalTestKill& k) { return kill == QLatin1String(k.name); });
    QVERIFY(cut != std::end(JournalTestKills));
    const QString on = QLatin1String(cut->on) == QLatin1String("file")      ? path
                     : QLatin1String(cut->on) == QLatin1String("journal") ? journal
                                                                           : QString();
    if (killed)
        QVERIFY2(journalTestCutShort(step, path, content, QLatin1String(cut->call), cut->when, on),
                 "the save was not cut short");
    else
        QVERIFY(journalTestLeaveAsKilled(path, append, save.next, kill));
    // What the kill left: the old content, the whole new content, or neither.
    const QByteArray left = journalTestBytes(path);
    const bool torn = kill == QLatin1String("between two writes")
                   || (QLatin1String(cut->call) == QLatin1String("ftruncate") && shape == QLatin1String("shrinking"));
    if (torn)
        QVERIFY(left != old && left != whole);
    else
        QCOMPARE(left, kill == QLatin1String("making the journal") || kill == QLatin1String("before the first write")
                           ? old
                           : whole);
    QVERIFY(QFile::exists(journal));

    // What happens before the next open.
    QString opened = path;
    const QByteArray theirs = journalTestText(3000, "THEIRS");
    const qint64 size = left.size();
    const qint64 block = std::max<qint64>(0, (size / 4096 - 1) * 4096);  // the last whole block
    if (event == QLatin1String("the new text written whole")) {
        QVERIFY(journalTestRewrite(path, whole));
    } else if (event == QLatin1String("the old text written back")) {
        QVERIFY(journalTestRewrite(path, old));
    } else if (event == QLatin1String("one block rewritten")) {
        QVERIFY(journalTestWriteAt(path, journalTestText(4096, "THEIRS"), block));
    } else if (event == QLatin1String("part of a block rewritten")) {
        QVERIFY(journalTestWriteAt(path, "(THEIRS)", block + 1000));
    } else if (event == QLatin1String("a block torn at its sectors")) {
        if (append) {
            // The appended bytes end at a sector inside a block.
            qint64 end = (size - 1) / 512 * 512;
            if (end % 4096 == 0)
                end -= 512;
            QVERIFY(end > old.size());
            QCOMPARE(::truncate(QFile::encodeName(path).constData(), end), 0);
        } else {
            // Every other sector of the first block the other way round.
            const QByteArray written = journalTestWritten(old, save.next);
            for (qint64 sector = 512; sector < 4096; sector += 1024) {
                const bool wasOld = left.mid(sector, 512) == old.mid(sector, 512);
                QVERIFY(journalTestWriteAt(path, (wasOld ? written : old).mid(sector, 512), sector));
            }
        }
    } else if (event == QLatin1String("rewritten at another length")) {
        QVERIFY(journalTestRewrite(path, theirs));
    } else if (event == QLatin1String("cut shorter")) {
        QCOMPARE(::truncate(QFile::encodeName(path).constData(), size / 2 + 7), 0);
    } else if (event == QLatin1String("appended to")) {
        QVERIFY(journalTestRewrite(path, "N99999 M30\r\n", O_APPEND));
    } else if (event.startsWith(QLatin1String("a new file at its name"))) {
        // Where the old file is gone, ext4 gives its inode to the new one.
        if (expected != QLatin1String("stays"))
            QVERIFY(QFile::remove(link));
        QVERIFY(QFile::remove(path));
        QVERIFY(journalTestWrite(path, theirs));
    } else if (event == QLatin1String("its folder renamed")) {
        QVERIFY(QDir(dir.path()).rename(QStringLiteral("programs"), QStringLiteral("moved")));
        opened = dir.filePath(QStringLiteral("moved/O1000.NC"));
    } else if (event.startsWith(QLatin1String("another user's save"))) {
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0666), 0);
        const WriteOutcome saved = journalTestSaveAsAnotherUser(path, event.endsWith(QLatin1String("new text")) ? whole : theirs);
        QVERIFY2(saved.ok, qPrintable(saved.error));
        QCOMPARE(journalTestInode(path), journalTestInode(link));
    } else if (event == QLatin1String("another user's replacing save")) {
        // A new file of theirs renamed over the name; the old one is gone.
        QVERIFY(QFile::remove(link));
        QCOMPARE(::chmod((top + "/programs").constData(), 0777), 0);
        const QString beside = dir.filePath(QStringLiteral("programs/.O1000.NC.theirs"));
        bool replaced = false;
        {
            AsUnprivilegedUser user;
            replaced = journalTestWrite(beside, theirs)
                    && ::rename(QFile::encodeName(beside).constData(), QFile::encodeName(path).constData()) == 0;
        }
        QVERIFY(replaced);
    } else if (event == QLatin1String("the journal damaged")) {
        // A byte of the name it records.
        QByteArray bytes = journalTestBytes(journal);
        bytes[100] = char(bytes[100] ^ 0x01);
        QVERIFY(journalTestRewrite(journal, bytes));
    } else if (event == QLatin1String("the journal a byte short")) {
        QCOMPARE(::truncate(QFile::encodeName(journal).constData(), QFileInfo(journal).size() - 1), 0);
    } else {
        QCOMPARE(event, QStringLiteral("nothing"));
    }
    const QByteArray before = journalTestBytes(opened);
    const QByteArray journalBefore = journalTestBytes(journal);

    const RecoveryOutcome outcome = RecoverInterruptedSave(opened);
    const QByteArray after = journalTestBytes(opened);
    static const QStringList kinds{QStringLiteral("nothing"), QStringLiteral("restored"), QStringLiteral("kept"),
                                   QStringLiteral("failed"),  QStringLiteral("damaged"),  QStringLiteral("refused")};
    const bool quiet = expected == QLatin1String("nothing") || expected == QLatin1String("finished")
                    || expected == QLatin1String("stays");
    QCOMPARE(kinds.value(int(outcome.kind)), quiet ? QStringLiteral("nothing") : expected);
    QCOMPARE(after, expected == QLatin1String("restored") ? old : before);
    if (expected == QLatin1String("finished"))
        QCOMPARE(before, whole);
    QCOMPARE(QFile::exists(journal), expected == QLatin1String("stays"));
    // What the user is told names the file opened, and the name it was
    // saved under where that is another; of a file gone, the name it had.
    const QString shown = opened == path ? path : QStringLiteral("%1 (saved as %2)").arg(opened, path);
    const bool gone = event == QLatin1String("a new file at its name") || event.endsWith(QLatin1String("replacing save"));
    if (quiet)
        QCOMPARE(outcome.message, QString());
    else if (expected == QLatin1String("restored"))
        QCOMPARE(outcome.message,
                 QStringLiteral("A save of %1 was cut short. The file was put back as it was before that save.").arg(shown));
    else if (expected == QLatin1String("damaged"))
        QCOMPARE(outcome.message, QStringLiteral("A save of %1 was cut short, and its journal, which holds what the file "
                                                 "was before that save, is damaged. The file was left as it is, and may "
                                                 "be part new, part old; the journal is kept in %2.")
                                      .arg(opened, outcome.kept));
    else if (gone)
        QCOMPARE(outcome.message, QStringLiteral("A save of %1 was cut short, and the file it saved is no longer there; "
                                                 "its content from before that save is kept in %2.")
                                      .arg(path, outcome.kept));
    else if (append)
        QCOMPARE(outcome.message, QStringLiteral("A save of %1 was cut short, and the file has been changed since. It "
                                                 "was left as it is.")
                                      .arg(shown));
    else
        QCOMPARE(outcome.message, QStringLiteral("A save of %1 was cut short, and the file has been changed since. It "
                                                 "was left as it is; its content from before that save is kept in %2.")
                                      .arg(shown, outcome.kept));
    // Kept apart: the old content after a save, the journal when damaged,
    // for the user alone.
    if (expected == QLatin1String("damaged") || (expected == QLatin1String("kept") && !append)) {
        QCOMPARE(journals.kept().size(), 1);
        QCOMPARE(journalTestBytes(outcome.kept), expected == QLatin1String("damaged") ? journalBefore : old);
        QCOMPARE(journalTestMode(outcome.kept), 0600);
    } else {
        QCOMPARE(journals.kept(), QStringList());
    }

    // No whole text that was there is lost.
    QList<QByteArray> elsewhere;  // kept copies, and the journal where it stays
    for (const QString& name : journals.kept())
        elsewhere << journalTestBytes(journals.keptFolder() + u'/' + name);
    if (QFile::exists(journal))
        elsewhere << journalTestBytes(journal);
    const auto holds = [&](const QByteArray& text) {
        return after == text || std::any_of(elsewhere.begin(), elsewhere.end(), [&](const QByteArray& place) {
                   return place.contains(text);
               });
    };
    if (expected != QLatin1String("restored"))
        QVERIFY2(holds(before), "the file as it stood was lost");
    // (A journal never finished was not vouched for: the save had not
    // touched the file. One cut a byte short lost the old content's last.)
    if (!append && expected != QLatin1String("finished") && kill != QLatin1String("making the journal")
        && event != QLatin1String("the journal a byte short"))
        QVERIFY2(holds(old), "the old content was lost");

    // The file saved lives on under its other name, whose open acts.
    if (expected == QLatin1String("stays")) {
        const QByteArray linked = journalTestBytes(link);
        const RecoveryOutcome later = RecoverInterruptedSave(link);
        QCOMPARE(kinds.value(int(later.kind)), then == QLatin1String("restored") ? then : QStringLiteral("nothing"));
        QCOMPARE(journalTestBytes(link), then == QLatin1String("restored") ? old : linked);
        if (then == QLatin1String("restored"))
            QCOMPARE(later.message, QStringLiteral("A save of %1 (saved as %2) was cut short. The file was put back as "
                                                   "it was before that save.")
                                        .arg(link, path));
        QVERIFY(!QFile::exists(journal));
        QCOMPARE(journalTestBytes(path), before);
    }
    // Whatever it did, it does not act again.
    QCOMPARE(RecoverInterruptedSave(opened).kind, RecoveryOutcome::Kind::Nothing);
    QCOMPARE(journalTestBytes(opened), after);
}

// The old content kept apart was made as a placeholder, closed, then
// written through its name by a replacing save (a temporary beside it, a
// rename), in a folder never checked: a name of 230 bytes or more could not
// be kept at all (the temporary's name was too long), and a kept folder
// open to others, or a link to elsewhere, was written all the same. It is
// now written through the descriptor that made it, under a name cut to
// what the folder takes, in a folder of the user's alone.
void tst_SaveJournal::keptCopiesGoToAFolderOfTheUsersAlone_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("folder");  // as the kept folder is: private, taken, open, link, others
    QTest::addColumn<int>("keptLength");  // of the kept copy's name before its time stamp; 0: refused
    QTest::addColumn<QString>("why");     // the refusal
    const QString long230 = QStringLiteral("O") + QString(226, u'7') + QStringLiteral(".NC");
    const QString long250 = QStringLiteral("O") + QString(246, u'7') + QStringLiteral(".NC");
    const QString umlauts = QString(125, QChar(0xC4));  // 250 bytes, two a character
    QTest::newRow("a name kept before") << "O2000.NC" << "taken" << 8 << QString();
    QTest::newRow("a name of 230 bytes") << long230 << "private" << 230 << QString();
    QTest::newRow("a name of 250 bytes") << long250 << "private" << 239 << QString();
    QTest::newRow("a name of 250 bytes in characters of two") << umlauts << "private" << 238 << QString();
    QTest::newRow("kept folder open to others") << "O2000.NC" << "open" << 0 << "the folder is open to other users";
    QTest::newRow("kept folder a link to another") << "O2000.NC" << "link" << 0 << "the folder is a symbolic link";
    QTest::newRow("kept folder of another user") << "O2000.NC" << "others" << 0 << "the folder is owned by another user";
}

void tst_SaveJournal::keptCopiesGoToAFolderOfTheUsersAlone()
{
    QFETCH(QString, name);
    QFETCH(QString, folder);
    QFETCH(int, keptLength);
    QFETCH(QString, why);
    if (folder == QLatin1String("others") && ::geteuid() != 0)
        QSKIP("only root can give the kept folder to another user");
    JournalFolderForTest journals;
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    const QByteArray old = journalTestProgram(800, "OLD");
    QVERIFY(journalTestLeaveChangedSince(path, old));
    const QString journal = SaveJournalFolder() + u'/' + journals.journals().value(0);
    const QString stamp = QFileInfo(journal).lastModified().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QByteArray kept = QFile::encodeName(journals.keptFolder());
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkpath(QFileInfo(journals.keptFolder()).path()));
    if (folder == QLatin1String("link")) {
        QVERIFY(QDir().mkpath(elsewhere));
        QCOMPARE(::chmod(QFile::encodeName(elsewhere).constData(), 0700), 0);
        QCOMPARE(::symlink(QFile::encodeName(elsewhere).constData(), kept.constData()), 0);
    } else {
        QCOMPARE(::mkdir(kept.constData(), folder == QLatin1String("open") ? 0777 : 0700), 0);
        QCOMPARE(::chmod(kept.constData(), folder == QLatin1String("open") ? 0777 : 0700), 0);
        if (folder == QLatin1String("others"))
            QCOMPARE(::chown(kept.constData(), AsUnprivilegedUser::Nobody, AsUnprivilegedUser::NoGroup), 0);
    }
    const QString first = journals.keptFolder() + u'/' + name + u'.' + stamp;
    if (folder == QLatin1String("taken"))
        QVERIFY(journalTestWrite(first, "KEPT BEFORE"));

    const RecoveryOutcome outcome = RecoverInterruptedSave(path);
    QCOMPARE(journalTestBytes(path), QByteArray("THEIRS\r\n"));
    if (keptLength == 0) {
        QCOMPARE(outcome.kind, RecoveryOutcome::Kind::Failed);
        QCOMPARE(outcome.message,
                 QStringLiteral("A save of %1 was cut short, and the file has been changed since. It was left as it is, "
                                "but its content from before that save could not be kept in %2: %3. It stays in %4.")
                     .arg(path, journals.keptFolder(), why, journal));
        QVERIFY(QFile::exists(journal));
        QCOMPARE(QDir(folder == QLatin1String("link") ? elsewhere : journals.keptFolder())
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList());
        // Made the user's alone, the folder takes it.
        if (folder == QLatin1String("link"))
            QVERIFY(QFile::remove(journals.keptFolder()) && QDir().mkdir(journals.keptFolder()));
        QCOMPARE(::chown(kept.constData(), ::geteuid(), ::getegid()), 0);
        QCOMPARE(::chmod(kept.constData(), 0700), 0);
        const RecoveryOutcome again = RecoverInterruptedSave(path);
        QCOMPARE(again.kind, RecoveryOutcome::Kind::Kept);
        QCOMPARE(journalTestBytes(again.kept), old);
        QVERIFY(!QFile::exists(journal));
        return;
    }
    QCOMPARE(outcome.kind, RecoveryOutcome::Kind::Kept);
    const QByteArray keptName = QFile::encodeName(QFileInfo(outcome.kept).fileName());
    const QByteArray expectedName = QFile::encodeName(name).left(keptLength) + '.' + stamp.toLatin1()
                                  + (folder == QLatin1String("taken") ? "-2" : "");
    QCOMPARE(keptName, expectedName);
    QVERIFY(keptName.size() <= 255);
    QCOMPARE(QString::fromUtf8(keptName).toUtf8(), keptName);  // not cut inside a character
    QCOMPARE(QFileInfo(outcome.kept).path(), journals.keptFolder());
    QCOMPARE(journalTestBytes(outcome.kept), old);
    QCOMPARE(journalTestMode(outcome.kept), 0600);
    if (folder == QLatin1String("taken"))
        QCOMPARE(journalTestBytes(first), QByteArray("KEPT BEFORE"));
    QCOMPARE(journals.journals(), QStringList());
}

// When the old content cannot be kept apart, the journal keeps it: the
// outcome says so, and a save waits until it can be.
void tst_SaveJournal::oldContentThatCannotBeKeptStays()
{
    JournalFolderForTest journals;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("O3000.NC"));
    const QByteArray old = journalTestProgram(800, "OLD");
    QVERIFY(journalTestLeaveChangedSince(path, old));
    const QString journal = SaveJournalFolder() + u'/' + journals.journals().value(0);
    const QByteArray data = qgetenv("XDG_DATA_HOME");
    QVERIFY(journalTestWrite(dir.filePath(QStringLiteral("blocker")), "a file, not a folder"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("blocker/data"))));
    const RecoveryOutcome outcome = RecoverInterruptedSave(path);
    const WriteOutcome saved = WriteFileAtomically(path, "MINE\r\n");
    qputenv("XDG_DATA_HOME", data);
    QCOMPARE(outcome.kind, RecoveryOutcome::Kind::Failed);
    QCOMPARE(outcome.message,
             QStringLiteral("A save of %1 was cut short, and the file has been changed since. It was left as it is, but "
                            "its content from before that save could not be kept in %2: Not a directory. It stays in %3.")
                 .arg(path, dir.filePath(QStringLiteral("blocker/data/Talvex/kept")), journal));
    QVERIFY(!saved.ok);
    QCOMPARE(saved.error, outcome.message);
    QCOMPARE(journalTestBytes(path), QByteArray("THEIRS\r\n"));
    QVERIFY(QFile::exists(journal));

    QCOMPARE(RecoverInterruptedSave(path).kind, RecoveryOutcome::Kind::Kept);
    QCOMPARE(journalTestBytes(journals.keptFolder() + u'/' + journals.kept().value(0)), old);
    QCOMPARE(journalTestBytes(path), QByteArray("THEIRS\r\n"));
}

// A torn file that may not be written stays torn, and the message says
// what its journal keeps: after an append only the old length, where it
// said the old content.
void tst_SaveJournal::failedRollbackSaysWhatIsKept_data()
{
    QTest::addColumn<bool>("append");
    QTest::newRow("save") << false;
    QTest::newRow("append") << true;
}

void tst_SaveJournal::failedRollbackSaysWhatIsKept()
{
    QFETCH(bool, append);
    QTemporaryDir dir;
    QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    QVERIFY(AsUnprivilegedUser::GiveToUser(dir.path()));
    const QByteArray cache = qgetenv("XDG_CACHE_HOME");
    const QByteArray data = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.filePath(QStringLiteral("cache"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
    const QString path = dir.filePath(QStringLiteral("LOG.NC"));
    const QByteArray old = journalTestProgram(300, "OLD");
    const QByteArray added = journalTestProgram(300, "NEW");
    RecoveryOutcome outcome;
    QString journal;
    bool left = false;
    {
        // Root writes every file: the file's owner, who has made it read-only, is not root.
        AsUnprivilegedUser user;
        if (journalTestWrite(path, old)) {
            const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
            SaveJournal cutShort;
            int error = 0;
            QString cause;
            const QByteArrayView view(added);
            // Cut short at a block's end: for an append, that of the block the old end is in.
            const qsizetype written = append ? (old.size() / 4096 + 1) * 4096 - old.size() : 4096;
            left = fd >= 0 && cutShort.begin(QFile::encodeName(path), fd, {&view, 1}, append, &error, &cause)
                && ::pwrite(fd, added.constData(), std::size_t(written), append ? old.size() : 0) == written;
            journal = cutShort.path();
            if (fd >= 0)
                ::close(fd);
        }
        left = left && ::chmod(QFile::encodeName(path).constData(), 0444) == 0;
        outcome = RecoverInterruptedSave(path);
    }
    qputenv("XDG_CACHE_HOME", cache);
    qputenv("XDG_DATA_HOME", data);
    QVERIFY(left);
    QCOMPARE(outcome.kind, RecoveryOutcome::Kind::Failed);
    QCOMPARE(outcome.message, QStringLiteral("A save of %1 was cut short, and the file could not be put back as it was "
                                             "before that save: Permission denied. Its old %2 is kept in %3.")
                                  .arg(path, append ? QStringLiteral("length") : QStringLiteral("content"), journal));
    QVERIFY(QFile::exists(journal));
}

// A save that found the journal of the file busy (another save of it
// running) and began just after that save was killed opened the journal
// with O_CREAT alone and emptied it: the only copy of the file's old
// content went, and the next open "put back" the torn file. A save now
// makes its journal anew or not at all, and rolls back one left first.
void tst_SaveJournal::saveMeetingAJournalLeftRollsItBackFirst()
{
    JournalFolderForTest journals;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("O1000.NC"));
    const QByteArray old = journalTestProgram(1000, "OLD");
    QVERIFY(journalTestWrite(path, old));
    QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(dir.filePath(QStringLiteral("COPY.NC"))).constData()), 0);
    QVERIFY(journalTestLeaveTorn(path, journalTestProgram(900, "FIRST")));
    QVERIFY(journalTestBytes(path) != old);

    QList<RecoveryOutcome::Kind> heard;
    const RecoveryReporter before =
        SetRecoveryReporter([&](const RecoveryOutcome& outcome) { heard << outcome.kind; });
    const QByteArray next = journalTestProgram(900, "SECOND");
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    QVERIFY(fd >= 0);
    {
        SaveJournal second;
        const QByteArrayView view(next);
        int error = 0;
        QString cause;
        QVERIFY2(second.begin(QFile::encodeName(path), fd, {&view, 1}, false, &error, &cause), qPrintable(cause));
        QCOMPARE(heard, QList<RecoveryOutcome::Kind>{RecoveryOutcome::Kind::Restored});
        QCOMPARE(journalTestBytes(path), old);
        // Killed in its turn after its first block.
        QCOMPARE(::pwrite(fd, next.constData(), 4096, 0), ssize_t(4096));
    }
    ::close(fd);
    SetRecoveryReporter(before);
    QCOMPARE(RecoverInterruptedSave(path).kind, RecoveryOutcome::Kind::Restored);
    QCOMPARE(journalTestBytes(path), old);
    QCOMPARE(journals.journals(), QStringList());
}

// The flush of the journal folder, which makes the journal's name last,
// went unchecked: a save went on to change the file though its journal
// might not survive a crash. It fails now, the file untouched.
void tst_SaveJournal::journalFolderThatCannotBeFlushedStopsTheSave_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("kept");
    QTest::newRow("save") << "replace" << "old content";
    QTest::newRow("append") << "append" << "old length";
}

void tst_SaveJournal::journalFolderThatCannotBeFlushedStopsTheSave()
{
    QFETCH(QString, step);
    QFETCH(QString, kept);
    if (const QString why = journalTestStraceMissing(); !why.isEmpty())
        QSKIP(qPrintable(why));
    JournalFolderForTest journals;
    QVERIFY(journals.make());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("O1000.NC"));
    const QString content = dir.filePath(QStringLiteral("content"));
    const QByteArray old = journalTestProgram(300, "OLD");
    QVERIFY(journalTestWrite(path, old));
    QVERIFY(journalTestWrite(content, journalTestProgram(200, "NEW")));
    QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(dir.filePath(QStringLiteral("COPY.NC"))).constData()), 0);
    QCOMPARE(journalTestInjected({step, path, content}, QStringLiteral("fsync"), 1, QStringLiteral("error=EIO"),
                                 SaveJournalFolder()),
             QStringLiteral("failed: Input/output error (the %1 could not be kept in %2 until the save is done)")
                 .arg(kept, SaveJournalFolder()));
    QCOMPARE(journalTestBytes(path), old);
    QCOMPARE(journals.journals(), QStringList());
}

// A FIFO at a journal's name hung every open and save of the file; a
// journal folder or journal that another user owns, or others may enter,
// was used all the same. Recovery leaves them alone, but says that the file
// may be torn (it said nothing); a save in place or an append refuses,
// saying what is wrong (an append, that its old length is to be kept).
void tst_SaveJournal::untrustedJournalsAreLeftAlone_data()
{
    QTest::addColumn<QString>("spoil");
    QTest::addColumn<QString>("why");      // what recovery says of it
    QTest::addColumn<QString>("refusal");  // %1: the journal folder, %2: the journal, %3: what it keeps
    const QString notRegular =
        QStringLiteral("File exists (%2, where the %3 is to be kept until the save is done, is not a regular file)");
    QTest::newRow("a FIFO at the journal's name") << "fifo" << "it is not a regular file" << notRegular;
    QTest::newRow("a link at the journal's name") << "link" << "it is a symbolic link" << notRegular;
    QTest::newRow("journal folder of another user")
        << "folder owner" << "the folder it lies in is owned by another user"
        << "Permission denied (the folder %1, which keeps the %3 until the save is done, is owned by another user)";
    QTest::newRow("journal folder open to others")
        << "folder mode" << "the folder it lies in is open to other users"
        << "Permission denied (the folder %1, which keeps the %3 until the save is done, is open to other users)";
    QTest::newRow("journal open to others")
        << "journal mode" << "it is open to other users"
        << "Permission denied (%2, where the %3 is to be kept until the save is done, is open to other users)";
}

void tst_SaveJournal::untrustedJournalsAreLeftAlone()
{
    QFETCH(QString, spoil);
    QFETCH(QString, why);
    QFETCH(QString, refusal);
    if (spoil == QLatin1String("folder owner") && ::geteuid() != 0)
        QSKIP("only root can give the journal folder to another user");
    JournalFolderForTest journals;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("O1000.NC"));
    const QString content = dir.filePath(QStringLiteral("content"));
    const QByteArray old = journalTestProgram(1000, "OLD");
    QVERIFY(journalTestWrite(path, old));
    QVERIFY(journalTestWrite(content, "N10 M30\r\n"));
    QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(dir.filePath(QStringLiteral("COPY.NC"))).constData()), 0);
    const QString journal = journalTestJournalOf(path);
    QVERIFY(!journal.isEmpty());
    const QByteArray folder = QFile::encodeName(SaveJournalFolder());
    const QByteArray moved = QFile::encodeName(dir.filePath(QStringLiteral("moved.journal")));
    if (spoil == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(journal).constData(), 0600), 0);
    } else {
        // A torn file that the journal would put back.
        QVERIFY(journalTestLeaveTorn(path, journalTestProgram(900, "NEW")));
        if (spoil == QLatin1String("link")) {
            QCOMPARE(::rename(QFile::encodeName(journal).constData(), moved.constData()), 0);
            QCOMPARE(::symlink(moved.constData(), QFile::encodeName(journal).constData()), 0);
        } else if (spoil == QLatin1String("folder owner")) {
            QCOMPARE(::chown(folder.constData(), AsUnprivilegedUser::Nobody, AsUnprivilegedUser::NoGroup), 0);
        } else if (spoil == QLatin1String("folder mode")) {
            QCOMPARE(::chmod(folder.constData(), 0755), 0);
        } else {
            QCOMPARE(::chmod(QFile::encodeName(journal).constData(), 0644), 0);
        }
    }
    const QByteArray left = journalTestBytes(path);

    // Each in a process of its own, which is ended should it hang.
    QCOMPARE(journalTestRun({QStringLiteral("recover"), path}),
             (QStringList{QStringLiteral("refused"),
                          QStringLiteral("The file %1 was left as it is, but it may be part new, part old: a save of it "
                                         "was cut short, and its journal %2 was not used, as %3.")
                              .arg(path, journal, why)}));
    QCOMPARE(journalTestBytes(path), left);
    const QString refused = QStringLiteral("failed: ")
                          + QString(refusal).replace(QLatin1String("%1"), SaveJournalFolder()).replace(QLatin1String("%2"), journal);
    QCOMPARE(journalTestRun({QStringLiteral("replace"), path, content}),
             QStringList{QString(refused).replace(QLatin1String("%3"), QLatin1String("old content"))});
    QCOMPARE(journalTestRun({QStringLiteral("append"), path, content}),
             QStringList{QString(refused).replace(QLatin1String("%3"), QLatin1String("old length"))});
    QCOMPARE(journalTestBytes(path), left);

    // Made right again, the journal that was left alone puts the file back.
    if (spoil == QLatin1String("fifo"))
        return;
    if (spoil == QLatin1String("link"))
        QCOMPARE(::rename(moved.constData(), QFile::encodeName(journal).constData()), 0);
    else if (spoil == QLatin1String("folder owner"))
        QCOMPARE(::chown(folder.constData(), ::geteuid(), ::getegid()), 0);
    else if (spoil == QLatin1String("folder mode"))
        QCOMPARE(::chmod(folder.constData(), 0700), 0);
    else
        QCOMPARE(::chmod(QFile::encodeName(journal).constData(), 0600), 0);
    QCOMPARE(RecoverInterruptedSave(path).kind, RecoveryOutcome::Kind::Restored);
    QCOMPARE(journalTestBytes(path), old);
}

namespace {

void journalTestPut(QByteArray& bytes, quint64 value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes += char((value >> (8 * i)) & 0xFF);
}

}  // namespace

// A journal whose sizes were near 2^63 overflowed a signed sum while it was
// read (undefined behaviour); a recorded path holding a NUL was accepted.
// Neither is acted on: the file stays as it is. Nor is such a journal
// dropped without a word (it went, with the file possibly torn and its old
// content nowhere else): it is kept apart, and the user hears that the file
// may be torn.
void tst_SaveJournal::damagedJournalsAreNotActedOn_data()
{
    QTest::addColumn<QByteArray>("journal");  // empty: a journal whose path holds a NUL
    const QByteArray magic("TVXJRNL\n");
    QByteArray first = magic;  // version, kind, device, inode, old size, path length, reserved, checksum
    for (const auto& [value, size] : {std::pair<quint64, int>{1, 4}, {1, 4}, {1, 8}, {2, 8},
                                      {(quint64(1) << 63) - 16, 8}, {8, 4}, {0, 4}, {0, 8}})
        journalTestPut(first, value, size);
    QTest::newRow("old size near 2^63, first form") << first + QByteArray("/tmp/O1\0", 8);
    // version, kind, device, inode, birth (seconds, nanoseconds), flags, old size, new size, path length, reserved, checksum
    const auto second = [&](quint64 kind, quint64 oldSize, quint64 newSize) {
        QByteArray bytes = magic;
        for (const auto& [value, size] : {std::pair<quint64, int>{2, 4}, {kind, 4}, {1, 8}, {2, 8}, {0, 8}, {0, 4},
                                          {0, 4}, {oldSize, 8}, {newSize, 8}, {8, 4}, {0, 4}, {0, 8}})
            journalTestPut(bytes, value, size);
        return bytes + QByteArray("/tmp/O1\0", 8);
    };
    QTest::newRow("old size near 2^63") << second(1, (quint64(1) << 63) - 16, 100);
    QTest::newRow("new size near 2^63") << second(1, 100, (quint64(1) << 63) - 16);
    QTest::newRow("appended length past 2^63") << second(2, (quint64(1) << 63) - 16, quint64(1) << 62);
    QTest::newRow("NUL in the recorded path") << QByteArray();
}

void tst_SaveJournal::damagedJournalsAreNotActedOn()
{
    QFETCH(QByteArray, journal);
    JournalFolderForTest journals;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("O1000.NC"));
    QVERIFY(journalTestWrite(path, journalTestProgram(1000, "OLD")));
    const QString name = journalTestJournalOf(path);
    if (journal.isEmpty()) {
        // Whole, and of this file, but its path names this file and more.
        QVERIFY(journalTestLeaveTorn(path, journalTestProgram(900, "NEW"),
                                     QFile::encodeName(path) + QByteArray("\0/elsewhere", 10)));
    } else {
        QVERIFY(journalTestWrite(name, journal));
        QCOMPARE(::chmod(QFile::encodeName(name).constData(), 0600), 0);
    }
    const QByteArray left = journalTestBytes(path);
    const QByteArray damaged = journalTestBytes(name);
    const RecoveryOutcome outcome = RecoverInterruptedSave(path);
    QCOMPARE(outcome.kind, RecoveryOutcome::Kind::Damaged);
    QCOMPARE(journalTestBytes(path), left);
    QCOMPARE(journalTestBytes(outcome.kept), damaged);
    QCOMPARE(QFileInfo(outcome.kept).path(), journals.keptFolder());
    QVERIFY(!QFile::exists(name));
    QVERIFY(outcome.message.contains(path) && outcome.message.contains(outcome.kept));
    QCOMPARE(RecoverInterruptedSave(path).kind, RecoveryOutcome::Kind::Nothing);
}

// The journal fuzzer's seeds, then inputs drawn at random (a bounded run
// that needs no fuzzer): the file changes only when its journal may put it
// back, and then to its old content.
void tst_SaveJournal::fuzzSeedsKeepTheRule()
{
    const QDir seeds(qEnvironmentVariable("TALVEX_SOURCE_DIR") + QStringLiteral("/tests/platform/files/fuzz/seeds"));
    const QStringList names = seeds.entryList(QDir::Files, QDir::Name);
    QVERIFY(!names.isEmpty());
    QList<QByteArray> inputs;
    for (const QString& name : names)
        inputs << journalTestBytes(seeds.filePath(name));
    QRandomGenerator random(20261211);
    for (int i = 0; i < 120; ++i) {
        QByteArray input(8 + random.bounded(40), Qt::Uninitialized);
        for (char& c : input)
            c = char(random.bounded(256));
        input[0] = char(i % 2);  // a save or an append: raw journals are the seeds' part
        inputs << input;
    }
    // In memory where the system has it: every journal is flushed.
    const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    QTemporaryDir dir(base + QStringLiteral("/talvex-journal-XXXXXX"));
    QVERIFY(dir.isValid());
    const QByteArray cache = qgetenv("XDG_CACHE_HOME");
    const QByteArray data = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.filePath(QStringLiteral("cache"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
    for (const QByteArray& input : inputs)
        journalfuzz::CheckInput(input.constData(), std::size_t(input.size()), dir.path());
    qputenv("XDG_CACHE_HOME", cache);
    qputenv("XDG_DATA_HOME", data);
}

// Written in place (or appended) in writes that end on block boundaries,
// whatever the pieces: runs of small ones gathered, large ones cut.
void tst_SaveJournal::piecesAreWrittenInPlaceInOrder_data()
{
    QTest::addColumn<bool>("append");
    QTest::addColumn<QList<QByteArray>>("pieces");
    QList<QByteArray> mixed{journalTestProgram(40000, "FIRST"), "(MIDDLE)\r\n"};
    for (int i = 0; i < 1500; ++i)
        mixed.append(i % 3 == 0 ? QByteArray() : "N" + QByteArray::number(i) + "\r\n");
    mixed.append(journalTestProgram(30000, "LAST"));
    QTest::newRow("in place") << false << mixed;
    QTest::newRow("appended") << true << mixed;
    QTest::newRow("appended, small ones only") << true << mixed.mid(1, 1501);
}

void tst_SaveJournal::piecesAreWrittenInPlaceInOrder()
{
    QFETCH(bool, append);
    QFETCH(QList<QByteArray>, pieces);
    JournalFolderForTest journals;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("O1000.NC"));
    const QByteArray old = journalTestProgram(333, "OLD");
    QVERIFY(journalTestWrite(path, old));
    QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(dir.filePath(QStringLiteral("COPY.NC"))).constData()), 0);
    const std::vector<QByteArrayView> views(pieces.begin(), pieces.end());
    const WriteOutcome outcome = append ? AppendToFile(path, views) : WriteFileAtomically(path, views);
    QVERIFY2(outcome.ok, qPrintable(outcome.error));
    QCOMPARE(journalTestBytes(path), append ? old + pieces.join() : pieces.join());
    QCOMPARE(journals.journals(), QStringList());
}

// A journal that could not be written was reported as if the old content
// had been kept ("while the old content was kept in ...").
void tst_SaveJournal::journalOnAFullDiskSaysItWasNotKept()
{
    SmallDisk disk(64 * 1024);
    REQUIRE_SMALL_DISK(disk);
    const QByteArray cache = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(disk.path(QStringLiteral("cache"))));
    QVERIFY(QDir().mkpath(SaveJournalFolder()));
    QCOMPARE(::chmod(QFile::encodeName(SaveJournalFolder()).constData(), 0700), 0);
    disk.fillLeaving(4096);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("O1000.NC"));
    const QByteArray old = journalTestProgram(6000, "OLD");
    QVERIFY(journalTestWrite(path, old));
    QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(dir.filePath(QStringLiteral("COPY.NC"))).constData()), 0);
    const WriteOutcome outcome = WriteFileAtomically(path, "N10 M30\r\n");
    const QString folder = SaveJournalFolder();
    const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    qputenv("XDG_CACHE_HOME", cache);
    QVERIFY(!outcome);
    QCOMPARE(outcome.error, QStringLiteral("No space left on device (the old content could not be kept in %1 until the "
                                           "save is done)")
                                .arg(folder));
    QCOMPARE(journalTestBytes(path), old);
    QCOMPARE(left, QStringList());
}

// A program that opens the file while another saves it in place must not
// roll that save back: the saver holds its journal's lock.
void tst_SaveJournal::saveGoingOnIsNotRolledBack()
{
    JournalFolderForTest journals;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("PART.NC"));
    QVERIFY(journalTestWrite(path, "OLD"));
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    QVERIFY(fd >= 0);
    SaveJournal journal;
    int error = 0;
    QString cause;
    const QByteArrayView next("NEW");
    QVERIFY(journal.begin(QFile::encodeName(path), fd, {&next, 1}, false, &error, &cause));
    QCOMPARE(::pwrite(fd, "NEW", 3, 0), ssize_t(3));
    QCOMPARE(RecoverInterruptedSave(path).kind, RecoveryOutcome::Kind::Nothing);
    QCOMPARE(journalTestBytes(path), QByteArray("NEW"));
    journal.finish();
    ::close(fd);
    QCOMPARE(journals.journals(), QStringList());
    QCOMPARE(RecoverInterruptedSave(path).kind, RecoveryOutcome::Kind::Nothing);
    QCOMPARE(journalTestBytes(path), QByteArray("NEW"));
}

// Temporaries interrupted saves left beside a file went nowhere: three kills
// of a large save left three copies. The next save removes those of the
// suite's own pattern that no save going on holds, and nothing else.
void tst_SaveJournal::leftTemporariesGoAtTheNextSave()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("PART.NC"));
    QVERIFY(journalTestWrite(path, "OLD"));
    const QStringList left{QStringLiteral(".PART.NC.talvex-a1B2c3"), QStringLiteral(".PART.NC.talvex-Zz9Yy8")};
    const QStringList others{QStringLiteral(".PART.NC.talvex-held01"), QStringLiteral(".PART.NC.Ab12Cd"),
                             QStringLiteral(".PART.NC.talvex-toolong"), QStringLiteral(".OTHER.NC.talvex-a1B2c3"),
                             QStringLiteral("PART.NC.talvex-a1B2c3")};
    for (const QString& name : left + others)
        QVERIFY(journalTestWrite(dir.filePath(name), "partial"));
    // One a save going on holds.
    const int held = ::open(QFile::encodeName(dir.filePath(others[0])).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(held >= 0);
    QCOMPARE(::flock(held, LOCK_EX), 0);

    QVERIFY(WriteFileAtomically(path, "NEW").ok);
    ::close(held);
    QStringList expected = others;
    expected.append(QStringLiteral("PART.NC"));
    expected.sort();
    QStringList found = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    found.sort();
    QCOMPARE(found, expected);
}

REGISTER_TEST(tst_SaveJournal);
#include "tst_SaveJournal.moc"
