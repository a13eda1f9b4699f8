#include "platform/files/AtomicWrite.h"
#include "platform/files/KeptRecord.h"
#include "platform/files/KeptSave.h"
#include "platform/files/LongWait.h"
#include "shell/SaveMessages.h"
#include "platform/files/RecoveryReport.h"
#include "support/CutShortSave.h"
#include "support/KillAtCall.h"
#include "support/ScopedEnvironment.h"
#include "support/SmallDisk.h"
#include "support/TestRegistry.h"
#include "support/Unprivileged.h"

#include "fuzz/KeptFuzzCheck.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <climits>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <span>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace platform;

namespace {

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Written where it lies (the same inode), as another program's plain write.
bool overwrite(const QString& path, const QByteArray& bytes, int flags = O_TRUNC)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC | flags);
    const bool ok = fd >= 0 && ::write(fd, bytes.constData(), std::size_t(bytes.size())) == bytes.size();
    if (fd >= 0)
        ::close(fd);
    return ok;
}

// A program of exactly `size` bytes.
QByteArray text(qsizetype size, const char* word)
{
    QByteArray program;
    program.reserve(size + 64);
    for (int n = 0; program.size() < size; ++n)
        program += "N" + QByteArray::number(n * 10) + " G01 X" + QByteArray::number(n % 97) + ' ' + word + "\r\n";
    program.truncate(size);
    return program;
}

ino_t inodeOf(const QString& path)
{
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

bool hardLink(const QString& from, const QString& to)
{
    return ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// In memory where the system has it: every kept text is flushed, which a
// disk makes slow.
QString fastBase()
{
    return QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
}

// A folder of the test's own holding the files ("files/"), their second
// names ("links/") and the kept folder ("data/"), which $XDG_DATA_HOME
// points at while it lives ($XDG_CACHE_HOME at "cache/").
class Scratch {
public:
    explicit Scratch(const QString& base = fastBase()) : dir_(base + QStringLiteral("/talvex-kept-XXXXXX"))
    {
        environment_.Set("XDG_DATA_HOME", QFile::encodeName(dir_.filePath(QStringLiteral("data"))));
        environment_.Set("XDG_CACHE_HOME", QFile::encodeName(dir_.filePath(QStringLiteral("cache"))));
        QDir(dir_.path()).mkpath(QStringLiteral("files"));
        QDir(dir_.path()).mkpath(QStringLiteral("links"));
    }
    bool valid() const { return dir_.isValid(); }
    QString path(const QString& name) const { return dir_.filePath(name); }
    QString file(const QString& name) const { return dir_.filePath(QStringLiteral("files/") + name); }
    QString link(const QString& name) const { return dir_.filePath(QStringLiteral("links/") + name); }
    QString keptFolder() const { return dir_.filePath(QStringLiteral("data/Talvex/kept")); }
    // The files in the kept folder and the folders of its files (records
    // and copies), by path.
    QStringList kept() const { return filesIn(keptFolder(), keptFolder() + QStringLiteral("/files/paths/")); }
    // The notes of the paths saves were of.
    QStringList notes() const { return filesIn(keptFolder() + QStringLiteral("/files/paths"), QString()); }
    QString keptEnding(const char* suffix) const
    {
        for (const QString& path : kept())
            if (path.endsWith(QLatin1String(suffix)))
                return path;
        return QString();
    }

private:
    static QStringList filesIn(const QString& folder, const QString& besides)
    {
        QStringList paths;
        QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (files.hasNext())
            if (const QString file = files.next(); besides.isEmpty() || !file.startsWith(besides))
                paths << file;
        paths.sort();
        return paths;
    }

    QTemporaryDir dir_;
    ScopedEnvironment environment_;
};

WriteOutcome saveOrAppend(const QString& path, const QByteArray& bytes, bool append)
{
    const QByteArrayView piece(bytes);
    return append ? AppendToFile(path, std::span<const QByteArrayView>(&piece, 1)) : WriteFileAtomically(path, bytes);
}

QString saveTool() { return QCoreApplication::applicationDirPath() + QStringLiteral("/save_tool"); }

// Why saves cannot be killed part way here; empty when they can.
QString straceMissing()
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

// Runs save_tool under strace, killed on entering the when-th `call`
// (counted on `on` alone when given); its output.
QString killedRun(const QStringList& step, const QString& call, int when, const QString& on = QString())
{
    QStringList arguments{QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                          QStringLiteral("-e"), QStringLiteral("inject=%1:signal=KILL:when=%2").arg(call).arg(when)};
    if (!on.isEmpty())
        arguments << QStringLiteral("-P") << on;
    QProcess traced;
    // LeakSanitizer does not run under ptrace.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
    traced.setProcessEnvironment(environment);
    traced.start(QStandardPaths::findExecutable(QStringLiteral("strace")), arguments + QStringList{saveTool()} + step);
    traced.waitForFinished(60000);
    return QString::fromLocal8Bit(traced.readAllStandardOutput()).trimmed();
}

// Starts save_tool under strace with these options (faults injected,
// calls slowed), leaks not looked for (LeakSanitizer does not run under ptrace).
void startTraced(QProcess* traced, const QStringList& options, const QStringList& step)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
    traced->setProcessEnvironment(environment);
    traced->start(QStandardPaths::findExecutable(QStringLiteral("strace")),
                  QStringList{QStringLiteral("-f"), QStringLiteral("-qq")} + options + QStringList{saveTool()} + step);
}

QString outputOf(QProcess& process) { return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed(); }

// save_tool's look at the file, in a process of its own: its kind and message.
QStringList lookInAnotherProcess(const QString& path)
{
    QProcess tool;
    tool.start(saveTool(), {QStringLiteral("look"), path});
    tool.waitForFinished(30000);
    return QString::fromLocal8Bit(tool.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// Runs a command as the second user (nobody) through setpriv; its exit status.
int asSecondUser(const QStringList& command)
{
    return QProcess::execute(QStringLiteral("setpriv"),
                             QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                         QStringLiteral("--clear-groups")}
                                 + command);
}

// Why the second user cannot be had here; empty when it can.
QString secondUserMissing()
{
    if (::geteuid() != 0)
        return QStringLiteral("only root can act as a second user (uid 65534)");
    if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        return QStringLiteral("setpriv is not installed (package util-linux)");
    return QString();
}

bool flipByte(const QString& path)
{
    QByteArray bytes = bytesOf(path);
    if (bytes.isEmpty())
        return false;
    bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x21);
    return overwrite(path, bytes);
}

bool cutToHalf(const QString& path) { return ::truncate(QFile::encodeName(path).constData(), bytesOf(path).size() / 2) == 0; }

// Where a whole text is: the first file among these holding it, exactly.
bool heldBy(const QByteArray& wanted, const QStringList& files)
{
    for (const QString& file : files)
        if (bytesOf(file) == wanted)
            return true;
    return false;
}

const char* const Events[] = {
    "nothing",
    "the new text written whole",
    "the old text written back",
    "another program's text",
    "a truncation",
    "an append",
    "another user's save",
    "a new file at its name",
    "the folder renamed",
    "opened through a link in another folder",
    "the record damaged",
    "the record cut short",
    "the record removed",
    "the old copy damaged",
    "the new copy cut short",
    "the old copy removed",
};

}  // namespace

class tst_KeptSave : public QObject {
    Q_OBJECT
private slots:
    // The texts checked are the suite's.
    void initTestCase() { SayFileTroublesInSuiteWords(); }
    void cutShortSaveLeavesEveryText_data();
    void cutShortSaveLeavesEveryText();
    void killedSaveLeavesEveryText_data();
    void killedSaveLeavesEveryText();
    void killedReplacingSaveLeavesOneWholeFile_data();
    void killedReplacingSaveLeavesOneWholeFile();
    void savesOfOneFileTakeTurns();
    void remountedFileSystemFindsItsRecord_data();
    void remountedFileSystemFindsItsRecord();
    void openReadsOnlyItsOwnRecords_data();
    void openReadsOnlyItsOwnRecords();
    void largeCopiesGoAfterTheSaveReturned();
    void userChoosesWhatTheFileHolds_data();
    void userChoosesWhatTheFileHolds();
    void saveGoingOnIsLeftAlone();
    void longNamesAreKeptToo_data();
    void longNamesAreKeptToo();
    void failedWritePutsTheOldTextBack_data();
    void failedWritePutsTheOldTextBack();
    void keptFolderOfAnotherUsersReachIsRefused_data();
    void keptFolderOfAnotherUsersReachIsRefused();
    void untrustedRecordsAreNotRead_data();
    void untrustedRecordsAreNotRead();
    void linksInSharedFoldersFollowTheKernelsRule_data();
    void linksInSharedFoldersFollowTheKernelsRule();
    void rootsSaveOfAnotherUsersFileIsKeptInRootsFolder();
    void oldJournalsBecomeKeptCopies_data();
    void oldJournalsBecomeKeptCopies();
    void recordsReadBackAsWritten_data();
    void recordsReadBackAsWritten();
    void fuzzSeedsKeepTheRule();
    void piecesAreWrittenInPlaceInOrder_data();
    void piecesAreWrittenInPlaceInOrder();
    void textsThatCannotBeKeptStopTheSave();
    void leftTemporariesGoAtTheNextSave();
    void openingWhileSavingFailsNoSave_data();
    void openingWhileSavingFailsNoSave();
    void anotherWriterDuringTheSaveKeepsEveryText_data();
    void anotherWriterDuringTheSaveKeepsEveryText();
    void nextSaveIsNotHeldWhileCopiesGo();
    void groupSharedFileSavedBothWaysAtOnce();
    void killedSaveOfAPathPastPathMaxIsSaid();
    void ioErrorBeforeThePutBackIsNamed();
    void refusalsAfterTheTextIsWholeStillSave_data();
    void refusalsAfterTheTextIsWholeStillSave();
    void waitForTheTurnNamesItsCause_data();
    void waitForTheTurnNamesItsCause();
};

// A save in place (or an append) stopped at each point a kill could come
// (before each step of keeping both texts, writing the file and removing
// the copies), then what another program, another user or the disk did
// before the next open. The open used to roll the file back on a guess of
// what had happened, losing a text whenever it guessed wrong. In every row
// now the open leaves the file byte for byte as it was, and every whole
// text that existed (the old one, the one being saved once the file was
// touched, another program's) is in the file or in a kept copy; a copy the
// row damages or removes is the row's loss, not the open's. Where the
// record is whole, the open says what it found: nothing for a finished
// save (whose files go), a save cut short naming both copies, or (once)
// another file at the saved path.
void tst_KeptSave::cutShortSaveLeavesEveryText_data()
{
    QTest::addColumn<bool>("append");
    QTest::addColumn<int>("nextSize");  // of the text saved (appended), the old one 5000 bytes
    QTest::addColumn<QString>("event");
    for (const char* event : Events) {
        QTest::addRow("in place, longer, %s", event) << false << 13000 << QString::fromLatin1(event);
        QTest::addRow("in place, as long, %s", event) << false << 5000 << QString::fromLatin1(event);
        QTest::addRow("in place, shorter, %s", event) << false << 3000 << QString::fromLatin1(event);
        QTest::addRow("append, %s", event) << true << 9000 << QString::fromLatin1(event);
    }
}

void tst_KeptSave::cutShortSaveLeavesEveryText()
{
    QFETCH(bool, append);
    QFETCH(int, nextSize);
    QFETCH(QString, event);
    const QByteArray old = text(5000, "OLD");
    const QByteArray next = text(nextSize, "NEW");
    const QByteArray whole = append ? old + next : next;
    const QByteArray theirs = text(7000, "THEIRS");
    const bool recordHarmed = event.startsWith(QLatin1String("the record"));
    const bool oldHarmed = event.startsWith(QLatin1String("the old copy"));
    const bool newHarmed = event.startsWith(QLatin1String("the new copy"));
    const bool secondUser = event == QLatin1String("another user's save");
    if (secondUser && !secondUserMissing().isEmpty())
        QSKIP(qPrintable(secondUserMissing()));

    // A kill at each call of the save that matters, until the save ends whole.
    const auto save = [&](const QString& path) {
        return [=] { return saveOrAppend(path, next, append).ok ? 0 : 1; };
    };
    bool ended = false;
    for (int step = 1; !ended && step < 1000; ++step) {
        const QByteArray row = QByteArray("killed at call ") + QByteArray::number(step);
        Scratch scratch;
        QVERIFY(scratch.valid());
        QString path = scratch.file(QStringLiteral("O1000.NC"));
        const QString link = scratch.link(QStringLiteral("O1000.NC"));
        QVERIFY(writeBytes(path, old) && hardLink(path, link));
        struct stat file {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &file), 0);
        const kill_at::Run run = kill_at::KillAt(save(path), kill_at::SaveCalls(), step, {}, {}, &file);
        ended = !run.killed;
        if (ended) {
            QCOMPARE(run.status, 0);
            QCOMPARE(bytesOf(path), whole);
        }
        const bool touched = run.writes > 0;
        // A save whose write was whole: what happens to the file next is
        // another program's doing, as after any save.
        const bool savedWhole = bytesOf(path) == whole;
        // Its record in place: the open finds it.
        const bool recorded = !scratch.keptEnding(".record").isEmpty();

        // What happens before the next open.
        QString opened = path;
        bool theirsWritten = false;
        bool overwritten = true;  // the file's content is another program's now
        bool orphaned = false;    // another file is at the saved path
        if (event == QLatin1String("nothing") || event == QLatin1String("the folder renamed")
            || event == QLatin1String("opened through a link in another folder") || recordHarmed || oldHarmed
            || newHarmed) {
            overwritten = false;
        } else if (event == QLatin1String("the new text written whole")) {
            QVERIFY(overwrite(path, whole));
        } else if (event == QLatin1String("the old text written back")) {
            QVERIFY(overwrite(path, old));
        } else if (event == QLatin1String("another program's text")) {
            QVERIFY(overwrite(path, theirs));
            theirsWritten = true;
        } else if (event == QLatin1String("a truncation")) {
            QCOMPARE(::truncate(QFile::encodeName(path).constData(), bytesOf(path).size() / 2), 0);
        } else if (event == QLatin1String("an append")) {
            QVERIFY(overwrite(path, "N99999 M30\r\n", O_APPEND));
        } else if (secondUser) {
            // Their save, in place (the file has two names), their texts in
            // a kept folder of their own.
            QTemporaryDir theirHome(fastBase() + QStringLiteral("/talvex-other-XXXXXX"));
            QVERIFY(AsUnprivilegedUser::GiveToUser(theirHome.path()));
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0666), 0);
            QCOMPARE(::chmod(QFile::encodeName(scratch.path(QString())).constData(), 0755), 0);
            ScopedEnvironment theirData;
            theirData.Set("XDG_DATA_HOME", QFile::encodeName(theirHome.filePath(QStringLiteral("data"))));
            AsUnprivilegedUser user;
            REQUIRE_UNPRIVILEGED(user);
            const WriteOutcome theirSave = WriteFileAtomically(path, theirs);
            QVERIFY2(theirSave.ok, qPrintable(theirSave.error));
            theirsWritten = true;
        } else if (event == QLatin1String("a new file at its name")) {
            QVERIFY(writeBytes(path + QStringLiteral(".new"), theirs));
            QCOMPARE(::rename(QFile::encodeName(path + QStringLiteral(".new")).constData(), QFile::encodeName(path).constData()), 0);
            theirsWritten = true;
            orphaned = true;
        }
        if (event == QLatin1String("the folder renamed")) {
            QVERIFY(QDir(scratch.path(QString())).rename(QStringLiteral("files"), QStringLiteral("moved")));
            path = scratch.path(QStringLiteral("moved/O1000.NC"));
            opened = path;
        } else if (event == QLatin1String("opened through a link in another folder")) {
            opened = link;
        }
        const QString record = scratch.keptEnding(".record");
        const QString oldCopy = scratch.keptEnding(".old");
        const QString newCopy = scratch.keptEnding(".new");
        const bool written = !record.isEmpty() && !bytesOf(record).isEmpty();
        if (event == QLatin1String("the record damaged") && written)
            QVERIFY(flipByte(record));
        else if (event == QLatin1String("the record cut short") && !record.isEmpty())
            QVERIFY(cutToHalf(record));
        else if (event == QLatin1String("the record removed") && !record.isEmpty())
            QVERIFY(QFile::remove(record));
        else if (event == QLatin1String("the old copy damaged") && !oldCopy.isEmpty() && !bytesOf(oldCopy).isEmpty())
            QVERIFY(flipByte(oldCopy));
        else if (event == QLatin1String("the new copy cut short") && !newCopy.isEmpty() && !bytesOf(newCopy).isEmpty())
            QVERIFY(cutToHalf(newCopy));
        else if (event == QLatin1String("the old copy removed") && !oldCopy.isEmpty())
            QVERIFY(QFile::remove(oldCopy));

        // The open.
        const QByteArray atPath = bytesOf(path);
        const QByteArray atLink = bytesOf(link);
        const ino_t inode = inodeOf(path);
        const RecoveryOutcome found = LookForKeptSaveUnreported(opened);
        QVERIFY2(bytesOf(path) == atPath && bytesOf(link) == atLink && inodeOf(path) == inode, row.constData());

        // Every whole text that existed is somewhere.
        const QStringList holders = QStringList{path, link} + scratch.kept();
        const bool finished = atLink == whole;
        if (theirsWritten)
            QVERIFY2(heldBy(theirs, holders), row.constData());
        if (touched && !newHarmed && !savedWhole)
            QVERIFY2(heldBy(whole, holders), qPrintable(row + ": the text being saved is lost"));
        if ((touched || !overwritten) && !oldHarmed && !finished && !savedWhole)
            QVERIFY2(heldBy(old, holders), qPrintable(row + ": the text before the save is lost"));

        // What the open says, where the record is whole.
        const bool recordThere = recorded && !recordHarmed;
        using Kind = RecoveryOutcome::Kind;
        if (!recordThere)
            continue;
        if (orphaned) {
            QVERIFY2(found.kind == Kind::Orphaned, qPrintable(row + ": " + RecoveryMessage(found)));
            QVERIFY(RecoveryMessage(found).contains(path));
            QCOMPARE(LookForKeptSaveUnreported(opened).kind, Kind::Nothing);  // said once
            const RecoveryOutcome underLink = LookForKeptSaveUnreported(link);
            QCOMPARE(underLink.kind, finished ? Kind::Nothing : Kind::CutShort);
            continue;
        }
        if (atPath == whole) {
            QVERIFY2(found.kind == Kind::Nothing, qPrintable(row + ": " + RecoveryMessage(found)));
            QCOMPARE(scratch.kept() + scratch.notes(), QStringList());
            continue;
        }
        QVERIFY2(found.kind == Kind::CutShort, qPrintable(row + ": " + RecoveryMessage(found)));
        QVERIFY2(RecoveryMessage(found).contains(opened), qPrintable(RecoveryMessage(found)));
        QCOMPARE(found.path, opened);
        if (savedWhole)
            continue;  // its copies may be going already
        KeptTrouble error;
        if (!newHarmed) {
            QVERIFY2(RecoveryMessage(found).contains(found.newCopy) && !found.newCopy.isEmpty(), qPrintable(RecoveryMessage(found)));
            QCOMPARE(ReadKeptText(found, KeptText::BeingSaved, &error), std::optional<QByteArray>(whole));
        } else {
            QCOMPARE(ReadKeptText(found, KeptText::BeingSaved, &error), std::nullopt);
        }
        if (!oldHarmed) {
            QVERIFY2(RecoveryMessage(found).contains(found.oldCopy) && !found.oldCopy.isEmpty(), qPrintable(RecoveryMessage(found)));
            QCOMPARE(ReadKeptText(found, KeptText::Before, &error), std::optional<QByteArray>(old));
        } else {
            QCOMPARE(ReadKeptText(found, KeptText::Before, &error), std::nullopt);
        }
    }
}

// The table's kill points for real: save_tool's save in place (the file
// has a second name) or append, killed by strace on entering a system
// call, then the next open in another process.
void tst_KeptSave::killedSaveLeavesEveryText_data()
{
    QTest::addColumn<QString>("step");   // of save_tool
    QTest::addColumn<QString>("call");   // killed on entering the n-th of these
    QTest::addColumn<int>("when");
    QTest::addColumn<QString>("on");     // counted on the file alone ("file"), or on all
    QTest::addColumn<QString>("said");   // by the next open
    QTest::addColumn<bool>("touched");   // the file was written part way
    // With the kept folder there: the flushes of the folders made for the
    // file's (1, 2), the old copy (3), the new copy (4), the record (5),
    // the folders made for the note of its path (6, 7), the note (8), the
    // file's folder (9), then the file (10). Killed while the copies are
    // written, a save never touched the file: its leftovers go at the next
    // open of the file, which says nothing (the old copy may be cut short).
    QTest::newRow("in place, making the file's folder") << "replace" << "fsync" << 2 << "" << "nothing" << false;
    QTest::newRow("in place, copying the old text") << "replace" << "pwrite64" << 1 << "" << "nothing" << false;
    QTest::newRow("in place, keeping the old text") << "replace" << "fsync" << 3 << "" << "nothing" << false;
    QTest::newRow("in place, copying the new text") << "replace" << "pwrite64" << 3 << "" << "nothing" << false;
    QTest::newRow("in place, keeping the new text") << "replace" << "fsync" << 4 << "" << "nothing" << false;
    QTest::newRow("in place, writing the record") << "replace" << "fsync" << 5 << "" << "nothing" << false;
    QTest::newRow("in place, noting its path") << "replace" << "fsync" << 8 << "" << "nothing" << false;
    QTest::newRow("append, keeping the old text") << "append" << "fsync" << 3 << "" << "nothing" << false;
    QTest::newRow("in place, flushing the folder") << "replace" << "fsync" << 9 << "" << "cut short" << false;
    QTest::newRow("in place, between two writes") << "replace" << "write" << 2 << "file" << "cut short" << true;
    // The file written whole, not yet flushed: a finished save.
    QTest::newRow("in place, before the file's flush") << "replace" << "fsync" << 10 << "" << "nothing" << true;
    QTest::newRow("in place, removing the copies") << "replace" << "unlinkat" << 1 << "" << "nothing" << true;
    QTest::newRow("append, between two writes") << "append" << "write" << 2 << "file" << "cut short" << true;
    QTest::newRow("append, removing the copies") << "append" << "unlinkat" << 1 << "" << "nothing" << true;
}

void tst_KeptSave::killedSaveLeavesEveryText()
{
    QFETCH(QString, step);
    QFETCH(QString, call);
    QFETCH(int, when);
    QFETCH(QString, on);
    QFETCH(QString, said);
    QFETCH(bool, touched);
    if (const QString why = straceMissing(); !why.isEmpty())
        QSKIP(qPrintable(why));
    QVERIFY2(QFile::exists(saveTool()), qPrintable(saveTool()));
    Scratch scratch;
    const bool append = step == QLatin1String("append");
    const QString path = scratch.file(QStringLiteral("O1000.NC"));
    const QString content = scratch.path(QStringLiteral("content"));
    const QByteArray old = text(5000, "OLD");
    // More than a megabyte: written in two writes.
    const QByteArray next = text((qsizetype(1) << 20) + 9000, "NEW");
    const QByteArray whole = append ? old + next : next;
    QVERIFY(writeBytes(path, old) && writeBytes(content, next));
    QVERIFY(hardLink(path, scratch.link(QStringLiteral("O1000.NC"))));
    QVERIFY(QDir().mkpath(scratch.keptFolder()));
    const QString output = killedRun({step, path, content}, call, when, on == QLatin1String("file") ? path : QString());
    QVERIFY2(!output.contains(QLatin1String("saved")), "the save was not cut short");
    const QByteArray atKill = bytesOf(path);
    QVERIFY(touched ? atKill != old : atKill == old);
    // Another file of that name, in another folder, is not that file.
    const QString other = scratch.path(QStringLiteral("O1000.NC"));
    QVERIFY(writeBytes(other, text(700, "OTHER")));
    if (!touched)
        QCOMPARE(lookInAnotherProcess(other).value(0), QStringLiteral("nothing"));
    const QStringList look = lookInAnotherProcess(path);
    QCOMPARE(look.value(0), said);
    QCOMPARE(bytesOf(path), atKill);
    const QStringList holders = QStringList{path} + scratch.kept();
    QVERIFY(heldBy(old, holders) || atKill == whole);
    if (touched)
        QVERIFY(heldBy(whole, holders));
    if (said == QLatin1String("nothing"))
        QCOMPARE(scratch.kept() + scratch.notes(), QStringList());
    else
        QVERIFY2(look.value(1).contains(scratch.keptEnding(".old")), qPrintable(look.join(u'\n')));
}

// A replacing save killed at a chosen system call: the file is the old or
// the new one, whole; the open says nothing, and nothing of the save stays
// behind after the next save.
void tst_KeptSave::killedReplacingSaveLeavesOneWholeFile_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<int>("when");
    QTest::addColumn<bool>("renamed");  // the new file is in place
    QTest::newRow("killed writing") << "write" << 1 << false;
    QTest::newRow("killed before the rename") << "renameat" << 1 << false;
    QTest::newRow("killed after the rename") << "fsync" << 2 << true;
}

void tst_KeptSave::killedReplacingSaveLeavesOneWholeFile()
{
    QFETCH(QString, call);
    QFETCH(int, when);
    QFETCH(bool, renamed);
    if (const QString why = straceMissing(); !why.isEmpty())
        QSKIP(qPrintable(why));
    Scratch scratch;
    const QString path = scratch.file(QStringLiteral("O1000.NC"));
    const QString content = scratch.path(QStringLiteral("content"));
    const QByteArray old = text(60000, "OLD");
    const QByteArray next = text(20000, "NEW");
    QVERIFY(writeBytes(path, old) && writeBytes(content, next));
    QVERIFY(!killedRun({QStringLiteral("replace"), path, content}, call, when).contains(QLatin1String("saved")));
    QCOMPARE(bytesOf(path), renamed ? next : old);
    QCOMPARE(lookInAnotherProcess(path).value(0), QStringLiteral("nothing"));
    QCOMPARE(bytesOf(path), renamed ? next : old);
    QCOMPARE(scratch.kept() + scratch.notes(), QStringList());
    QVERIFY(WriteFileAtomically(path, "O1000\r\nM30\r\n").ok);
    QCOMPARE(QDir(scratch.file(QString())).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("O1000.NC")});
}

// Two saves in place of one file at once (two windows, two programs, one
// slowed by its disk) wrote over each other: both said they saved it, the
// file held part of each text and no copy was left. They take turns on the
// file now: the first one's writes are slowed (strace), the second starts
// meanwhile; both save, and the file holds one whole text.
void tst_KeptSave::savesOfOneFileTakeTurns()
{
    if (const QString why = straceMissing(); !why.isEmpty())
        QSKIP(qPrintable(why));
    Scratch scratch;
    const QString path = scratch.file(QStringLiteral("O1000.NC"));
    QVERIFY(writeBytes(path, text(5000, "OLD")) && hardLink(path, scratch.link(QStringLiteral("O1000.NC"))));
    // Of one length, written in four blocks each.
    const QByteArray first = text((qsizetype(4) << 20) - 100, "FIRST");
    const QByteArray second = text((qsizetype(4) << 20) - 100, "SECOND");
    QVERIFY(writeBytes(scratch.path(QStringLiteral("first")), first)
            && writeBytes(scratch.path(QStringLiteral("second")), second));
    QProcess slowed;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
    slowed.setProcessEnvironment(environment);
    slowed.start(QStandardPaths::findExecutable(QStringLiteral("strace")),
                 {QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                  QStringLiteral("-e"), QStringLiteral("inject=write:delay_enter=400000"), QStringLiteral("-P"), path,
                  saveTool(), QStringLiteral("replace"), path, scratch.path(QStringLiteral("first"))});
    QVERIFY(slowed.waitForStarted());
    // Until the slowed save is writing the file (its first block is in).
    QTRY_VERIFY_WITH_TIMEOUT(bytesOf(path).startsWith(first.left(4096)), 20000);
    QProcess fast;
    fast.start(saveTool(), {QStringLiteral("replace"), path, scratch.path(QStringLiteral("second"))});
    QVERIFY(fast.waitForFinished(60000) && slowed.waitForFinished(60000));
    QCOMPARE(QString::fromLocal8Bit(slowed.readAllStandardOutput()).trimmed(), QStringLiteral("saved"));
    QCOMPARE(QString::fromLocal8Bit(fast.readAllStandardOutput()).trimmed(), QStringLiteral("saved"));
    const QByteArray held = bytesOf(path);
    QVERIFY2(held == second, held == first ? "the first save's text" : "part of each text");
    QCOMPARE(lookInAnotherProcess(path).value(0), QStringLiteral("nothing"));
    QCOMPARE(scratch.kept() + scratch.notes(), QStringList());
}

// The journal was found by the file's device number, which a remount
// changes: after the file system came back on another loop device the
// torn file was taken for another and the journal ended. The record names
// the file system by its own id.
// XFS makes its id of the device number: the inode with its birth time (and
// the file system's UUID where the kernel tells it) finds the record there.
void tst_KeptSave::remountedFileSystemFindsItsRecord_data()
{
    QTest::addColumn<QString>("system");
    QTest::addColumn<int>("megabytes");  // XFS takes no less than 300
    QTest::newRow("ext4") << "ext4" << 8;
    QTest::newRow("xfs") << "xfs" << 320;
}

void tst_KeptSave::remountedFileSystemFindsItsRecord()
{
    QFETCH(QString, system);
    QFETCH(int, megabytes);
    if (::geteuid() != 0)
        QSKIP("attaching a loop device needs root");
    const QString mkfs = QStringLiteral("mkfs.") + system;
    for (const QString& tool : {QStringLiteral("losetup"), mkfs, QStringLiteral("mount"), QStringLiteral("umount")})
        if (QStandardPaths::findExecutable(tool).isEmpty()
            && QStandardPaths::findExecutable(tool, {QStringLiteral("/sbin"), QStringLiteral("/usr/sbin")}).isEmpty())
            QSKIP(qPrintable(QStringLiteral("%1 is not installed (package %2)")
                                 .arg(tool, system == QLatin1String("xfs") ? QStringLiteral("xfsprogs") : QStringLiteral("e2fsprogs"))));
    QTemporaryDir dir;
    QString image = dir.filePath(QStringLiteral("disk.img"));
    const QString mountPoint = dir.filePath(QStringLiteral("mnt"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("mnt")));
    {
        QFile file(image);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(qint64(megabytes) << 20));
    }
    QProcess make;
    make.start(mkfs, system == QLatin1String("xfs") ? QStringList{QStringLiteral("-q"), QStringLiteral("-f"), image}
                                                    : QStringList{QStringLiteral("-q"), QStringLiteral("-F"), image});
    QVERIFY(make.waitForFinished(30000) && make.exitCode() == 0);
    const auto attach = [&](QString* device) {
        QProcess losetup;
        losetup.start(QStringLiteral("losetup"), {QStringLiteral("--find"), QStringLiteral("--show"), image});
        losetup.waitForFinished(30000);
        *device = QString::fromLocal8Bit(losetup.readAllStandardOutput()).trimmed();
        return losetup.exitCode() == 0 && !device->isEmpty();
    };
    // Whatever the test ends by, the image is unmounted and its devices go.
    QStringList attached;
    const auto detach = [&](const QString& device) {
        QProcess::execute(QStringLiteral("losetup"), {QStringLiteral("-d"), device});
        attached.removeAll(device);
    };
    const auto cleanup = qScopeGuard([&] {
        QProcess::execute(QStringLiteral("umount"), {mountPoint});
        for (const QString& device : QStringList(attached))
            detach(device);
    });
    QString first;
    if (!attach(&first))
        QSKIP("no loop device can be attached here (none in /dev, or the container has no access)");
    attached << first;
    if (QProcess::execute(QStringLiteral("mount"), {first, mountPoint}) != 0)
        QSKIP(qPrintable(QStringLiteral("the loop device could not be mounted here (%1)").arg(system)));
    Scratch scratch;
    const QString path = mountPoint + QStringLiteral("/O1000.NC");
    const QByteArray old = cut_short::Program("1.5");
    const QByteArray next = cut_short::Program("2.5");
    QVERIFY(writeBytes(path, old) && hardLink(path, mountPoint + QStringLiteral("/COPY.NC")));
    QVERIFY(cut_short::LeaveSaveKilled(path, next));
    const QByteArray torn = bytesOf(path);
    struct stat before {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &before), 0);
    QCOMPARE(QProcess::execute(QStringLiteral("umount"), {mountPoint}), 0);
    // Another loop device held first, so that the image comes back on a new number.
    QString second;
    QString holder;
    {
        QFile hold(dir.filePath(QStringLiteral("hold.img")));
        QVERIFY(hold.open(QIODevice::WriteOnly) && hold.resize(1 << 20));
    }
    detach(first);
    const QString imageSaved = image;
    image = dir.filePath(QStringLiteral("hold.img"));
    const bool held = attach(&holder);
    if (held)
        attached << holder;
    image = imageSaved;
    QVERIFY(held);
    QVERIFY(attach(&second));
    attached << second;
    QVERIFY(second != first);
    QCOMPARE(QProcess::execute(QStringLiteral("mount"), {second, mountPoint}), 0);
    struct stat after {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &after), 0);
    QVERIFY(after.st_dev != before.st_dev);
    const RecoveryOutcome found = LookForKeptSaveUnreported(path);
    QVERIFY2(found.kind == RecoveryOutcome::Kind::CutShort, qPrintable(RecoveryMessage(found)));
    QCOMPARE(bytesOf(path), torn);
    KeptTrouble error;
    QCOMPARE(ReadKeptText(found, KeptText::Before, &error), std::optional<QByteArray>(old));
    // Said again until the user chooses.
    QCOMPARE(LookForKeptSaveUnreported(path).kind, RecoveryOutcome::Kind::CutShort);
}

// With thousands of records of other files of the same name (program names
// repeat across folders), an open read every one of them; then it listed
// every name in the kept folder. It reads the names of its file's own
// folder now, and those of the kept folder itself (where earlier versions
// left theirs) once while that folder does not change: records of others
// are not even opened (here FIFOs, which an open would refuse), in every
// form of name, and the names read are counted.
void tst_KeptSave::openReadsOnlyItsOwnRecords_data()
{
    QTest::addColumn<QString>("where");
    QTest::newRow("in folders of their files") << "folders";
    QTest::newRow("in the kept folder, as earlier versions left them") << "kept folder";
}

void tst_KeptSave::openReadsOnlyItsOwnRecords()
{
    QFETCH(QString, where);
    constexpr int Others = 20000;
    Scratch scratch;
    const QString path = scratch.file(QStringLiteral("O1000.NC"));
    QVERIFY(cut_short::LeaveTornSave(path, cut_short::Program("1.5"), cut_short::Program("2.5")));
    const QByteArray kept = QFile::encodeName(scratch.keptFolder());
    const ino_t inode = inodeOf(path);
    for (int i = 0; i < Others; ++i) {
        const quint64 other = quint64(inode) + 1 + quint64(i);
        const QByteArray identity = "i" + QByteArray::number(other, 16);
        const QByteArray form = identity + ".6760ab12.3b9ac9ff~p0123456789ab~20260101-000000-" + QByteArray::number(i);
        if (where == QLatin1String("folders")) {
            const QByteArray folder = kept + "/files/" + identity;
            QCOMPARE(::mkdir(folder.constData(), 0700), 0);
            QCOMPARE(::mkfifo((folder + "/O1000.NC~" + form + ".record").constData(), 0600), 0);
            continue;
        }
        const QByteArray name = i % 2 == 0
            ? "/O1000.NC~" + form + ".record"
            : "/O1000.NC~" + QByteArray::number(other, 16) + "~20260101-000000-" + QByteArray::number(i) + ".record";
        QCOMPARE(::mkfifo((kept + name).constData(), 0600), 0);
    }
    // The kept folder as a while after its last change.
    const struct timespec before[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 3600, 0}};
    QCOMPARE(::utimensat(AT_FDCWD, kept.constData(), before, 0), 0);
    const qint64 read = KeptNamesReadForTests();
    const RecoveryOutcome found = LookForKeptSaveUnreported(path);
    QVERIFY2(found.kind == RecoveryOutcome::Kind::CutShort, qPrintable(RecoveryMessage(found)));
    const qint64 first = KeptNamesReadForTests() - read;
    KeptTrouble error;
    QCOMPARE(ReadKeptText(found, KeptText::Before, &error), std::optional<QByteArray>(cut_short::Program("1.5")));
    const QString unrelated = scratch.path(QStringLiteral("O1000.NC"));
    QVERIFY(writeBytes(unrelated, text(900, "OTHER")));
    const RecoveryOutcome other = LookForKeptSaveUnreported(unrelated);
    QVERIFY2(other.kind == RecoveryOutcome::Kind::Nothing, qPrintable(RecoveryMessage(other)));
    const RecoveryOutcome again = LookForKeptSaveUnreported(path);
    QCOMPARE(again.kind, RecoveryOutcome::Kind::CutShort);
    const qint64 later = KeptNamesReadForTests() - read - first;
    // The kept folder's own names once at most (as earlier versions' saves
    // are moved), and of the folders only the file's own (its record, two
    // copies, "." and "..").
    if (where == QLatin1String("folders"))
        QVERIFY2(first < 100, qPrintable(QString::number(first)));
    else
        QVERIFY2(first < Others + 100, qPrintable(QString::number(first)));
    QVERIFY2(later < 100, qPrintable(QString::number(later)));
    // Nothing of theirs went: theirs, and the torn save's record and copies;
    // those of earlier versions are in the folders of their files now, the
    // paths of those that name one noted.
    QCOMPARE(scratch.kept().size(), Others + 3);
    QCOMPARE(scratch.notes().size(), where == QLatin1String("folders") ? 1 : 1 + Others / 2);
}

// A large save in place's copies go after it returned (removing them takes
// a while); the next save of the file waits for that, and no copy stays.
void tst_KeptSave::largeCopiesGoAfterTheSaveReturned()
{
    Scratch scratch;
    const QString path = scratch.file(QStringLiteral("O1000.NC"));
    QVERIFY(writeBytes(path, text(3 << 20, "OLD")) && hardLink(path, scratch.link(QStringLiteral("O1000.NC"))));
    for (const char* word : {"FIRST", "SECOND", "THIRD"}) {
        const QByteArray next = text(3 << 20, word);
        const WriteOutcome saved = WriteFileAtomically(path, next);
        QVERIFY2(saved.ok, qPrintable(saved.error));
        QCOMPARE(bytesOf(path), next);
    }
    QTRY_COMPARE_WITH_TIMEOUT(scratch.kept() + scratch.notes(), QStringList(), 20000);
    QCOMPARE(LookForKeptSaveUnreported(path).kind, RecoveryOutcome::Kind::Nothing);
}

// The three answers to a save found cut short: the text being saved or the
// one before it is written into the file by a normal save, and the kept
// files go; the file as it is stays, its copies kept, and is not asked
// about again.
void tst_KeptSave::userChoosesWhatTheFileHolds_data()
{
    QTest::addColumn<QString>("choice");
    QTest::newRow("the text being saved") << "being saved";
    QTest::newRow("the text before that save") << "before";
    QTest::newRow("the file as it is") << "as it is";
}

void tst_KeptSave::userChoosesWhatTheFileHolds()
{
    QFETCH(QString, choice);
    Scratch scratch;
    const QString path = scratch.file(QStringLiteral("O1000.NC"));
    const QByteArray old = cut_short::Program("1.5");
    const QByteArray next = cut_short::Program("2.5");
    QVERIFY(cut_short::LeaveTornSave(path, old, next));
    const QByteArray torn = bytesOf(path);
    QList<RecoveryOutcome> reported;
    const RecoveryReporter previous = SetRecoveryReporter([&](const RecoveryOutcome& outcome) { reported << outcome; });
    const auto restore = qScopeGuard([&] { SetRecoveryReporter(previous); });
    const RecoveryOutcome found = LookForKeptSave(path);
    QCOMPARE(found.kind, RecoveryOutcome::Kind::CutShort);
    QCOMPARE(reported.size(), 1);
    QCOMPARE(RecoveryMessage(reported[0]), RecoveryMessage(found));
    QCOMPARE(found.when.toLocalTime().date(), QDate::currentDate());
    QVERIFY(RecoveryMessage(found).contains(found.when.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"))));
    QCOMPARE(found.savedAs, path);
    // The record's sums are SHA-256's, as sha256sum checks the copies by hand.
    const std::optional<KeptRecord> record = KeptRecord::Parse(bytesOf(found.record));
    QVERIFY(record);
    QCOMPARE(record->oldSum, QCryptographicHash::hash(old, QCryptographicHash::Sha256));
    QCOMPARE(record->newSum, QCryptographicHash::hash(next, QCryptographicHash::Sha256));
    const ino_t inode = inodeOf(path);
    if (choice == QLatin1String("as it is")) {
        KeptTrouble error;
        QVERIFY2(LeaveKeptSave(found, &error), qPrintable(WordsOf(error)));
        QCOMPARE(LookForKeptSave(path).kind, RecoveryOutcome::Kind::Nothing);
        QCOMPARE(reported.size(), 1);
        QCOMPARE(bytesOf(path), torn);
        QCOMPARE(bytesOf(found.oldCopy), old);
        QCOMPARE(bytesOf(found.newCopy), next);
        return;
    }
    const bool beingSaved = choice == QLatin1String("being saved");
    const WriteOutcome written = WriteKeptText(found, beingSaved ? KeptText::BeingSaved : KeptText::Before);
    QVERIFY2(written.ok, qPrintable(written.error));
    QCOMPARE(bytesOf(path), beingSaved ? next : old);
    QCOMPARE(inodeOf(path), inode);  // its second name still shares it
    QCOMPARE(scratch.kept() + scratch.notes(), QStringList());
    QCOMPARE(LookForKeptSave(path).kind, RecoveryOutcome::Kind::Nothing);
}

// A program that opens the file while another saves it in place must not
// act on that save: the saver holds its record's lock.
void tst_KeptSave::saveGoingOnIsLeftAlone()
{
    Scratch scratch;
    const QString path = scratch.file(QStringLiteral("O1000.NC"));
    QVERIFY(cut_short::LeaveTornSave(path, cut_short::Program("1.5"), cut_short::Program("2.5")));
    const QString record = scratch.keptEnding(".record");
    const int held = ::open(QFile::encodeName(record).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(held >= 0);
    QCOMPARE(::flock(held, LOCK_EX), 0);
    QCOMPARE(LookForKeptSaveUnreported(path).kind, RecoveryOutcome::Kind::Nothing);
    QCOMPARE(scratch.kept().size(), 3);
    ::close(held);
    QCOMPARE(LookForKeptSaveUnreported(path).kind, RecoveryOutcome::Kind::CutShort);
}

// A name as long as the folder takes is kept too: the kept files' names
// are cut to what the folder takes (never inside a character), and the
// open of the file finds its save by them.
void tst_KeptSave::longNamesAreKeptToo_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("250 bytes") << QStringLiteral("O") + QString(246, u'7') + QStringLiteral(".NC");
    QTest::newRow("250 bytes in characters of two") << QString(125, QChar(0xC4));
}

void tst_KeptSave::longNamesAreKeptToo()
{
    QFETCH(QString, name);
    Scratch scratch;
    const QString path = scratch.file(name);
    QVERIFY(cut_short::LeaveTornSave(path, cut_short::Program("1.5"), cut_short::Program("2.5")));
    const QStringList kept = scratch.kept();
    QCOMPARE(kept.size(), 3);
    for (const QString& file : kept) {
        const QByteArray leaf = QFile::encodeName(QFileInfo(file).fileName());
        QVERIFY(leaf.size() <= 255);
        QCOMPARE(QString::fromUtf8(leaf).toUtf8(), leaf);
    }
    const RecoveryOutcome found = LookForKeptSaveUnreported(path);
    QCOMPARE(found.kind, RecoveryOutcome::Kind::CutShort);
    KeptTrouble error;
    QCOMPARE(ReadKeptText(found, KeptText::Before, &error), std::optional<QByteArray>(cut_short::Program("1.5")));
}

// A failure the save sees itself (a full disk, an I/O error) puts the old
// text back at once, and the copies go; when that fails too, they stay and
// the message names them. The failures are a real full disk (a small
// tmpfs) or injected into save_tool's calls on the file by strace.
void tst_KeptSave::failedWritePutsTheOldTextBack_data()
{
    QTest::addColumn<bool>("append");
    QTest::addColumn<QString>("failure");
    for (const bool append : {false, true}) {
        const char* how = append ? "append" : "in place";
        QTest::addRow("%s, the second write fails", how) << append << QStringLiteral("write");
        QTest::addRow("%s, put-back fails", how) << append << QStringLiteral("put-back");
        QTest::addRow("%s, a full disk", how) << append << QStringLiteral("full disk");
    }
}

void tst_KeptSave::failedWritePutsTheOldTextBack()
{
    QFETCH(bool, append);
    QFETCH(QString, failure);
    const bool fullDisk = failure == QLatin1String("full disk");
    const bool putBackFails = failure == QLatin1String("put-back");
    Scratch scratch;
    SmallDisk disk(128 * 1024);
    if (fullDisk)
        REQUIRE_SMALL_DISK(disk);
    else if (const QString why = straceMissing(); !why.isEmpty())
        QSKIP(qPrintable(why));
    const QString path = fullDisk ? disk.path(QStringLiteral("O1000.NC")) : scratch.file(QStringLiteral("O1000.NC"));
    const QString link = fullDisk ? disk.path(QStringLiteral("SECOND.NC")) : scratch.link(QStringLiteral("O1000.NC"));
    const QByteArray old = text(6000, "OLD");
    // Past a block where strace fails the second write into the file.
    const QByteArray next = fullDisk ? text(30000, "NEW") : text((qsizetype(1) << 20) + 30000, "NEW");
    QVERIFY(writeBytes(path, old) && hardLink(path, link));
    WriteOutcome outcome;
    if (fullDisk) {
        disk.fillLeaving(4096);
        outcome = saveOrAppend(path, next, append);
    } else {
        const QString content = scratch.path(QStringLiteral("content"));
        QVERIFY(writeBytes(content, next));
        QStringList options{QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-e"),
                            QStringLiteral("inject=write:error=ENOSPC:when=2"), QStringLiteral("-P"), path};
        // The put-back copies into the file in the kernel, after the two
        // calls that copied the old text out of it (the text, then its end).
        if (putBackFails)
            options << QStringLiteral("-e") << QStringLiteral("inject=copy_file_range:error=EIO:when=3+");
        QProcess traced;
        startTraced(&traced, options, {append ? QStringLiteral("append") : QStringLiteral("replace"), path, content});
        QVERIFY(traced.waitForFinished(60000));
        const QString said = outputOf(traced);
        QVERIFY2(said.startsWith(QLatin1String("failed: ")), qPrintable(said));
        outcome.errorNumber = ENOSPC;
        outcome.error = said.mid(8);
        outcome.rolledBack = !putBackFails;
    }
    QVERIFY(!outcome.ok);
    QCOMPARE(outcome.errorNumber, ENOSPC);
    if (!putBackFails) {
        QVERIFY2(outcome.rolledBack || (fullDisk && !append), qPrintable(outcome.error));
        QCOMPARE(outcome.error, QStringLiteral("No space left on device"));
        QCOMPARE(bytesOf(path), old);
        QCOMPARE(scratch.kept() + scratch.notes(), QStringList());
        if (fullDisk)
            QVERIFY(outcome.written == StampOfFile(path));
        return;
    }
    const QString oldCopy = scratch.keptEnding(".old");
    const QString newCopy = scratch.keptEnding(".new");
    QVERIFY(!oldCopy.isEmpty() && !newCopy.isEmpty());
    QVERIFY2(outcome.error.contains(QLatin1String("could not be put back (Input/output error)"))
                 && outcome.error.contains(oldCopy) && outcome.error.contains(newCopy),
             qPrintable(outcome.error));
    QCOMPARE(bytesOf(oldCopy), old);
    QCOMPARE(bytesOf(newCopy), append ? old + next : next);
    QCOMPARE(LookForKeptSaveUnreported(path).kind, RecoveryOutcome::Kind::CutShort);
}

// Only the last folder of the kept folder's path was checked: with a shared
// (1777) XDG_DATA_HOME a second user could make "Talvex" a link to a folder
// of theirs (the user's old text written where they chose), or own it and
// move the only copy away. Each folder is checked from `/` down: from the
// base folder on the user's own and closed to others, above it the user's
// or root's, one others may write only when sticky with the user's own
// next. A save in place is refused naming the folder, and nothing is
// written; an open says it cannot look.
void tst_KeptSave::keptFolderOfAnotherUsersReachIsRefused_data()
{
    QTest::addColumn<QString>("planted");  // what is in the shared (1777) folder
    QTest::addColumn<QString>("base");     // XDG_DATA_HOME, within the shared folder
    QTest::addColumn<QString>("refused");  // the folder the refusal names; empty: none
    QTest::addColumn<bool>("asUser");      // saved as the second user, whose file and base are theirs
    QTest::newRow("a shared base, a link at Talvex") << "shared base, link" << "data" << "data" << false;
    QTest::newRow("a shared base, Talvex theirs") << "shared base, folder" << "data" << "data" << false;
    QTest::newRow("the base theirs") << "base theirs" << "data" << "data" << false;
    QTest::newRow("a link at the base") << "base link" << "data" << "data" << false;
    QTest::newRow("the base open to all, not sticky") << "base open" << "data" << "data" << false;
    QTest::newRow("above the base, open to all, not sticky") << "above open" << "mid/data" << "mid" << false;
    QTest::newRow("above the base, sticky, theirs") << "above theirs" << "mid/data" << "mid" << false;
    QTest::newRow("nothing planted") << "nothing" << "data" << "" << false;
    // A home such as /tmp/ci/home: root's folders are trusted as the user's own.
    QTest::newRow("a user's home in a folder of root's in a sticky folder")
        << "root's folder" << "ci/home/data" << "" << true;
}

void tst_KeptSave::keptFolderOfAnotherUsersReachIsRefused()
{
    QFETCH(QString, planted);
    QFETCH(QString, base);
    QFETCH(QString, refused);
    QFETCH(bool, asUser);
    if (const QString why = secondUserMissing(); !why.isEmpty())
        QSKIP(qPrintable(why));
    QTemporaryDir shared(fastBase() + QStringLiteral("/talvex-shared-XXXXXX"));
    QCOMPARE(::chmod(QFile::encodeName(shared.path()).constData(), 01777), 0);
    const QString theirs = shared.filePath(QStringLiteral("theirs"));
    QCOMPARE(asSecondUser({QStringLiteral("mkdir"), QStringLiteral("-m"), QStringLiteral("0777"), theirs}), 0);
    const QString basePath = shared.filePath(base);
    const auto mkdir = [](const QString& path, mode_t mode) {
        return QDir().mkpath(path) && ::chmod(QFile::encodeName(path).constData(), mode) == 0;
    };
    if (planted == QLatin1String("shared base, link")) {
        QVERIFY(mkdir(basePath, 01777));
        QCOMPARE(asSecondUser({QStringLiteral("ln"), QStringLiteral("-s"), theirs, basePath + QStringLiteral("/Talvex")}), 0);
        QCOMPARE(asSecondUser({QStringLiteral("mkdir"), QStringLiteral("-m"), QStringLiteral("0777"), theirs + QStringLiteral("/kept")}), 0);
    } else if (planted == QLatin1String("shared base, folder")) {
        QVERIFY(mkdir(basePath, 01777));
        QCOMPARE(asSecondUser({QStringLiteral("mkdir"), QStringLiteral("-m"), QStringLiteral("0777"), basePath + QStringLiteral("/Talvex")}), 0);
    } else if (planted == QLatin1String("base theirs")) {
        QCOMPARE(asSecondUser({QStringLiteral("mkdir"), QStringLiteral("-m"), QStringLiteral("0700"), basePath}), 0);
    } else if (planted == QLatin1String("base link")) {
        QCOMPARE(asSecondUser({QStringLiteral("ln"), QStringLiteral("-s"), theirs, basePath}), 0);
    } else if (planted == QLatin1String("base open")) {
        QVERIFY(mkdir(basePath, 0777));
    } else if (planted == QLatin1String("above open")) {
        QVERIFY(mkdir(shared.filePath(QStringLiteral("mid")), 0777));
        QVERIFY(mkdir(basePath, 0700));
    } else if (planted == QLatin1String("above theirs")) {
        QCOMPARE(asSecondUser({QStringLiteral("mkdir"), QStringLiteral("-m"), QStringLiteral("0777"), shared.filePath(QStringLiteral("mid"))}), 0);
        QVERIFY(mkdir(basePath, 0700));
    } else if (planted == QLatin1String("root's folder")) {
        QVERIFY(mkdir(shared.filePath(QStringLiteral("ci")), 0755));
        QVERIFY(mkdir(shared.filePath(QStringLiteral("ci/home/files")), 0700));
        QVERIFY(mkdir(shared.filePath(QStringLiteral("ci/home")), 0700));
        for (const char* own : {"ci/home", "ci/home/files"})
            QVERIFY(AsUnprivilegedUser::GiveToUser(shared.filePath(QLatin1String(own))));
    } else {
        QVERIFY(mkdir(basePath, 0700));
    }
    ScopedEnvironment environment;
    environment.Set("XDG_DATA_HOME", QFile::encodeName(basePath));
    QTemporaryDir dir;
    const QString files = asUser ? shared.filePath(QStringLiteral("ci/home/files")) : dir.path();
    const QString path = files + QStringLiteral("/O1000.NC");
    const QByteArray old = text(5000, "OLD");
    QVERIFY(writeBytes(path, old) && hardLink(path, files + QStringLiteral("/COPY.NC")));
    QVERIFY(!asUser || AsUnprivilegedUser::GiveToUser(path));
    std::optional<AsUnprivilegedUser> user;
    if (asUser) {
        user.emplace();
        REQUIRE_UNPRIVILEGED(*user);
    }
    const WriteOutcome outcome = WriteFileAtomically(path, text(9000, "NEW"));
    QCOMPARE(QDir(theirs + QStringLiteral("/kept")).entryList(QDir::Files | QDir::Hidden), QStringList());
    QCOMPARE(QDir(theirs).entryList(QDir::Files | QDir::Hidden), QStringList());
    if (refused.isEmpty()) {
        QVERIFY2(outcome.ok, qPrintable(outcome.error));
        QCOMPARE(LookForKeptSaveUnreported(path).kind, RecoveryOutcome::Kind::Nothing);
        return;
    }
    QVERIFY(!outcome.ok);
    QCOMPARE(outcome.errorNumber, EACCES);
    const QString named = QStringLiteral("the folder %1 ").arg(shared.filePath(refused));
    QVERIFY2(outcome.error.contains(named), qPrintable(outcome.error));
    QVERIFY2(outcome.error.contains(QLatin1String("nothing was written")), qPrintable(outcome.error));
    QCOMPARE(bytesOf(path), old);
    // An open says it cannot look where a kept folder is (here through the
    // link), and says nothing where there is none to miss.
    const RecoveryOutcome found = LookForKeptSaveUnreported(path);
    if (!QFileInfo::exists(basePath + QStringLiteral("/Talvex/kept"))) {
        QCOMPARE(found.kind, RecoveryOutcome::Kind::Nothing);
        return;
    }
    QCOMPARE(found.kind, RecoveryOutcome::Kind::Refused);
    QVERIFY2(RecoveryMessage(found).contains(named), qPrintable(RecoveryMessage(found)));
}

// A record not to be relied on (another user's, open to others, no regular
// file) is not read: the open says so, naming it, and the file stays.
void tst_KeptSave::untrustedRecordsAreNotRead_data()
{
    QTest::addColumn<QString>("what");  // the record, its file's folder, the folder of those
    QTest::addColumn<QString>("wrong");
    for (const char* what : {"record", "file's folder", "folder of files"}) {
        QTest::addRow("%s open to others", what) << what << "is open to other users";
        QTest::addRow("%s a symbolic link", what) << what << "is a symbolic link";
        QTest::addRow("%s another user's", what) << what << "belongs to another user";
    }
}

void tst_KeptSave::untrustedRecordsAreNotRead()
{
    QFETCH(QString, what);
    QFETCH(QString, wrong);
    Scratch scratch;
    const QString path = scratch.file(QStringLiteral("O1000.NC"));
    QVERIFY(cut_short::LeaveTornSave(path, cut_short::Program("1.5"), cut_short::Program("2.5")));
    QString record = scratch.keptEnding(".record");
    if (what != QLatin1String("record"))
        record = QFileInfo(record).path();
    if (what == QLatin1String("folder of files"))
        record = QFileInfo(record).path();
    const QByteArray torn = bytesOf(path);
    if (wrong.contains(QLatin1String("open"))) {
        QCOMPARE(::chmod(QFile::encodeName(record).constData(), what == QLatin1String("record") ? 0644 : 0755), 0);
    } else if (wrong.contains(QLatin1String("link"))) {
        QVERIFY(QFile::rename(record, record + QStringLiteral("-moved")));
        QVERIFY(QFile::link(record + QStringLiteral("-moved"), record));
    } else {
        if (::geteuid() != 0)
            QSKIP("only root can give a record to another user");
        QCOMPARE(::chown(QFile::encodeName(record).constData(), AsUnprivilegedUser::Nobody, AsUnprivilegedUser::NoGroup), 0);
    }
    const RecoveryOutcome found = LookForKeptSaveUnreported(path);
    QCOMPARE(found.kind, RecoveryOutcome::Kind::Refused);
    QVERIFY2(RecoveryMessage(found).contains(record) && RecoveryMessage(found).contains(wrong), qPrintable(RecoveryMessage(found)));
    QCOMPARE(bytesOf(path), torn);
}

// A save resolved links itself and renamed a new file beside the target:
// through a link another user made in a sticky shared folder it replaced a
// private file of the user's, around the kernel's rule for such links. A
// link there is followed only when it is the user's or the folder owner's,
// also where it leads to a folder on the way ("shared/dir/private.nc"): that
// one was followed where fs.protected_symlinks is 0, or where the kernel's
// rule does not look (a folder only its group may write), and the save
// overwrote the private file. Each row saves by replacing, in place (the
// file has a second name) and by appending.
void tst_KeptSave::linksInSharedFoldersFollowTheKernelsRule_data()
{
    QTest::addColumn<QString>("linkOwner");    // "user", "second user"
    QTest::addColumn<QString>("folderOwner");  // of the sticky shared folder
    QTest::addColumn<int>("folderMode");       // others may write it, or its group (the second user's)
    QTest::addColumn<bool>("toFolder");        // the link leads to the file's folder, not to the file
    QTest::addColumn<bool>("followed");
    QTest::newRow("the user's link") << "user" << "root" << 01777 << false << true;
    QTest::newRow("a second user's link") << "second user" << "root" << 01777 << false << false;
    QTest::newRow("the folder owner's link") << "second user" << "second user" << 01777 << false << true;
    QTest::newRow("the user's link to a folder") << "user" << "root" << 01777 << true << true;
    QTest::newRow("a second user's link to a folder") << "second user" << "root" << 01777 << true << false;
    QTest::newRow("a second user's link to a folder, the group may write")
        << "second user" << "root" << 01770 << true << false;
    QTest::newRow("the folder owner's link to a folder") << "second user" << "second user" << 01777 << true << true;
}

void tst_KeptSave::linksInSharedFoldersFollowTheKernelsRule()
{
    QFETCH(QString, linkOwner);
    QFETCH(QString, folderOwner);
    QFETCH(int, folderMode);
    QFETCH(bool, toFolder);
    QFETCH(bool, followed);
    if (const QString why = secondUserMissing(); !why.isEmpty())
        QSKIP(qPrintable(why));
    Scratch scratch;
    QTemporaryDir dir(fastBase() + QStringLiteral("/talvex-sticky-XXXXXX"));
    const QString shared = dir.filePath(QStringLiteral("shared"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("shared")));
    QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    if (folderOwner == QLatin1String("second user"))
        QVERIFY(AsUnprivilegedUser::GiveToUser(shared));
    else
        QCOMPARE(::chown(QFile::encodeName(shared).constData(), 0, AsUnprivilegedUser::NoGroup), 0);
    QCOMPARE(::chmod(QFile::encodeName(shared).constData(), mode_t(folderMode)), 0);
    const QString secret = scratch.file(QStringLiteral("private.nc"));
    const QByteArray secretText = text(3000, "PRIVATE");
    QVERIFY(writeBytes(secret, secretText));
    const QString link = shared + (toFolder ? QStringLiteral("/dir") : QStringLiteral("/O1000.NC"));
    const QString pointsTo = toFolder ? scratch.file(QString()) : secret;
    if (linkOwner == QLatin1String("user"))
        QVERIFY(QFile::link(pointsTo, link));
    else
        QCOMPARE(asSecondUser({QStringLiteral("ln"), QStringLiteral("-s"), pointsTo, link}), 0);
    const QString saved = toFolder ? link + QStringLiteral("/private.nc") : link;
    const QByteArray next = text(4000, "NEW");
    for (const char* how : {"replacing", "in place", "append"}) {
        const QByteArray row = QByteArray("the save ") + how;
        const bool append = how == QByteArrayView("append");
        QVERIFY(writeBytes(secret, secretText));
        const QString second = scratch.link(QStringLiteral("private.nc"));
        QFile::remove(second);
        if (how == QByteArrayView("in place"))
            QVERIFY(hardLink(secret, second));
        const ino_t before = inodeOf(secret);
        const WriteOutcome outcome = saveOrAppend(saved, next, append);
        QVERIFY2(outcome.ok == followed, row.constData());
        QCOMPARE(bytesOf(secret), followed ? (append ? secretText + next : next) : secretText);
        if (!followed) {
            QCOMPARE(outcome.errorNumber, EACCES);
            QVERIFY2(outcome.error.contains(link + QStringLiteral(" is a symbolic link of another user's")),
                     qPrintable(outcome.error));
            QCOMPARE(inodeOf(secret), before);
        }
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(scratch.kept(), QStringList());
    }
}

// Root saving another user's file in place keeps the copies in root's own
// kept folder, never in the owner's; the owner's next open says nothing.
void tst_KeptSave::rootsSaveOfAnotherUsersFileIsKeptInRootsFolder()
{
    if (::geteuid() != 0)
        QSKIP("only root saves another user's file");
    Scratch scratch;
    QCOMPARE(::chmod(QFile::encodeName(scratch.path(QString())).constData(), 0755), 0);
    QCOMPARE(::chmod(QFile::encodeName(scratch.file(QString())).constData(), 0777), 0);
    QTemporaryDir ownerHome(fastBase() + QStringLiteral("/talvex-owner-XXXXXX"));
    QVERIFY(AsUnprivilegedUser::GiveToUser(ownerHome.path()));
    const QString path = scratch.file(QStringLiteral("O1000.NC"));
    QVERIFY(cut_short::LeaveTornSave(path, cut_short::Program("1.5"), cut_short::Program("2.5")));
    QVERIFY(AsUnprivilegedUser::GiveToUser(path));
    QCOMPARE(scratch.kept().size(), 3);
    {
        ScopedEnvironment ownerData;
        ownerData.Set("XDG_DATA_HOME", QFile::encodeName(ownerHome.filePath(QStringLiteral("data"))));
        AsUnprivilegedUser owner;
        REQUIRE_UNPRIVILEGED(owner);
        QCOMPARE(LookForKeptSaveUnreported(path).kind, RecoveryOutcome::Kind::Nothing);
    }
    QCOMPARE(QDir(ownerHome.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    QCOMPARE(LookForKeptSaveUnreported(path).kind, RecoveryOutcome::Kind::CutShort);
}

namespace {

// A journal as the earlier versions wrote it (the third form, or the first
// for `first`): header, path, the new content's sector sums, the old content.
QByteArray oldJournal(const QString& path, const QByteArray& old, qint64 newSize, bool append, bool first)
{
    struct stat status {};
    ::stat(QFile::encodeName(path).constData(), &status);
    const QByteArray name = QFile::encodeName(path);
    QByteArray journal("TVXJRNL\n");
    const auto put = [&](quint64 value, int size) { journal.append(reinterpret_cast<const char*>(&value), size); };
    put(first ? 1 : 3, 4);
    put(append ? 2 : 1, 4);
    put(status.st_dev, 8);
    put(status.st_ino, 8);
    if (!first) {
        struct statx info {};
        const bool born = ::statx(AT_FDCWD, name.constData(), 0, STATX_BTIME, &info) == 0 && (info.stx_mask & STATX_BTIME) != 0;
        put(born ? quint64(info.stx_btime.tv_sec) : 0, 8);
        put(born ? info.stx_btime.tv_nsec : 0, 4);
        put(born ? 1 : 0, 4);
    }
    put(quint64(old.size()), 8);
    if (!first)
        put(quint64(newSize), 8);
    put(quint64(name.size()), 4);
    put(0, 4);
    put(0x1234, 8);  // a checksum the conversion does not need
    journal += name;
    if (!first) {
        const qint64 start = append ? old.size() : 0;
        const qint64 units = newSize == 0 ? 0 : (start + newSize - 1) / 512 - start / 512 + 1;
        journal += QByteArray(units * 8, '\x5a');
    }
    if (!append)
        journal += old;
    return journal;
}

}  // namespace

// Journals of earlier versions were rolled back on a guess. Each one now
// becomes a kept copy of its old content with a record, which the next
// open of its file names; nothing is written into the file, and the
// journal folder goes once empty. One that cannot be read is kept whole.
void tst_KeptSave::oldJournalsBecomeKeptCopies_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<bool>("killed");  // a conversion killed part way first (it left an empty record for good)
    QTest::newRow("a save, third form") << "save" << false;
    QTest::newRow("a save, first form") << "first" << false;
    QTest::newRow("an append") << "append" << false;
    QTest::newRow("a damaged journal") << "damaged" << false;
    // Kept whole, but never named: its name tells its device and inode.
    QTest::newRow("a zeroed header") << "zeroed" << false;
    QTest::newRow("a save, its conversion killed") << "save" << true;
}

void tst_KeptSave::oldJournalsBecomeKeptCopies()
{
    QFETCH(QString, form);
    QFETCH(bool, killed);
    if (killed && !straceMissing().isEmpty())
        QSKIP(qPrintable(straceMissing()));
    Scratch scratch;
    const QString path = scratch.file(QStringLiteral("O1000.NC"));
    const QByteArray old = text(5000, "OLD");
    const bool append = form == QLatin1String("append");
    const QByteArray torn = append ? old + text(3000, "NEW") : text(8000, "NEW").left(4096) + old.mid(4096);
    QVERIFY(writeBytes(path, torn));
    QByteArray journal = oldJournal(path, old, 8000, append, form == QLatin1String("first"));
    if (form == QLatin1String("damaged"))
        journal.chop(100);
    if (form == QLatin1String("zeroed"))
        journal.replace(0, 80, QByteArray(80, '\0'));
    const QString journals = scratch.path(QStringLiteral("cache/Talvex/journal"));
    QVERIFY(QDir().mkpath(journals));
    QCOMPARE(::chmod(QFile::encodeName(journals).constData(), 0700), 0);
    struct stat status {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &status), 0);
    // Named as the earlier versions named them: DEVICE-INODE, in hexadecimal digits.
    const QString journalPath = journals + QStringLiteral("/%1-%2.journal").arg(quint64(status.st_dev), 0, 16).arg(quint64(status.st_ino), 0, 16);
    QVERIFY(writeBytes(journalPath, journal));
    if (killed) {
        QVERIFY(QDir().mkpath(scratch.keptFolder()));
        QVERIFY(!killedRun({QStringLiteral("look"), path}, QStringLiteral("fsync"), 1).contains(QLatin1String("cut short")));
        QCOMPARE(bytesOf(path), torn);
        QVERIFY(QFileInfo::exists(journalPath));
    }

    const RecoveryOutcome found = LookForKeptSaveUnreported(path);
    QCOMPARE(scratch.kept().size(), 2);  // one record, one copy
    QCOMPARE(bytesOf(path), torn);
    QVERIFY(!QFileInfo::exists(journals));
    QCOMPARE(found.kind, RecoveryOutcome::Kind::CutShort);
    QVERIFY2(RecoveryMessage(found).contains(found.oldCopy) && RecoveryMessage(found).contains(QLatin1String("earlier version")),
             qPrintable(RecoveryMessage(found)));
    QVERIFY(found.newCopy.isEmpty());
    const bool whole = form == QLatin1String("damaged") || form == QLatin1String("zeroed");
    QCOMPARE(bytesOf(found.oldCopy), whole ? journal : old);
    KeptTrouble error;
    QCOMPARE(ReadKeptText(found, KeptText::BeingSaved, &error), std::nullopt);
    if (!whole)
        QCOMPARE(ReadKeptText(found, KeptText::Before, &error), std::optional<QByteArray>(old));
}

// A record reads back as it was written, and any change to it, or any
// other bytes, is not taken for one.
void tst_KeptSave::recordsReadBackAsWritten_data()
{
    QTest::addColumn<bool>("journal");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("line");  // the path line, as a user reads it
    QTest::newRow("a save") << false << QByteArray("/home/user/NC/O1000 (new).nc") << QByteArray("path /home/user/NC/O1000 (new).nc");
    QTest::newRow("from a journal") << true << QByteArray("/home/user/NC/O1000 (new).nc") << QByteArray("path /home/user/NC/O1000 (new).nc");
    // It was in hexadecimal digits; only what must be is escaped now.
    QTest::newRow("a line end, a backslash") << false << QByteArray("/home/user/NC/O1000 \\ (new)\n.nc")
                                             << QByteArray("path /home/user/NC/O1000 \\\\ (new)\\n.nc");
    QTest::newRow("UTF-8 and other bytes") << false << QByteArray("/home/user/Fr\xc3\xa4s/\xe4\xc3\x01\x7f.nc")
                                           << QByteArray("path /home/user/Fr\xc3\xa4s/\\xe4\\xc3\\x01\\x7f.nc");
}

void tst_KeptSave::recordsReadBackAsWritten()
{
    QFETCH(bool, journal);
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, line);
    KeptRecord record;
    record.origin = journal ? KeptRecord::Origin::Journal : KeptRecord::Origin::Save;
    record.path = path;
    record.identity.uuid = journal ? QByteArray() : QByteArray::fromHex("00112233445566778899aabbccddeeff");
    record.identity.deviceKnown = journal;
    record.identity.device = 2049;
    record.identity.inode = 1234567;
    record.identity.birthKnown = !journal;
    record.identity.birthSeconds = 1765500000;
    record.identity.birthNanoseconds = 999999999;
    record.identity.fileSystemKnown = !journal;
    record.identity.fileSystem = 0xfedcba9876543210ull;
    record.time = QDateTime::fromMSecsSinceEpoch(1765512345678, Qt::UTC);
    record.oldLength = 5000;
    record.oldSum = QCryptographicHash::hash("old", QCryptographicHash::Sha256);
    record.newKnown = !journal;
    record.newLength = journal ? 0 : 13000;
    record.newSum = journal ? QByteArray() : QCryptographicHash::hash("new", QCryptographicHash::Sha256);
    record.said = journal;
    const QByteArray bytes = record.Format();
    QVERIFY2(bytes.split('\n').contains(line), bytes.constData());
    const std::optional<KeptRecord> read = KeptRecord::Parse(bytes);
    QVERIFY(read);
    QCOMPARE(read->Format(), bytes);
    QCOMPARE(read->path, record.path);
    QCOMPARE(read->identity.uuid, record.identity.uuid);
    QCOMPARE(read->identity.deviceKnown, journal);
    // A record of the first form (the path in hexadecimal digits) is still read.
    QByteArray first = "Talvex kept save 1\n";
    for (const QByteArray& field : bytes.split('\n').mid(1)) {
        if (field.startsWith("path "))
            first += "path " + record.path.toHex() + '\n';
        else if (!field.isEmpty() && !field.startsWith("uuid ") && !field.startsWith("device ") && !field.startsWith("check "))
            first += field + '\n';
    }
    first += "check " + QCryptographicHash::hash(first, QCryptographicHash::Sha256).toHex() + '\n';
    const std::optional<KeptRecord> older = KeptRecord::Parse(first);
    QVERIFY(older);
    QCOMPARE(older->path, record.path);
    QCOMPARE(older->oldSum, record.oldSum);
    QVERIFY(read->identity.Matches(record.identity));
    QCOMPARE(read->time, record.time);
    // Each byte changed, or the record cut anywhere, is no record.
    for (qsizetype at = 0; at < bytes.size(); ++at) {
        QByteArray changed = bytes;
        changed[at] = char(changed[at] ^ 0x01);
        QVERIFY2(!KeptRecord::Parse(changed), qPrintable(QStringLiteral("byte %1 changed").arg(at)));
        QVERIFY(!KeptRecord::Parse(bytes.left(at)));
    }
}

// The fuzz target's seeds, then inputs drawn at random (a bounded run that
// needs no fuzzer): the file never changes on open, and no text is lost.
void tst_KeptSave::fuzzSeedsKeepTheRule()
{
    const QDir seeds(qEnvironmentVariable("TALVEX_SOURCE_DIR") + QStringLiteral("/tests/platform/files/fuzz/seeds"));
    const QStringList names = seeds.entryList(QDir::Files, QDir::Name);
    QVERIFY(!names.isEmpty());
    QList<QByteArray> inputs;
    for (const QString& name : names)
        inputs << bytesOf(seeds.filePath(name));
    QRandomGenerator random(20261212);
    for (int i = 0; i < 120; ++i) {
        QByteArray input(8 + random.bounded(40), Qt::Uninitialized);
        for (char& c : input)
            c = char(random.bounded(256));
        inputs << input;
    }
    for (const QByteArray& input : inputs)
        keptfuzz::CheckInput(input.constData(), std::size_t(input.size()));
}

// Written in place (or appended) whole and in order, whatever the pieces:
// runs of small ones gathered, large ones cut.
void tst_KeptSave::piecesAreWrittenInPlaceInOrder_data()
{
    QTest::addColumn<bool>("append");
    QTest::addColumn<QList<QByteArray>>("pieces");
    QList<QByteArray> mixed{text(1500000, "FIRST"), "(MIDDLE)\r\n"};
    for (int i = 0; i < 1500; ++i)
        mixed.append(i % 3 == 0 ? QByteArray() : "N" + QByteArray::number(i) + "\r\n");
    mixed.append(text(900000, "LAST"));
    QTest::newRow("in place") << false << mixed;
    QTest::newRow("appended") << true << mixed;
    QTest::newRow("appended, small ones only") << true << mixed.mid(1, 1501);
}

void tst_KeptSave::piecesAreWrittenInPlaceInOrder()
{
    QFETCH(bool, append);
    QFETCH(QList<QByteArray>, pieces);
    Scratch scratch;
    const QString path = scratch.file(QStringLiteral("O1000.NC"));
    const QByteArray old = text(333, "OLD");
    QVERIFY(writeBytes(path, old) && hardLink(path, scratch.link(QStringLiteral("O1000.NC"))));
    const std::vector<QByteArrayView> views(pieces.begin(), pieces.end());
    const WriteOutcome outcome = append ? AppendToFile(path, views) : WriteFileAtomically(path, views);
    QVERIFY2(outcome.ok, qPrintable(outcome.error));
    QCOMPARE(bytesOf(path), append ? old + pieces.join() : pieces.join());
    QCOMPARE(scratch.kept() + scratch.notes(), QStringList());
}

// Texts that cannot be kept (the kept folder's disk full) stop the save
// before the file is touched, saying so; nothing is left in the folder.
void tst_KeptSave::textsThatCannotBeKeptStopTheSave()
{
    SmallDisk disk(64 * 1024);
    REQUIRE_SMALL_DISK(disk);
    Scratch files;
    ScopedEnvironment environment;
    environment.Set("XDG_DATA_HOME", QFile::encodeName(disk.path(QStringLiteral("data"))));
    QCOMPARE(::chmod(QFile::encodeName(disk.path(QString())).constData(), 0755), 0);
    QVERIFY(QDir().mkpath(KeptFolder()));
    QCOMPARE(::chmod(QFile::encodeName(KeptFolder()).constData(), 0700), 0);
    disk.fillLeaving(8192);
    const QString path = files.file(QStringLiteral("O1000.NC"));
    const QByteArray old = text(6000, "OLD");
    QVERIFY(writeBytes(path, old) && hardLink(path, files.link(QStringLiteral("O1000.NC"))));
    const WriteOutcome outcome = WriteFileAtomically(path, text(30000, "NEW"));
    QVERIFY(!outcome);
    QCOMPARE(outcome.errorNumber, ENOSPC);
    QVERIFY2(outcome.error.contains(KeptFolder()) && outcome.error.contains(QLatin1String("nothing was written")),
             qPrintable(outcome.error));
    QCOMPARE(bytesOf(path), old);
    QCOMPARE(QDir(KeptFolder()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// Temporaries interrupted replacing saves left beside a file went nowhere.
// The next save removes those of the suite's own pattern that no save going
// on holds, and nothing else.
void tst_KeptSave::leftTemporariesGoAtTheNextSave()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("PART.NC"));
    QVERIFY(writeBytes(path, "OLD"));
    const QStringList left{QStringLiteral(".PART.NC.talvex-a1B2c3"), QStringLiteral(".PART.NC.talvex-Zz9Yy8")};
    const QStringList others{QStringLiteral(".PART.NC.talvex-held01"), QStringLiteral(".PART.NC.Ab12Cd"),
                             QStringLiteral(".PART.NC.talvex-toolong"), QStringLiteral(".OTHER.NC.talvex-a1B2c3"),
                             QStringLiteral("PART.NC.talvex-a1B2c3")};
    for (const QString& name : left + others)
        QVERIFY(writeBytes(dir.filePath(name), "partial"));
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

// Every open of the suite looks for saves of its file cut short, and saves
// failed because of it ("could not be kept ...: No such file or
// directory"): between a save in place making its folder and opening it,
// or making its record's temporary and locking it, the look took them for
// leftovers of a killed save and swept them; a replacing save's temporary
// was swept by another save alike. What a save makes is held from the
// start now: a looping opener fails no save.
void tst_KeptSave::openingWhileSavingFailsNoSave_data()
{
    QTest::addColumn<bool>("inPlace");
    QTest::newRow("in place, the file hard-linked") << true;
    QTest::newRow("replacing, two savers") << false;
}

void tst_KeptSave::openingWhileSavingFailsNoSave()
{
    QFETCH(bool, inPlace);
    // On a disk, where each flush between making a folder and opening it takes a while.
    Scratch scratch(QDir::tempPath());
    const QString path = scratch.file(QStringLiteral("O1000.NC"));
    QVERIFY(writeBytes(path, text(2000, "OLD")));
    if (inPlace)
        QVERIFY(hardLink(path, scratch.link(QStringLiteral("O1000.NC"))));
    std::atomic<bool> saving{true};
    std::thread opener([&] {
        while (saving)
            LookForKeptSaveUnreported(path);
    });
    constexpr int Saves = 150;
    std::atomic<int> failed{0};
    QString firstFailure;
    const auto saveMany = [&](const char* word) {
        for (int i = 0; i < Saves; ++i)
            if (const WriteOutcome saved = WriteFileAtomically(path, text(3000 + i, word)); !saved.ok && failed++ == 0)
                firstFailure = saved.error;
    };
    std::thread second;
    if (!inPlace)
        second = std::thread(saveMany, "SECOND");
    saveMany("FIRST");
    if (second.joinable())
        second.join();
    saving = false;
    opener.join();
    QVERIFY2(failed == 0, qPrintable(QStringLiteral("%1 saves failed: %2").arg(failed.load()).arg(firstFailure)));
    QCOMPARE(LookForKeptSaveUnreported(path).kind, RecoveryOutcome::Kind::Nothing);
}

// Another program appending to the file while a save in place wrote it (a
// log with two writers): the save said it saved, the appended line was
// nowhere and the copies went. The save checks the file against what it
// left before each write and after the last: the file stays as it is,
// both copies stay, and the save says so.
void tst_KeptSave::anotherWriterDuringTheSaveKeepsEveryText_data()
{
    QTest::addColumn<QString>("step");
    QTest::newRow("in place") << "replace";
    QTest::newRow("append") << "append";
}

void tst_KeptSave::anotherWriterDuringTheSaveKeepsEveryText()
{
    QFETCH(QString, step);
    if (const QString why = straceMissing(); !why.isEmpty())
        QSKIP(qPrintable(why));
    Scratch scratch;
    const QString path = scratch.file(QStringLiteral("O1000.NC"));
    const QString content = scratch.path(QStringLiteral("content"));
    const QByteArray old = text(5000, "OLD");
    const QByteArray next = text(3 << 20, "NEW");  // three blocks
    const QByteArray theirs = "N99999 (THEIR LINE) M30\r\n";
    QVERIFY(writeBytes(path, old) && writeBytes(content, next) && hardLink(path, scratch.link(QStringLiteral("O1000.NC"))));
    QProcess slowed;
    startTraced(&slowed,
                {QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-e"),
                 QStringLiteral("inject=write:delay_exit=700000"), QStringLiteral("-P"), path},
                {step, path, content});
    QVERIFY(slowed.waitForStarted());
    // Its first block is in: their line goes at the end the file has now.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(path).size() >= (qint64(1) << 20), 20000);
    QVERIFY(overwrite(path, theirs, O_APPEND));
    QVERIFY(slowed.waitForFinished(60000));
    const QString said = outputOf(slowed);
    const QString oldCopy = scratch.keptEnding(".old");
    const QString newCopy = scratch.keptEnding(".new");
    QVERIFY2(said.startsWith(QLatin1String("failed")) && said.contains(QLatin1String("another program wrote the file")),
             qPrintable(said));
    QVERIFY2(bytesOf(path).contains(theirs), "their line is lost");
    QVERIFY(!oldCopy.isEmpty() && !newCopy.isEmpty());
    QVERIFY2(said.contains(oldCopy) && said.contains(newCopy), qPrintable(said));
    QCOMPARE(bytesOf(oldCopy), old);
    QCOMPARE(bytesOf(newCopy), step == QLatin1String("append") ? old + next : next);
    QCOMPARE(lookInAnotherProcess(path).value(0), QStringLiteral("cut short"));
}

// A save kept its file's turn while its copies went, so with the saving
// program stopped then, the next save of the file waited 30 seconds and
// failed, though the first had returned done. The turn goes once the file
// holds its final text and the record is marked done: the next save goes
// on while the first one's copies are still going (here slowed).
void tst_KeptSave::nextSaveIsNotHeldWhileCopiesGo()
{
    if (const QString why = straceMissing(); !why.isEmpty())
        QSKIP(qPrintable(why));
    Scratch scratch;
    const QString path = scratch.file(QStringLiteral("O1000.NC"));
    const QByteArray first = text(3 << 20, "FIRST");
    const QByteArray second = text(7000, "SECOND");
    QVERIFY(writeBytes(path, text(5000, "OLD")) && hardLink(path, scratch.link(QStringLiteral("O1000.NC"))));
    QVERIFY(writeBytes(scratch.path(QStringLiteral("first")), first)
            && writeBytes(scratch.path(QStringLiteral("second")), second));
    QProcess stopped;
    startTraced(&stopped,
                {QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-e"),
                 QStringLiteral("inject=unlinkat:delay_enter=6000000:when=1")},
                {QStringLiteral("replace"), path, scratch.path(QStringLiteral("first"))});
    QVERIFY(stopped.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(bytesOf(path) == first, 20000);
    QProcess next;
    next.start(saveTool(), {QStringLiteral("replace"), path, scratch.path(QStringLiteral("second"))});
    QVERIFY(next.waitForFinished(60000));
    QCOMPARE(outputOf(next), QStringLiteral("saved"));
    // The first one's copies are going still (the next one's went).
    QVERIFY2(!scratch.keptEnding(".old").isEmpty(), "the next save waited until the copies were gone");
    QVERIFY(stopped.waitForFinished(60000));
    QCOMPARE(outputOf(stopped), QStringLiteral("saved"));
    QCOMPARE(bytesOf(path), second);
    QCOMPARE(lookInAnotherProcess(path).value(0), QStringLiteral("nothing"));
    QCOMPARE(scratch.kept() + scratch.notes(), QStringList());
}

// Replacing saves did not take the file's turn: with a file shared by a
// group, its owner's save replacing it and a member's save in place (the
// member may not write the folder) at once, the member's save wrote into
// the file just renamed away and said it saved. It waits for the owner's
// save now and then writes the file at the name.
void tst_KeptSave::groupSharedFileSavedBothWaysAtOnce()
{
    if (const QString why = secondUserMissing(); !why.isEmpty())
        QSKIP(qPrintable(why));
    if (const QString why = straceMissing(); !why.isEmpty())
        QSKIP(qPrintable(why));
    Scratch scratch;
    QTemporaryDir memberHome(fastBase() + QStringLiteral("/talvex-member-XXXXXX"));
    QVERIFY(AsUnprivilegedUser::GiveToUser(memberHome.path()));
    QCOMPARE(::chmod(QFile::encodeName(scratch.path(QString())).constData(), 0755), 0);
    const QString shared = scratch.path(QStringLiteral("shared"));
    QVERIFY(QDir().mkpath(shared));
    QCOMPARE(::chmod(QFile::encodeName(shared).constData(), 0755), 0);
    const QString path = shared + QStringLiteral("/O1000.NC");
    const QByteArray owners = text(40000, "OWNER");
    const QByteArray members = text(30000, "MEMBER");
    QVERIFY(writeBytes(path, text(5000, "OLD")) && writeBytes(scratch.path(QStringLiteral("owners")), owners)
            && writeBytes(scratch.path(QStringLiteral("members")), members));
    for (const QString& file : {path, scratch.path(QStringLiteral("members"))})
        QCOMPARE(::chmod(QFile::encodeName(file).constData(), 0666), 0);
    // The owner's save, held just before its rename.
    QProcess owner;
    startTraced(&owner,
                {QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-e"),
                 QStringLiteral("inject=renameat:delay_enter=2000000")},
                {QStringLiteral("replace"), path, scratch.path(QStringLiteral("owners"))});
    QVERIFY(owner.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QDir(shared).entryList(QDir::Files | QDir::Hidden).size() == 2, 20000);
    QProcess member;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), memberHome.filePath(QStringLiteral("data")));
    member.setProcessEnvironment(environment);
    member.start(QStringLiteral("setpriv"),
                 {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"),
                  saveTool(), QStringLiteral("replace"), path, scratch.path(QStringLiteral("members"))});
    QVERIFY(member.waitForFinished(60000) && owner.waitForFinished(60000));
    QCOMPARE(outputOf(owner), QStringLiteral("saved"));
    QCOMPARE(outputOf(member), QStringLiteral("saved"));
    const QByteArray held = bytesOf(path);
    QVERIFY2(held == members, held == owners ? "the member's save went into the file renamed away" : "part of each text");
}

// A path longer than the kernel takes whole (PATH_MAX) is saved, walked
// part by part; after a kill the next open said nothing, as it opened the
// path whole and failed, though the record was there.
void tst_KeptSave::killedSaveOfAPathPastPathMaxIsSaid()
{
    Scratch scratch;
    const auto removeDeep = qScopeGuard([&] {
        QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), scratch.path(QStringLiteral("deep"))});
    });
    // Folders of 200 bytes, each made from the one before, held open.
    int folder = ::open(QFile::encodeName(scratch.path(QString())).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QString path = scratch.path(QStringLiteral("deep"));
    QByteArray part = "deep";
    for (int depth = 0; depth < 24; ++depth) {
        QVERIFY(::mkdirat(folder, part.constData(), 0700) == 0);
        const int inner = ::openat(folder, part.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(folder);
        folder = inner;
        QVERIFY(folder >= 0);
        part = QByteArray(200, char('a' + depth % 26));
        if (depth > 0)
            path += u'/' + QString::fromLatin1(QByteArray(200, char('a' + (depth - 1) % 26)));
    }
    path += QStringLiteral("/O1000.NC");
    QVERIFY(QFile::encodeName(path).size() > PATH_MAX);
    const QByteArray old = text(5000, "OLD");
    const QByteArray next = text((qsizetype(1) << 20) + 9000, "NEW");
    const int fd = ::openat(folder, "O1000.NC", O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    QVERIFY(fd >= 0 && ::write(fd, old.constData(), std::size_t(old.size())) == old.size());
    ::close(fd);
    QCOMPARE(::linkat(folder, "O1000.NC", folder, "SECOND.NC", 0), 0);
    struct stat file {};
    QCOMPARE(::fstatat(folder, "O1000.NC", &file, 0), 0);
    ::close(folder);
    // Killed between its two writes into the file.
    const kill_at::Run run = kill_at::KillAt([&] { return WriteFileAtomically(path, next).ok ? 0 : 1; }, {SYS_write}, 2,
                                             kill_at::WritesInto(file));
    QVERIFY(run.killed);
    const QStringList look = lookInAnotherProcess(path);
    QCOMPARE(look.value(0), QStringLiteral("cut short"));
    QVERIFY2(look.value(1).contains(scratch.keptEnding(".old")), qPrintable(look.join(u'\n')));
}

// An I/O error as a failed save in place looked at its file before putting
// the old text back (XFS shut down mid-write) was taken for another
// program's write: the failed look counted as a change. The error is named.
// The system refusing a step after the text is whole still saves it, and
// says so: a replacing save whose new file cannot take the old one's mode
// (chmod refused) writes the file in place instead, keeping its mode, not
// the new file's private one; a save in place whose file, written and
// flushed, then fails to close (as NFS may say) has finished, rather than
// claiming a put-back that never was. The copies go either way.
void tst_KeptSave::refusalsAfterTheTextIsWholeStillSave_data()
{
    QTest::addColumn<QString>("injected");
    QTest::addColumn<bool>("onTheFileOnly");  // the file's own calls, not its temporary's
    QTest::addColumn<bool>("hardLinked");     // written in place from the start
    QTest::newRow("the new file's mode refused") << "inject=fchmod:error=EPERM" << false << false;
    QTest::newRow("the close after the flush failed") << "inject=close:error=EIO" << true << true;
}

void tst_KeptSave::refusalsAfterTheTextIsWholeStillSave()
{
    QFETCH(QString, injected);
    QFETCH(bool, onTheFileOnly);
    QFETCH(bool, hardLinked);
    if (const QString why = straceMissing(); !why.isEmpty())
        QSKIP(qPrintable(why));
    Scratch scratch;
    const QString path = scratch.file(QStringLiteral("O1000.NC"));
    const QByteArray next = text(3000, "NEW");
    QVERIFY(writeBytes(path, text(2000, "OLD")) && writeBytes(scratch.path(QStringLiteral("content")), next));
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0754) == 0);
    QVERIFY(!hardLinked || hardLink(path, scratch.link(QStringLiteral("O1000.NC"))));
    QStringList options{QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-e"), injected};
    if (onTheFileOnly)
        options << QStringLiteral("-P") << path;
    QProcess traced;
    startTraced(&traced, options, {QStringLiteral("replace"), path, scratch.path(QStringLiteral("content"))});
    QVERIFY(traced.waitForFinished(60000));
    QCOMPARE(outputOf(traced), QStringLiteral("saved"));
    QCOMPARE(bytesOf(path), next);
    struct stat status {};
    QVERIFY(::stat(QFile::encodeName(path).constData(), &status) == 0);
    QCOMPARE(status.st_mode & 07777, mode_t(0754));
    QCOMPARE(scratch.kept(), QStringList());
}

void tst_KeptSave::ioErrorBeforeThePutBackIsNamed()
{
    if (const QString why = straceMissing(); !why.isEmpty())
        QSKIP(qPrintable(why));
    const QByteArray old = text(5000, "OLD");
    const QByteArray next = text((qsizetype(1) << 20) + 9000, "NEW");
    const auto setUp = [&](Scratch& scratch) {
        const QString path = scratch.file(QStringLiteral("O1000.NC"));
        return writeBytes(path, old) && writeBytes(scratch.path(QStringLiteral("content")), next)
            && hardLink(path, scratch.link(QStringLiteral("O1000.NC")));
    };
    const QString fullDisk = QStringLiteral("inject=write:error=ENOSPC:when=2");
    // Its looks at the file before the failed write, counted on a run.
    int before = 0;
    {
        Scratch scratch;
        QVERIFY(setUp(scratch));
        const QString path = scratch.file(QStringLiteral("O1000.NC"));
        const QString log = scratch.path(QStringLiteral("trace"));
        QProcess traced;
        startTraced(&traced,
                    {QStringLiteral("-o"), log, QStringLiteral("-e"), QStringLiteral("trace=newfstatat,write"),
                     QStringLiteral("-e"), fullDisk, QStringLiteral("-P"), path},
                    {QStringLiteral("replace"), path, scratch.path(QStringLiteral("content"))});
        QVERIFY(traced.waitForFinished(60000));
        QVERIFY2(outputOf(traced).contains(QLatin1String("No space left on device")), qPrintable(outputOf(traced)));
        for (const QByteArray& line : bytesOf(log).split('\n')) {
            if (line.contains("ENOSPC"))
                break;
            before += line.contains("newfstatat(") ? 1 : 0;
        }
        QVERIFY(before > 0);
    }
    Scratch scratch;
    QVERIFY(setUp(scratch));
    const QString path = scratch.file(QStringLiteral("O1000.NC"));
    QProcess traced;
    startTraced(&traced,
                {QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-e"), fullDisk, QStringLiteral("-e"),
                 QStringLiteral("inject=newfstatat:error=EIO:when=%1+").arg(before + 1), QStringLiteral("-P"), path},
                {QStringLiteral("replace"), path, scratch.path(QStringLiteral("content"))});
    QVERIFY(traced.waitForFinished(60000));
    const QString said = outputOf(traced);
    QVERIFY2(said.contains(QLatin1String("could not be put back (Input/output error)"))
                 && !said.contains(QLatin1String("another program")),
             qPrintable(said));
    QVERIFY2(said.contains(scratch.keptEnding(".old")) && said.contains(scratch.keptEnding(".new")), qPrintable(said));
}

// A save waiting for its file's turn says what it waits for, and the real
// cause: a program outside the suite holding a lock on the file (`flock -s
// FILE sleep 45`) was said to be another save of it. Given up, the save
// writes nothing and says so.
void tst_KeptSave::waitForTheTurnNamesItsCause_data()
{
    QTest::addColumn<bool>("outside");
    QTest::newRow("a program outside the suite") << true;
    QTest::newRow("another save of it") << false;
}

void tst_KeptSave::waitForTheTurnNamesItsCause()
{
    QFETCH(bool, outside);
    if (const QString why = straceMissing(); !outside && !why.isEmpty())
        QSKIP(qPrintable(why));
    Scratch scratch;
    const QString path = scratch.file(QStringLiteral("O1000.NC"));
    const QByteArray old = text(5000, "OLD");
    QVERIFY(writeBytes(path, old) && hardLink(path, scratch.link(QStringLiteral("O1000.NC"))));
    QProcess holder;
    if (outside) {
        // flock itself holds it (-o), so that it goes with flock.
        holder.start(QStringLiteral("flock"),
                     {QStringLiteral("-s"), QStringLiteral("-o"), path, QStringLiteral("sleep"), QStringLiteral("30")});
        QVERIFY(holder.waitForStarted());
        const auto held = [&] {
            const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
            const bool busy = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
            ::close(fd);
            return busy;
        };
        QTRY_VERIFY_WITH_TIMEOUT(held(), 10000);
    } else {
        QVERIFY(writeBytes(scratch.path(QStringLiteral("content")), text(3 << 20, "FIRST")));
        startTraced(&holder,
                    {QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-e"),
                     QStringLiteral("inject=write:delay_enter=1000000"), QStringLiteral("-P"), path},
                    {QStringLiteral("replace"), path, scratch.path(QStringLiteral("content"))});
        QTRY_VERIFY_WITH_TIMEOUT(!scratch.keptEnding(".record").isEmpty(), 20000);
    }
    const QByteArray before = bytesOf(path);
    QList<WaitReason> shown;
    SetWaitHandler([&](const WaitState& state) {
        if (!state.ended)  // the last call only says the wait is over
            shown << state.reason;
        return false;  // the user gives up
    });
    const auto unset = qScopeGuard([] { SetWaitHandler({}); });
    const WriteOutcome outcome = WriteFileAtomically(path, text(7000, "SECOND"));
    QVERIFY(!outcome.ok);
    QCOMPARE(outcome.stop, WriteOutcome::Stop::GaveUp);
    QCOMPARE(shown, QList<WaitReason>{outside ? WaitReason::OutsideLock : WaitReason::SaveTurn});
    QCOMPARE(bytesOf(path), before);
    if (outside)
        holder.kill();
    QVERIFY(holder.waitForFinished(60000));
}

REGISTER_TEST(tst_KeptSave);
#include "tst_KeptSave.moc"
