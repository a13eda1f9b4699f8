/*
 * Tests the registry functions, which keep each root's tree of keys and values in a hive file of
 * its own inside a registry folder. init gives every test a new temporary folder through
 * SetRegistryFolder and collects damage reports in damage_; cleanup clears both before that folder
 * is deleted. Tests write through RegCreateKeyEx and RegSetValueEx, then often call reloadFromDisk
 * so that reads come from the file rather than from cached hives. They compare values, key
 * listings, file bytes and reports. The same program also runs as a writer child or a lock-holding
 * child (--writer, --hold) for tests that need other processes.
 */
#include "platform/files/AtomicWrite.h"
#include "platform/files/FileLock.h"
#include "platform/files/LongWait.h"
#include "platform/registry/Registry.h"
#include "support/SmallDisk.h"
#include "support/OutsideFlock.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>

using namespace platform;

namespace {

// One key that the writer children and the concurrency tests all use, so their values land
// together.
const QString SharedKey = QStringLiteral("Software\\Talvex\\Shared");

// Makes every write beyond a few bytes fail, even for root: the way to
// prove that a failed write leaves the old hive whole.
class FileSizeLimit {
public:
    // Only the soft limit (rlim_cur) is lowered; the destructor restores the saved pair, so the
    // limit lasts as long as the object's scope.
    explicit FileSizeLimit(rlim_t bytes)
    {
        // With SIGXFSZ ignored, a write past the limit fails with an error instead of the signal
        // killing the test process.
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved_); }

private:
    rlimit saved_{};
};

// Opens or creates a key for a test; closes it at the end of the scope.
class Key {
public:
    // Creates the path or opens it if it exists. status stays -1 until the call answers, and
    // disposition tells whether the key was new or already there.
    Key(HKEY root, const QString& path)
    {
        status = RegCreateKeyEx(root, path, &handle, &disposition);
    }
    // The handle closes when the Key leaves scope, so a temporary Key such as Key(key, sub)
    // creates its key and closes it at once.
    ~Key() { RegCloseKey(handle); }
    // Lets a Key be passed wherever an HKEY is taken, both to value calls and as the parent of
    // another Key.
    operator HKEY() const { return handle; }
    HKEY handle = 0;
    quint32 disposition = 0;
    LSTATUS status = -1;
};

// The child process of the concurrency tests: writes count values.
int runWriter(const QStringList& args)
{
    // Points this process at the parent's registry folder, which the parent passes as the second
    // argument.
    SetRegistryFolder(args.value(2));
    const QString prefix = args.value(3);
    const int count = args.value(4).toInt();
    for (int i = 0; i < count; ++i) {
        // Each value opens the key anew and closes it after the set, so every value is a separate
        // create, set and close against the shared hive.
        HKEY key = 0;
        if (RegCreateKeyEx(HKEY_CURRENT_USER, SharedKey, &key) != ERROR_SUCCESS)
            return 2;
        const LSTATUS status = RegSetValueEx(key, prefix + QString::number(i), REG_DWORD, RegDwordData(quint32(i)));
        RegCloseKey(key);
        // Exit code 2 means the create failed, 3 that the set failed; the parent requires 0.
        if (status != ERROR_SUCCESS)
            return 3;
    }
    return 0;
}

// The child process that holds a hive's lock until it is killed.
int runHolder(const QStringList& args)
{
    // Takes the lock file LockFileOf names for the hive path given, with 10000 as the wait limit;
    // exit code 2 if the lock is not obtained.
    FileLock lock(LockFileOf(args.value(2)));
    if (lock.lock(10000) != FileLock::Outcome::Locked)
        return 2;
    // Flushed at once because the parent reads this line before killing the process.
    std::fputs("locked\n", stdout);
    std::fflush(stdout);
    // Holds the lock while it sleeps; the parent kills it long before the 600 s end, so the lock
    // is left behind by a killed process.
    QThread::sleep(600);
    return 0;
}

QString hivePath(HKEY root)
{
    // Only HKEY_CLASSES_ROOT is told apart; any other root gives the HKEY_CURRENT_USER file name.
    const char* name = root == HKEY_CLASSES_ROOT ? "HKEY_CLASSES_ROOT.hive" : "HKEY_CURRENT_USER.hive";
    return RegistryFolder() + u'/' + QLatin1String(name);
}

QByteArray contents(const QString& path)
{
    QFile f(path);
    // A missing or unreadable file gives empty bytes.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write fixture");
    f.write(bytes);
}

// Every key below key (its path) and every value ("path:name"), in
// enumeration order.
QStringList listing(HKEY key, const QString& path = QString())
{
    // A key's values come first, then each subkey followed by everything below it. For example, a
    // root value top and a key A holding x give ":top", "A", "A:x".
    QStringList out;
    QString name;
    for (quint32 i = 0; RegEnumValue(key, i, &name) == ERROR_SUCCESS; ++i)
        out << path + u':' + name;
    for (quint32 i = 0; RegEnumKeyEx(key, i, &name) == ERROR_SUCCESS; ++i) {
        const QString childPath = path.isEmpty() ? name : path + u'\\' + name;
        HKEY child = 0;
        // A subkey that is listed but does not open ends the listing with a marker line, so the
        // comparison fails at that point.
        if (RegOpenKeyEx(key, name, &child) != ERROR_SUCCESS)
            return out << "cannot open " + childPath;
        out << childPath << listing(child, childPath);
        RegCloseKey(child);
    }
    return out;
}

// A key path of `levels` keys, each named `name`.
QString deepPath(int levels, const QString& name = QStringLiteral("k"))
{
    // deepPath(3) is "k\\k\\k"; deepPath(0) is an empty path.
    return QStringList(levels, name).join(u'\\');
}

// A hive that nests `levels` keys "a", one record a level.
QByteArray nestedHive(int levels)
{
    // Version 2 hives name each key by its level and its own name. nestedHive(2) gives the header,
    // "K 1 a", "K 2 a" and the end record "E 2 0": two keys and no values.
    QByteArray hive = "TalvexHive 2\n";
    for (int level = 1; level <= levels; ++level)
        hive += "K " + QByteArray::number(level) + " a\n";
    return hive + "E " + QByteArray::number(levels) + " 0\n";
}

// Forgets the cached hives, so that what follows reads the files.
void reloadFromDisk() { SetRegistryFolder(RegistryFolder()); }

}  // namespace

class RegistryTest : public QObject {
    Q_OBJECT

private:
    // Made anew in init and destroyed in cleanup, so every test's hives start empty.
    std::unique_ptr<QTemporaryDir> dir_;
    // This test's damage reports, as "file name: problem".
    QStringList damage_;

private slots:
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        SetRegistryFolder(dir_->path());
        damage_.clear();
        SetRegistryDamageHandler([this](const QString& file, const QString& problem) {
            damage_ << QFileInfo(file).fileName() + QStringLiteral(": ") + problem;
        });
    }
    void cleanup()
    {
        // The handler and folder are cleared before the folder is deleted, so the next test starts
        // with neither.
        SetRegistryDamageHandler({});
        SetRegistryFolder(QString());
        dir_.reset();
    }

    void defaultFolderComesFromTheEnvironment()
    {
        // The test runner sets the variable; run without it, there is nothing to compare.
        if (qEnvironmentVariableIsEmpty("TALVEX_REGISTRY_DIR"))
            QSKIP("run through ctest, which sets TALVEX_REGISTRY_DIR");
        SetRegistryFolder(QString());
        // An empty folder setting falls back to the variable, with the path cleaned as
        // QDir::cleanPath does.
        QCOMPARE(RegistryFolder(), QDir::cleanPath(qEnvironmentVariable("TALVEX_REGISTRY_DIR")));
        QVERIFY(!RegistryFolder().isEmpty());
    }

    void typedValuesRoundTrip_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<quint32>("type");
        QTest::addColumn<QByteArray>("data");
        // Several rows hold data or names that look like hive text (a dash, line breaks, "E 0 0",
        // "K x", '@', '%', '\\'), which must all come back as given.
        QTest::newRow("string") << "DefaultDir" << REG_SZ << RegStringData("/home/nc programs");
        // The empty name is the key's default value.
        QTest::newRow("default value") << "" << REG_SZ << RegStringData("Talvex");
        QTest::newRow("expandable") << "Path" << REG_EXPAND_SZ << RegStringData("%HOME%/nc");
        QTest::newRow("binary with every byte") << "Blob" << REG_BINARY << [] {
            QByteArray b;
            for (int i = 0; i < 256; ++i)
                b += char(i);
            return b;
        }();
        QTest::newRow("number") << "Startnumber" << REG_DWORD << RegDwordData(10);
        QTest::newRow("big-endian number") << "Big" << REG_DWORD_BIG_ENDIAN << RegDwordBigEndianData(0x01020304);
        QTest::newRow("multi-string") << "List" << REG_MULTI_SZ << RegMultiStringData({"%", "(", "O"});
        QTest::newRow("empty data") << "Empty" << REG_BINARY << QByteArray();
        QTest::newRow("data that is a dash") << "Dash" << REG_SZ << QByteArray("-");
        QTest::newRow("line breaks and blanks in data") << "Lines" << REG_SZ << QByteArray("a b\r\nE 0 0\nK x");
        QTest::newRow("invalid UTF-8") << "Latin" << REG_SZ << QByteArray("\xE9t\xE9\0", 4);
        QTest::newRow("name with blanks, percent, backslash") << "a b%20\\c" << REG_SZ << QByteArray("x");
        QTest::newRow("name that starts with @") << "@home" << REG_SZ << QByteArray("y");
        QTest::newRow("name that is a dash") << "-" << REG_SZ << QByteArray("z");
        QTest::newRow("unicode name and data") << QString::fromUtf8("Größe ⌀") << REG_SZ << RegStringData(QString::fromUtf8("Ø 12 µm"));
        // A type with no named constant is still kept exactly as given.
        QTest::newRow("unknown type") << "Odd" << quint32(11) << QByteArray("\x01\x02", 2);
    }
    void typedValuesRoundTrip()
    {
        QFETCH(QString, name);
        QFETCH(quint32, type);
        QFETCH(QByteArray, data);
        {
            // Written inside a scope so the Key is closed before the reload.
            Key key(HKEY_CURRENT_USER, "Software\\Corvane Software Development Inc.\\KroEditorV50");
            QCOMPARE(key.status, ERROR_SUCCESS);
            QCOMPARE(RegSetValueEx(key, name, type, data), ERROR_SUCCESS);
        }
        // The reads below come from the file, not from the cache, so they check what reached disk.
        reloadFromDisk();
        QVERIFY(damage_.isEmpty());
        HKEY key = 0;
        QCOMPARE(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Corvane Software Development Inc.\\KroEditorV50", &key),
                 ERROR_SUCCESS);
        quint32 readType = 0;
        QByteArray readData;
        QCOMPARE(RegQueryValueEx(key, name, &readType, &readData), ERROR_SUCCESS);
        QCOMPARE(readType, type);
        QCOMPARE(readData, data);
        QString enumerated;
        // The key holds only this value, so index 0 must give back the same name.
        QCOMPARE(RegEnumValue(key, 0, &enumerated), ERROR_SUCCESS);
        QCOMPARE(enumerated, name);
        RegCloseKey(key);
        QVERIFY(damage_.isEmpty());
    }

    // A U+FEFF that starts a key name, a value name or a string is text:
    // reading the hive once dropped it.
    void keepsLeadingByteOrderMark()
    {
        const QString mark(QChar(0xFEFF));
        {
            // The key name, the value name and the string each start with the mark, and one
            // multi-string entry is the mark alone.
            Key key(HKEY_CURRENT_USER, mark + "Key");
            QCOMPARE(RegSetValueEx(key, mark + "v", REG_SZ, RegStringData(mark + "data")), ERROR_SUCCESS);
            QCOMPARE(RegSetValueEx(key, "list", REG_MULTI_SZ, RegMultiStringData({mark, mark + "b"})), ERROR_SUCCESS);
        }
        reloadFromDisk();
        QString name;
        QCOMPARE(RegEnumKeyEx(HKEY_CURRENT_USER, 0, &name), ERROR_SUCCESS);
        QCOMPARE(name, mark + "Key");
        // "key" matches "Key" without case even behind the mark, and disposition shows the key was
        // opened, not made.
        Key key(HKEY_CURRENT_USER, mark + "key");
        QCOMPARE(key.disposition, REG_OPENED_EXISTING_KEY);
        QByteArray data;
        // nullptr for the type is accepted.
        QCOMPARE(RegEnumValue(key, 0, &name, nullptr, &data), ERROR_SUCCESS);
        QCOMPARE(name, mark + "v");
        QCOMPARE(RegStringFromData(data), mark + "data");
        QCOMPARE(RegQueryValueEx(key, "list", nullptr, &data), ERROR_SUCCESS);
        QCOMPARE(RegMultiStringFromData(data), (QStringList{mark, mark + "b"}));
        QVERIFY(damage_.isEmpty());
    }

    void namesMatchIgnoringCaseAndKeepTheirCase()
    {
        {
            Key key(HKEY_CURRENT_USER, "Software\\Corvane\\KroEditorV50");
            // The folder is new, so the whole path is created.
            QCOMPARE(key.disposition, REG_CREATED_NEW_KEY);
            QCOMPARE(RegSetValueEx(key, "DefaultDir", REG_SZ, RegStringData("a")), ERROR_SUCCESS);
            // The same name in other case replaces the value, while the stored name keeps its
            // first spelling.
            QCOMPARE(RegSetValueEx(key, "DEFAULTDIR", REG_SZ, RegStringData("b")), ERROR_SUCCESS);
        }
        // Another case, a doubled backslash and a trailing one still open the same key, so empty
        // path parts are ignored.
        Key again(HKEY_CURRENT_USER, "SOFTWARE\\corvane\\\\kroeditorv50\\");
        QCOMPARE(again.disposition, REG_OPENED_EXISTING_KEY);
        QByteArray data;
        QCOMPARE(RegQueryValueEx(again, "defaultdir", nullptr, &data), ERROR_SUCCESS);
        QCOMPARE(RegStringFromData(data), QString("b"));
        quint32 values = 0;
        QCOMPARE(RegQueryInfoKey(again, nullptr, &values), ERROR_SUCCESS);
        // The two sets left one value.
        QCOMPARE(values, 1u);
        QString name;
        QCOMPARE(RegEnumValue(again, 0, &name), ERROR_SUCCESS);
        QCOMPARE(name, QString("DefaultDir"));
        QCOMPARE(RegEnumKeyEx(HKEY_CURRENT_USER, 0, &name), ERROR_SUCCESS);
        QCOMPARE(name, QString("Software"));
        HKEY sub = 0;
        QCOMPARE(RegOpenKeyEx(HKEY_CURRENT_USER, "software", &sub), ERROR_SUCCESS);
        QCOMPARE(RegEnumKeyEx(sub, 0, &name), ERROR_SUCCESS);
        QCOMPARE(name, QString("Corvane"));
        RegCloseKey(sub);
    }

    void createsWholePathAndSaysWhetherItExisted()
    {
        // All three levels are created by one call; middle then reopens two of them in other case.
        Key created(HKEY_CLASSES_ROOT, "A\\B\\C");
        QCOMPARE(created.status, ERROR_SUCCESS);
        QCOMPARE(created.disposition, REG_CREATED_NEW_KEY);
        Key middle(HKEY_CLASSES_ROOT, "a\\b");
        QCOMPARE(middle.disposition, REG_OPENED_EXISTING_KEY);
        // Below an open handle.
        Key below(middle, "c\\D");
        // Created relative to the open middle handle, and then reachable from the root as A\B\C\D.
        QCOMPARE(below.disposition, REG_CREATED_NEW_KEY);
        HKEY opened = 0;
        QCOMPARE(RegOpenKeyEx(HKEY_CLASSES_ROOT, "A\\B\\C\\D", &opened), ERROR_SUCCESS);
        RegCloseKey(opened);
        // Other hives are separate files.
        QCOMPARE(RegOpenKeyEx(HKEY_CURRENT_USER, "A", &opened), ERROR_FILE_NOT_FOUND);
        // Only the HKEY_CLASSES_ROOT file was written; the failed open under HKEY_CURRENT_USER
        // left no file.
        QVERIFY(QFileInfo::exists(hivePath(HKEY_CLASSES_ROOT)));
        QVERIFY(!QFileInfo::exists(hivePath(HKEY_CURRENT_USER)));
    }

    void enumeratesKeysByNameAndValuesByCreation()
    {
        Key key(HKEY_CURRENT_USER, "Order");
        // Each temporary Key creates a subkey and closes it straight away.
        for (const char* sub : {"b", "A", "c", "B2"})
            Key(key, sub);
        for (const char* value : {"zeta", "Alpha", "mid"})
            RegSetValueEx(key, value, REG_DWORD, RegDwordData(1));
        // The enumeration below reads its order from the file.
        reloadFromDisk();
        Key reopened(HKEY_CURRENT_USER, "order");
        QStringList keys;
        QString name;
        quint32 i = 0;
        while (RegEnumKeyEx(reopened, i++, &name) == ERROR_SUCCESS)
            keys << name;
        // Keys enumerate sorted without case: A, b, B2, c.
        QCOMPARE(keys, (QStringList{"A", "b", "B2", "c"}));
        // One past the last index gives ERROR_NO_MORE_ITEMS.
        QCOMPARE(RegEnumKeyEx(reopened, 4, &name), ERROR_NO_MORE_ITEMS);
        QStringList values;
        i = 0;
        while (RegEnumValue(reopened, i++, &name) == ERROR_SUCCESS)
            values << name;
        // Values keep the order they were created in and are not sorted.
        QCOMPARE(values, (QStringList{"zeta", "Alpha", "mid"}));
        quint32 subKeys = 0, valueCount = 0, longestKey = 0, longestName = 0, longestData = 0;
        QCOMPARE(RegQueryInfoKey(reopened, &subKeys, &valueCount, &longestKey, &longestName, &longestData),
                 ERROR_SUCCESS);
        QCOMPARE(subKeys, 4u);
        QCOMPARE(valueCount, 3u);
        // The longest subkey name, B2, has 2 characters and the longest value name, Alpha, has 5;
        // the largest data is the 4 bytes of a DWORD.
        QCOMPARE(longestKey, 2u);
        QCOMPARE(longestName, 5u);
        QCOMPARE(longestData, 4u);
    }

    void deletesValuesAndKeys()
    {
        Key parent(HKEY_CURRENT_USER, "Del");
        Key child(parent, "Child");
        RegSetValueEx(child, "v", REG_SZ, RegStringData("x"));
        RegSetValueEx(child, "w", REG_SZ, RegStringData("y"));

        // "V" deletes v because names match without case; the second delete finds nothing.
        QCOMPARE(RegDeleteValue(child, "V"), ERROR_SUCCESS);
        QCOMPARE(RegDeleteValue(child, "v"), ERROR_FILE_NOT_FOUND);
        QString name;
        QCOMPARE(RegEnumValue(child, 0, &name), ERROR_SUCCESS);
        QCOMPARE(name, QString("w"));

        // A key with subkeys stays whole.
        QCOMPARE(RegDeleteKey(HKEY_CURRENT_USER, "Del"), ERROR_ACCESS_DENIED);
        // The refused delete left the child and its value in place.
        QCOMPARE(RegQueryValueEx(child, "w", nullptr, nullptr), ERROR_SUCCESS);
        QCOMPARE(RegDeleteKey(HKEY_CURRENT_USER, "Del\\Missing"), ERROR_FILE_NOT_FOUND);
        // The child is deleted through its parent's handle, by a lower-case name.
        QCOMPARE(RegDeleteKey(parent, "child"), ERROR_SUCCESS);
        // The open handle now names a key that is gone.
        QCOMPARE(RegQueryValueEx(child, "w", nullptr, nullptr), ERROR_KEY_DELETED);
        // A write through the stale handle fails the same way and creates nothing.
        QCOMPARE(RegSetValueEx(child, "w", REG_SZ, QByteArray()), ERROR_KEY_DELETED);
        // An empty path names the root, which cannot be deleted.
        QCOMPARE(RegDeleteKey(HKEY_CURRENT_USER, ""), ERROR_ACCESS_DENIED);

        Key tree(HKEY_CURRENT_USER, "Tree\\One\\Two");
        RegSetValueEx(tree, "deep", REG_DWORD, RegDwordData(2));
        // RegDeleteTree removes the key with everything below it, where RegDeleteKey refuses a key
        // with subkeys.
        QCOMPARE(RegDeleteTree(HKEY_CURRENT_USER, "tree"), ERROR_SUCCESS);
        HKEY gone = 0;
        QCOMPARE(RegOpenKeyEx(HKEY_CURRENT_USER, "Tree", &gone), ERROR_FILE_NOT_FOUND);
        reloadFromDisk();
        // After the reload the tree is still gone, so the delete reached the file; Del, whose
        // child was deleted, remains.
        QCOMPARE(RegOpenKeyEx(HKEY_CURRENT_USER, "Tree", &gone), ERROR_FILE_NOT_FOUND);
        QCOMPARE(RegOpenKeyEx(HKEY_CURRENT_USER, "Del", &gone), ERROR_SUCCESS);
        RegCloseKey(gone);
    }

    void badHandlesAndNames()
    {
        // A number that was never a handle is refused.
        QCOMPARE(RegQueryValueEx(0x1234, "x", nullptr, nullptr), ERROR_INVALID_HANDLE);
        HKEY key = 0;
        QCOMPARE(RegCreateKeyEx(HKEY_CURRENT_USER, "Close", &key), ERROR_SUCCESS);
        QCOMPARE(RegCloseKey(key), ERROR_SUCCESS);
        // A closed handle is invalid for a second close, while closing a predefined root succeeds.
        QCOMPARE(RegCloseKey(key), ERROR_INVALID_HANDLE);
        QCOMPARE(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
        // A key name of 256 characters is refused.
        QCOMPARE(RegCreateKeyEx(HKEY_CURRENT_USER, QString(256, u'k'), &key), ERROR_INVALID_PARAMETER);
        QCOMPARE(RegOpenKeyEx(HKEY_CURRENT_USER, "Missing\\Key", &key), ERROR_FILE_NOT_FOUND);
        // A failed open leaves the out handle at 0.
        QCOMPARE(key, HKEY(0));
    }

    void dataHelpers()
    {
        QCOMPARE(RegDwordBigEndianFromData(QByteArray("\x01\x02\x03\x04", 4)), 0x01020304u);
        // DWORD data is little-endian: bytes 01 02 03 04 give 0x04030201, while the big-endian
        // helper gives 0x01020304.
        QCOMPARE(RegDwordFromData(QByteArray("\x01\x02\x03\x04", 4)), 0x04030201u);
        QCOMPARE(RegDwordFromData(RegDwordData(0xFFFFFFFEu)), 0xFFFFFFFEu);
        // Two bytes are too short for a DWORD and give 0.
        QCOMPARE(RegDwordFromData("ab"), 0u);
        // String data ends with a NUL; data without one is read whole.
        QCOMPARE(RegStringData("ab"), QByteArray("ab\0", 3));
        QCOMPARE(RegStringFromData(QByteArray("ab", 2)), QString("ab"));  // no NUL: kept whole
        QCOMPARE(RegMultiStringFromData(RegMultiStringData({"a", "bc"})), (QStringList{"a", "bc"}));
        // Each entry ends with a NUL, and one more NUL ends the list.
        QCOMPARE(RegMultiStringData({"a"}), QByteArray("a\0\0", 3));
    }

    void expandsDefinedVariablesOnly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // The test variable is set to /data before each row.
        QTest::newRow("defined") << "%TALVEX_TEST_VAR%/x" << "/data/x";
        QTest::newRow("undefined kept") << "%TALVEX_NOPE%/x" << "%TALVEX_NOPE%/x";
        QTest::newRow("single percent") << "50% off" << "50% off";
        // The undefined name is kept with its opening '%'; its closing '%' then opens the next
        // name, which is defined, giving "%TALVEX_NOPE" followed by /data.
        QTest::newRow("undefined then defined") << "%TALVEX_NOPE%TALVEX_TEST_VAR%" << "%TALVEX_NOPE/data";
        QTest::newRow("two") << "%TALVEX_TEST_VAR%%TALVEX_TEST_VAR%" << "/data/data";
        // "%%" names nothing and stays as it is.
        QTest::newRow("empty name") << "a%%b" << "a%%b";
    }
    void expandsDefinedVariablesOnly()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // Set in every row, since each row is a separate call.
        qputenv("TALVEX_TEST_VAR", "/data");
        QCOMPARE(ExpandEnvironmentStrings(text), expected);
    }

    void programSettings()
    {
        // GetSetting takes a program name, a section, a key and a default; a key never set gives
        // the default.
        QCOMPARE(GetSetting("KroEditorV50", "RecentFiles", "RecentFile1", "Not Used"), QString("Not Used"));
        QVERIFY(SaveSetting("KroEditorV50", "RecentFiles", "RecentFile1", "/nc/a.nc"));
        // The program, section and key are matched without case.
        QCOMPARE(GetSetting("kroeditorv50", "recentfiles", "RECENTFILE1", "Not Used"), QString("/nc/a.nc"));
        QVERIFY(DeleteSetting("KroEditorV50", "RecentFiles", "RecentFile1"));
        QCOMPARE(GetSetting("KroEditorV50", "RecentFiles", "RecentFile1", "x"), QString("x"));
        QVERIFY(SaveSetting("KroEditorV50", "RecentFiles", "RecentFile2", "b"));
        // Without a key, DeleteSetting removes the whole section, so RecentFile2 goes too.
        QVERIFY(DeleteSetting("KroEditorV50", "RecentFiles"));
        QCOMPARE(GetSetting("KroEditorV50", "RecentFiles", "RecentFile2", "x"), QString("x"));
    }

    void unchangedWriteLeavesTheFileAlone()
    {
        Key key(HKEY_CURRENT_USER, "Same");
        RegSetValueEx(key, "v", REG_DWORD, RegDwordData(1));
        // The file's time after the first, real change.
        const QDateTime before = QFileInfo(hivePath(HKEY_CURRENT_USER)).lastModified();
        // The 20 ms wait lets a rewrite show up as a different time stamp.
        QTest::qWait(20);
        // The same data under the same name in other case, and creating a key that exists, change
        // nothing, so the hive is not written and keeps its time.
        RegSetValueEx(key, "V", REG_DWORD, RegDwordData(1));
        Key(HKEY_CURRENT_USER, "same");
        QCOMPARE(QFileInfo(hivePath(HKEY_CURRENT_USER)).lastModified(), before);
    }

    void failedWriteKeepsOldHive()
    {
        Key key(HKEY_CURRENT_USER, "Software\\Keep");
        QCOMPARE(RegSetValueEx(key, "old", REG_SZ, RegStringData("value")), ERROR_SUCCESS);
        const QByteArray before = contents(hivePath(HKEY_CURRENT_USER));
        {
            // Only 10 bytes beyond the current hive are allowed, so adding 4096 bytes of data
            // cannot be written.
            FileSizeLimit limit(before.size() + 10);
            // The failed write comes back as ERROR_ACCESS_DENIED.
            QCOMPARE(RegSetValueEx(key, "big", REG_BINARY, QByteArray(4096, 'x')), ERROR_ACCESS_DENIED);
        }
        QCOMPARE(contents(hivePath(HKEY_CURRENT_USER)), before);
        // The failed change is not kept in memory either.
        QCOMPARE(RegQueryValueEx(key, "big", nullptr, nullptr), ERROR_FILE_NOT_FOUND);
        // The value from before the failed write is still there.
        QCOMPARE(RegQueryValueEx(key, "old", nullptr, nullptr), ERROR_SUCCESS);
        // Hidden files are listed too, and filter matches substrings, so any temporary whose name
        // contains .hive would raise the count.
        const QStringList files = QDir(RegistryFolder()).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(files.filter(".hive").size(), 1);  // no temporary file left behind
    }

    void fullDiskKeepsOldHive()
    {
        // The registry folder moves to a 64 KiB disk, which is filled after the first value is
        // written.
        SmallDisk disk(64 * 1024);
        REQUIRE_SMALL_DISK(disk);
        SetRegistryFolder(disk.path(QString()));
        Key key(HKEY_CURRENT_USER, "Software\\Keep");
        QCOMPARE(RegSetValueEx(key, "old", REG_SZ, RegStringData("value")), ERROR_SUCCESS);
        const QByteArray before = contents(hivePath(HKEY_CURRENT_USER));
        disk.fillLeaving(1024);
        // 16384 bytes of data cannot fit in what fillLeaving(1024) leaves.
        const LSTATUS status = RegSetValueEx(key, "big", REG_BINARY, QByteArray(16384, 'x'));
        QCOMPARE(status, ERROR_ACCESS_DENIED);
        QCOMPARE(contents(hivePath(HKEY_CURRENT_USER)), before);
        // As with the size limit, the failed value is not kept in memory.
        QCOMPARE(RegQueryValueEx(key, "big", nullptr, nullptr), ERROR_FILE_NOT_FOUND);
    }

    void unwritableFolderFails()
    {
        // A registry folder that cannot be created: a file stands in its way.
        writeFile(dir_->filePath("file"), "x");
        // The folder would have to be made below a regular file, which cannot be done.
        SetRegistryFolder(dir_->filePath("file/registry"));
        HKEY key = 0;
        // The create fails with ERROR_ACCESS_DENIED and the open finds nothing.
        QCOMPARE(RegCreateKeyEx(HKEY_CURRENT_USER, "X", &key), ERROR_ACCESS_DENIED);
        QCOMPARE(RegOpenKeyEx(HKEY_CURRENT_USER, "X", &key), ERROR_FILE_NOT_FOUND);
    }

    void twoProcessesDoNotLoseEachOthersValues()
    {
        // Two children write 200 values each while this process adds 50, all into SharedKey.
        const int count = 200;
        std::vector<std::unique_ptr<QProcess>> writers;
        for (const char* prefix : {"first", "second"}) {
            auto p = std::make_unique<QProcess>();
            p->setProcessChannelMode(QProcess::ForwardedChannels);
            p->start(QCoreApplication::applicationFilePath(),
                     {"--writer", RegistryFolder(), prefix, QString::number(count)});
            writers.push_back(std::move(p));
        }
        // Meanwhile this process writes too.
        Key mine(HKEY_CURRENT_USER, SharedKey);
        for (int i = 0; i < 50; ++i)
            QCOMPARE(RegSetValueEx(mine, "mine" + QString::number(i), REG_DWORD, RegDwordData(i)), ERROR_SUCCESS);
        for (auto& p : writers) {
            QVERIFY(p->waitForFinished(120000));
            QCOMPARE(p->exitStatus(), QProcess::NormalExit);
            QCOMPARE(p->exitCode(), 0);
        }
        quint32 values = 0;
        QCOMPARE(RegQueryInfoKey(mine, nullptr, &values), ERROR_SUCCESS);
        // 2 * 200 + 50 = 450; any lost write would show as fewer.
        QCOMPARE(values, quint32(2 * count + 50));
        QByteArray data;
        QCOMPARE(RegQueryValueEx(mine, "second199", nullptr, &data), ERROR_SUCCESS);
        QCOMPARE(RegDwordFromData(data), 199u);
        // The same count must come from the file itself, with no damage reported.
        reloadFromDisk();
        Key reread(HKEY_CURRENT_USER, SharedKey);
        QCOMPARE(RegQueryInfoKey(reread, nullptr, &values), ERROR_SUCCESS);
        QCOMPARE(values, quint32(2 * count + 50));
        QVERIFY2(damage_.isEmpty(), qPrintable(damage_.join('\n')));
    }

    // A write that waits for another process's hive lets the program's
    // events run once the wait shows (see LongWait.h): a read of the
    // registry among them is answered, and the write goes on after it.
    void readWhileAWriteWaitsForTheHive()
    {
        Key key(HKEY_CURRENT_USER, "Waiting");
        QCOMPARE(RegSetValueEx(key, "before", REG_DWORD, RegDwordData(1)), ERROR_SUCCESS);
        // OutsideFlock holds the hive's lock from outside the registry code, so the next write has
        // to wait for it.
        OutsideFlock other(LockFileOf(hivePath(HKEY_CURRENT_USER)));
        QVERIFY(other.Held());
        LSTATUS readMeanwhile = -1;
        QByteArray readData;
        // While the write waits, the handler reads "before" once and then releases the lock; every
        // call returns true.
        SetWaitHandler([&](const WaitState& state) {
            if (!state.ended && readMeanwhile == -1) {
                readMeanwhile = RegQueryValueEx(key, "before", nullptr, &readData);
                other.Release();
            }
            return true;
        });
        // Clears the wait handler on every exit from the test.
        const auto noHandler = qScopeGuard([] { SetWaitHandler({}); });
        QCOMPARE(RegSetValueEx(key, "after", REG_DWORD, RegDwordData(2)), ERROR_SUCCESS);
        // The read answered during the wait gives the old value 1.
        QCOMPARE(readMeanwhile, ERROR_SUCCESS);
        QCOMPARE(RegDwordFromData(readData), 1u);
        QByteArray data;
        QCOMPARE(RegQueryValueEx(key, "after", nullptr, &data), ERROR_SUCCESS);
        // The write went on after the release and stored 2.
        QCOMPARE(RegDwordFromData(data), 2u);
    }

    // A lock left by a writer that was killed is taken over at once; an
    // empty lock file once blocked every write for 30 seconds.
    void lockOfAKilledWriterIsTakenOver_data()
    {
        // Two rows: an empty lock file written directly, and a lock left by a --hold child killed
        // while holding it.
        QTest::addColumn<bool>("empty");
        QTest::newRow("empty lock file") << true;
        QTest::newRow("holder killed") << false;
    }
    void lockOfAKilledWriterIsTakenOver()
    {
        QFETCH(bool, empty);
        const QString hive = hivePath(HKEY_CURRENT_USER);
        if (empty) {
            writeFile(LockFileOf(hive), QByteArray());
        } else {
            QProcess holder;
            holder.start(QCoreApplication::applicationFilePath(), {"--hold", hive});
            // Waits for the child's "locked" line, so the kill comes while the lock is held.
            QVERIFY(holder.waitForReadyRead(60000));
            QCOMPARE(holder.readLine(), QByteArray("locked\n"));
            holder.kill();
            QVERIFY(holder.waitForFinished(60000));
            // Killed, the child ends with CrashExit and leaves its lock file.
            QCOMPARE(holder.exitStatus(), QProcess::CrashExit);
        }
        // In both rows a lock file is in place before the write.
        QVERIFY(QFileInfo::exists(LockFileOf(hive)));
        Key key(HKEY_CURRENT_USER, SharedKey);
        QCOMPARE(key.status, ERROR_SUCCESS);
        QCOMPARE(RegSetValueEx(key, "after", REG_DWORD, RegDwordData(1)), ERROR_SUCCESS);
        // The write takes the lock over and removes the lock file when it is done.
        QVERIFY(!QFileInfo::exists(LockFileOf(hive)));
    }

    // Keys nest at most 512 levels; a create below that fails and writes
    // nothing. One 10,000 levels deep once overflowed the stack.
    void createBelowTheDepthLimitFails()
    {
        // MaxKeyDepth levels, 512 by the damage message used below, is the deepest key that can
        // still be created.
        Key deepest(HKEY_CURRENT_USER, deepPath(MaxKeyDepth));
        QCOMPARE(deepest.status, ERROR_SUCCESS);
        QCOMPARE(deepest.disposition, REG_CREATED_NEW_KEY);
        const QByteArray before = contents(hivePath(HKEY_CURRENT_USER));
        HKEY key = 0;
        // 513 levels from the root, one level below the deepest key, and 10000 levels are all
        // refused.
        QCOMPARE(RegCreateKeyEx(HKEY_CURRENT_USER, deepPath(MaxKeyDepth + 1), &key), ERROR_INVALID_PARAMETER);
        QCOMPARE(RegCreateKeyEx(deepest, "one more", &key), ERROR_INVALID_PARAMETER);
        QCOMPARE(RegCreateKeyEx(HKEY_CURRENT_USER, deepPath(10000, "x"), &key), ERROR_INVALID_PARAMETER);
        QCOMPARE(key, HKEY(0));
        // The refused creates wrote nothing to the hive.
        QCOMPARE(contents(hivePath(HKEY_CURRENT_USER)), before);
        // 256 levels plus 256 below them reach the existing deepest key; 256 plus 257 is refused,
        // since depth counts from the root and not from the handle.
        Key half(HKEY_CURRENT_USER, deepPath(MaxKeyDepth / 2));
        Key rest(half, deepPath(MaxKeyDepth / 2));
        QCOMPARE(rest.disposition, REG_OPENED_EXISTING_KEY);
        QCOMPARE(RegCreateKeyEx(half, deepPath(MaxKeyDepth / 2 + 1), &key), ERROR_INVALID_PARAMETER);
        // The deepest allowed key still takes values.
        QCOMPARE(RegSetValueEx(deepest, "v", REG_SZ, RegStringData("deep")), ERROR_SUCCESS);
        // Deleting "k" removes all 512 levels, leaving the root with no subkey.
        QCOMPARE(RegDeleteTree(HKEY_CURRENT_USER, "k"), ERROR_SUCCESS);
        quint32 subKeys = 1;
        QCOMPARE(RegQueryInfoKey(HKEY_CURRENT_USER, &subKeys, nullptr), ERROR_SUCCESS);
        QCOMPARE(subKeys, 0u);
    }

    // Each key record once repeated the whole path above it: a deep key
    // made the hive grow with the square of its depth.
    void deepKeyKeepsTheHiveSmall()
    {
        const QString name = QStringLiteral("Level");
        // 512 nested keys, each named "Level".
        Key deepest(HKEY_CURRENT_USER, deepPath(MaxKeyDepth, name));
        QCOMPARE(RegSetValueEx(deepest, "v", REG_DWORD, RegDwordData(7)), ERROR_SUCCESS);
        const qint64 size = QFileInfo(hivePath(HKEY_CURRENT_USER)).size();
        // The bound is 512 * 16 = 8192 bytes. Writing every key's whole path would take about 6 *
        // 512 * 513 / 2, some 788,000 bytes, for the paths alone; one record per level with its
        // own name stays well under the bound.
        QVERIFY2(size < MaxKeyDepth * 16, qPrintable(QString::number(size)));
        reloadFromDisk();
        HKEY reread = 0;
        // Opened by an upper-case path after the reload.
        QCOMPARE(RegOpenKeyEx(HKEY_CURRENT_USER, deepPath(MaxKeyDepth, name.toUpper()), &reread), ERROR_SUCCESS);
        QByteArray data;
        QCOMPARE(RegQueryValueEx(reread, "v", nullptr, &data), ERROR_SUCCESS);
        QCOMPARE(RegDwordFromData(data), 7u);
        RegCloseKey(reread);
        QVERIFY2(damage_.isEmpty(), qPrintable(damage_.join('\n')));
    }

    // Hives written before keys were nested by level name each key's whole
    // path; they stay readable, and the next change writes the new form.
    void hiveOfWholePathsIsRead()
    {
        // Version 1 names each key by its whole path ("A\B\C") and puts values after their key; "E
        // 4 3" ends the file with four keys and three values.
        writeFile(hivePath(HKEY_CURRENT_USER),
                  "TalvexHive 1\nV top 1 t\nK A\nK A\\B\nV x 1 y\nK A\\B\\C\nK E\nV z 4 %01%00%00%00\nE 4 3\n");
        // The listing order: the root value first, then each key with its values and subkeys.
        const QStringList found{":top", "A", "A\\B", "A\\B:x", "A\\B\\C", "E", "E:z"};
        QCOMPARE(listing(HKEY_CURRENT_USER), found);
        Key added(HKEY_CURRENT_USER, "F");
        QCOMPARE(added.status, ERROR_SUCCESS);
        // The first change rewrites the hive in version 2.
        QVERIFY(contents(hivePath(HKEY_CURRENT_USER)).startsWith("TalvexHive 2\n"));
        reloadFromDisk();
        QCOMPARE(listing(HKEY_CURRENT_USER), found + QStringList{"F"});
        QVERIFY2(damage_.isEmpty(), qPrintable(damage_.join('\n')));
    }

    // Records deeper than the limit are damage: skipped, reported, and a
    // later write neither crashes nor brings them back.
    void tooDeepRecordsAreDamage_data()
    {
        QTest::addColumn<QByteArray>("hive");
        QTest::addColumn<int>("depth");  // of the deepest key read
        QTest::addColumn<QString>("problem");
        // One record whose path is 10000 levels deep: the whole key is dropped, so only the root
        // (depth 0) opens.
        QTest::newRow("one whole path 10,000 keys deep")
            << "TalvexHive 1\nK " + deepPath(10000, "a").toUtf8() + "\nE 1 0\n" << 0
            << "line 2: key deeper than 512 levels";
        // Records go level by level, so levels 1 to 512 are kept; level 513, on the file's 514th
        // line, is where the damage is reported.
        QTest::newRow("10,000 nested records") << nestedHive(10000) << MaxKeyDepth
                                               << "line 514: key deeper than 512 levels";
        // Exactly at the limit, with no damage.
        QTest::newRow("512 nested records") << nestedHive(MaxKeyDepth) << MaxKeyDepth << "";
    }
    void tooDeepRecordsAreDamage()
    {
        QFETCH(QByteArray, hive);
        QFETCH(int, depth);
        QFETCH(QString, problem);
        writeFile(hivePath(HKEY_CURRENT_USER), hive);
        // The second pass runs after a write and a reload: the rewritten hive must hold the same
        // keys, and the report must not repeat.
        for (int pass = 0; pass < 2; ++pass) {
            HKEY key = 0;
            QCOMPARE(RegOpenKeyEx(HKEY_CURRENT_USER, deepPath(depth, "a"), &key), ERROR_SUCCESS);
            RegCloseKey(key);
            // One level deeper than the deepest kept key does not exist.
            QCOMPARE(RegOpenKeyEx(HKEY_CURRENT_USER, deepPath(depth + 1, "a"), &key), ERROR_FILE_NOT_FOUND);
            QCOMPARE(damage_, problem.isEmpty() ? QStringList() : QStringList{"HKEY_CURRENT_USER.hive: " + problem});
            Key added(HKEY_CURRENT_USER, "B" + QString::number(pass));
            QCOMPARE(added.status, ERROR_SUCCESS);
            reloadFromDisk();
        }
    }

    void damagedHiveIsReadAsFarAsSound_data()
    {
        QTest::addColumn<QByteArray>("hive");
        QTest::addColumn<QStringList>("found");  // keys and "key:value" read from it
        QTest::addColumn<QString>("problem");
        // Every row starts with the header, key A and its value one; found lists what the whole
        // file yields.
        const QByteArray head = "TalvexHive 1\nK A\nV one 4 %01%00%00%00\n";
        const QStringList aOne{"A", "A:one"};
        QTest::newRow("sound") << head + "V two 1 x\nE 1 2\n" << aOne + QStringList{"A:two"} << "";
        QTest::newRow("end record missing")
            << head + "V two 1 x\n" << aOne + QStringList{"A:two"} << "line 5: the end record is missing";
        // The cut record is reported, and only A and one remain.
        QTest::newRow("cut in the middle of a record")
            << head + "V tw" << aOne << "line 4: bad record";
        // Reading resumes after the junk line, and every record after it is kept.
        QTest::newRow("junk line in the middle")
            << head + "\x01\x02junk\nV two 1 x\nK C\nV three 1 y\nE 2 3\n"
            << aOne + QStringList{"A:two", "C", "C:three"} << "line 4: bad record";
        QTest::newRow("empty line in the middle")
            << head + "\nV two 1 x\nE 1 2\n" << aOne + QStringList{"A:two"} << "line 4: bad record";
        // Only the bad value is skipped; "after" and C are still read.
        QTest::newRow("bad value in the middle")
            << head + "V two 1 %G1\nV after 1 z\nK C\nV three 1 y\nE 2 4\n"
            << aOne + QStringList{"A:after", "C", "C:three"} << "line 4: bad value";
        // The bad key's values are dropped rather than added to the last good key, A.
        QTest::newRow("bad key in the middle: its values are skipped, not filed elsewhere")
            << head + "K A\\%G1\nV lost 1 q\nK C\nV three 1 y\nE 3 3\n"
            << aOne + QStringList{"C", "C:three"} << "line 4: bad key path";
        // The line holding two records is bad as a whole, and the next line is read.
        QTest::newRow("two records run together")
            << head + "V two 1 xV three 1 y\nV four 1 w\nE 1 4\n"
            << aOne + QStringList{"A:four"} << "line 4: bad record";
        // E claims 5 values where one was read, so the problem is reported at E.
        QTest::newRow("counts do not match") << head + "E 1 5\n" << aOne
                                             << "line 4: counts do not match the records";
        // Records after E are still read, and also reported.
        QTest::newRow("records after the end") << head + "E 1 1\nV two 1 x\n" << aOne + QStringList{"A:two"}
                                               << "line 5: records after the end";
        // A level-3 key right after level 1 has no parent, so it and its value are skipped; the
        // next level-2 key, C, goes under A.
        QTest::newRow("nested: a key whose parent is missing")
            << QByteArray("TalvexHive 2\nK 1 A\nK 3 B\nV lost 1 q\nK 2 C\nV kept 1 k\nE 2 1\n")
            << QStringList{"A", "A\\C", "A\\C:kept"} << "line 3: bad key path";
        // The keys below a bad key, and their values, are skipped with it until a key comes back
        // at its level.
        QTest::newRow("nested: a bad key takes the keys below it along")
            << QByteArray("TalvexHive 2\nK 1 A\nK 2 %G1\nK 3 D\nV lost 1 q\nK 2 C\nE 2 0\n")
            << QStringList{"A", "A\\C"} << "line 3: bad key path";
        // A nested record names one level, so a backslash, plain or escaped as %5C, makes it bad.
        // D%5CE is skipped too, yet only the first problem is reported.
        QTest::newRow("nested: a key name holding a backslash")
            << QByteArray("TalvexHive 2\nK 1 A\nK 2 B\\C\nV lost 1 q\nK 2 D%5CE\nK 2 F\nE 2 0\n")
            << QStringList{"A", "A\\F"} << "line 3: bad key path";
        // In a whole path, an escaped backslash inside a name makes the path bad as well.
        QTest::newRow("whole path: an escaped backslash in a name")
            << QByteArray("TalvexHive 1\nK A\nK A\\B%5CC\nV lost 1 q\nK D\nE 2 0\n")
            << QStringList{"A", "D"} << "line 3: bad key path";
        // A level that is not a number makes the key bad; the keys under it go too, until C at
        // level 1.
        QTest::newRow("nested: a level that is no number")
            << QByteArray("TalvexHive 2\nK 1 A\nK x B\nK 2 D\nK 1 C\nE 2 0\n")
            << QStringList{"A", "C"} << "line 3: bad key path";
        // An ELF header is not a hive, so nothing is read from it.
        QTest::newRow("not a hive") << QByteArray("\x7f" "ELF\x02\x01\x01\0\0\0", 10) << QStringList{}
                                    << "line 1: not a registry hive";
    }
    void damagedHiveIsReadAsFarAsSound()
    {
        QFETCH(QByteArray, hive);
        QFETCH(QStringList, found);
        QFETCH(QString, problem);
        writeFile(hivePath(HKEY_CURRENT_USER), hive);
        QCOMPARE(listing(HKEY_CURRENT_USER), found);
        RegQueryInfoKey(HKEY_CURRENT_USER, nullptr, nullptr);  // a second read: no second report
        QCOMPARE(damage_, problem.isEmpty() ? QStringList() : QStringList{"HKEY_CURRENT_USER.hive: " + problem});
        if (problem.isEmpty())
            return;
        // The first change keeps the damaged file aside and writes a sound
        // hive that still holds all that was read.
        Key fresh(HKEY_CURRENT_USER, "B");
        QCOMPARE(fresh.status, ERROR_SUCCESS);
        // The damaged bytes are kept as they were, in a file named like the hive with .damaged
        // appended.
        QCOMPARE(contents(hivePath(HKEY_CURRENT_USER) + ".damaged"), hive);
        reloadFromDisk();
        QStringList expected = found + QStringList{"B"};
        // Both lists are sorted before comparing, since the rewrite need not keep the damaged
        // file's order.
        expected.sort(Qt::CaseInsensitive);
        QStringList written = listing(HKEY_CURRENT_USER);
        written.sort(Qt::CaseInsensitive);
        QCOMPARE(written, expected);
        // The rewrite and reread add no second report.
        QCOMPARE(damage_.size(), 1);
    }

    void otherProcessesChangesAreSeen()
    {
        Key key(HKEY_CURRENT_USER, SharedKey);
        // The child has not run yet, so the value is absent.
        QCOMPARE(RegQueryValueEx(key, "other0", nullptr, nullptr), ERROR_FILE_NOT_FOUND);
        QProcess writer;
        writer.start(QCoreApplication::applicationFilePath(), {"--writer", RegistryFolder(), "other", "1"});
        QVERIFY(writer.waitForFinished(60000));
        QCOMPARE(writer.exitCode(), 0);
        // The key opened before the child ran now sees the child's value without a reload.
        QCOMPARE(RegQueryValueEx(key, "other0", nullptr, nullptr), ERROR_SUCCESS);
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // --writer and --hold run only their child routine and exit with its code; any other start
    // runs the tests.
    if (app.arguments().value(1) == QStringLiteral("--writer"))
        return runWriter(app.arguments());
    if (app.arguments().value(1) == QStringLiteral("--hold"))
        return runHolder(app.arguments());
    RegistryTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_Registry.moc"
