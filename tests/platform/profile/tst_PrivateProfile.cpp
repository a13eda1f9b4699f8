/*
 * Tests the private-profile functions (reading strings and numbers, listing sections and keys, and
 * WritePrivateProfileString) against small INI files in one temporary folder. init rewrites
 * Editor.ini from Fixture before every test, so each test starts from the same bytes. Most write
 * tests check the whole file against Fixture with a single substring replaced. Reads cover
 * trimming, quotes, case, encodings and defaults. Writes cover that only the touched line changes,
 * that refused or failed writes leave the file as it was, and that no .lock file stays beside it;
 * main doubles as a writer child, started with --writer, for the concurrency test.
 */
#include "platform/files/AtomicWrite.h"
#include "platform/profile/PrivateProfile.h"
#include "support/SmallDisk.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

using namespace platform;

namespace {

// Makes every write beyond a few bytes fail, even for root: the way to
// prove that a failed write leaves the old file whole.
class FileSizeLimit {
public:
    // Only the soft limit (rlim_cur) is lowered to bytes; the destructor puts the saved pair back,
    // so the limit lasts exactly as long as the object's scope.
    explicit FileSizeLimit(rlim_t bytes)
    {
        // With SIGXFSZ ignored, a write past the limit fails with an error the code under test
        // sees, instead of the signal killing the test process.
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

// The child process of the concurrency test: writes count keys, each
// prefix plus its number, into one section.
int runWriter(const QStringList& args)
{
    // Index 1 is "--writer", already checked by main; then come the file, the key prefix and the
    // count. Prefix "third" with count 50 writes third0 to third49, each holding its own number.
    const QString file = args.value(2);
    const QString prefix = args.value(3);
    const int count = args.value(4).toInt();
    for (int i = 0; i < count; ++i) {
        // Exit code 2 tells the parent that a write reported failure; the parent requires 0 from
        // every child.
        if (!WritePrivateProfileString(QStringLiteral("Keys"), prefix + QString::number(i), QString::number(i), file))
            return 2;
    }
    return 0;
}

// CRLF lines with a comment before the first section, blanks around names and values, an indented
// key, a blank line ending each section, quoted and unquoted values, an empty value, and a second
// [Window] section whose Left=999 reads do not reach.
const QByteArray Fixture =
    "; settings of the editor\r\n"
    "[Window]\r\n"
    "Left = -60\r\n"
    "  Top=  -60  \r\n"
    "WindowState = 2\r\n"
    "; kept comment\r\n"
    "\r\n"
    "[Directory]\r\n"
    "DefaultDir=C:\\\r\n"
    "DefaultExt=All Files (*.*)|*.*\r\n"
    "Quoted=\"  spaced  \"\r\n"
    "Single='x'\r\n"
    "Half=\"open\r\n"
    "Empty=\r\n"
    "\r\n"
    "[Window]\r\n"
    "Left=999\r\n";

}  // namespace

class PrivateProfileTest : public QObject {
    Q_OBJECT

private:
    // One folder for the whole run, so its files persist between tests; init rewrites Editor.ini
    // each time, and tests that need other files give them their own names.
    QTemporaryDir dir_;
    QString file_;

    // Writes bytes as they are, with no text translation, and returns the path; if the file cannot
    // be opened, qFatal stops the whole run. The QFile closes when it leaves scope, so the bytes
    // are on disk when the path is used.
    QString write(const QByteArray& bytes, const QString& name = QStringLiteral("Editor.ini"))
    {
        const QString path = dir_.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write fixture");
        f.write(bytes);
        return path;
    }
    // A file that cannot be opened gives the marker "<missing>" rather than empty bytes, so a
    // vanished file is told apart from an empty one.
    static QByteArray contents(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

private slots:
    // Runs before every test function and before each data row.
    void init() { file_ = write(Fixture); }

    void reads_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("exact") << "Window" << "Left" << "-60";
        QTest::newRow("case of section and key ignored") << "WINDOW" << "windowstate" << "2";
        // " window " and "top" still find "  Top=  -60  ": names are trimmed and compared without
        // case, and the value loses its outer blanks.
        QTest::newRow("blanks around names and value dropped") << " window " << "top" << "-60";
        // "left" also exists in the second [Window] section with 999, yet -60 comes back from the
        // first one.
        QTest::newRow("first section of a name wins") << "Window" << "left" << "-60";
        QTest::newRow("backslash value") << "Directory" << "DefaultDir" << "C:\\";
        QTest::newRow("bars and stars") << "Directory" << "DefaultExt" << "All Files (*.*)|*.*";
        QTest::newRow("quotes removed, inner blanks kept") << "Directory" << "Quoted" << "  spaced  ";
        QTest::newRow("single quotes removed") << "Directory" << "Single" << "x";
        // A quote at only one end is kept; the Quoted and Single rows show a matching pair at both
        // ends being removed.
        QTest::newRow("unmatched quote kept") << "Directory" << "Half" << "\"open";
        QTest::newRow("empty value") << "Directory" << "Empty" << "";
        QTest::newRow("missing key gives default") << "Directory" << "Nope" << "dflt";
        QTest::newRow("missing section gives default") << "Colors" << "clr0bg" << "dflt";
        QTest::newRow("comment is no key") << "Window" << "; kept comment" << "dflt";
    }
    void reads()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        // Every row reads the per-test copy of Fixture with the default "dflt", so a failed lookup
        // shows up as "dflt".
        QCOMPARE(GetPrivateProfileString(section, key, QStringLiteral("dflt"), file_), expected);
    }

    void missingFileGivesDefault()
    {
        const QString missing = dir_.filePath(QStringLiteral("none.ini"));
        // The default is trimmed of its outer blanks too: "  fallback  " comes back as "fallback".
        QCOMPARE(GetPrivateProfileString("A", "B", "  fallback  ", missing), QString("fallback"));
        QCOMPARE(GetPrivateProfileInt("A", "B", 7, missing), 7);
        // A missing file lists no sections.
        QVERIFY(GetPrivateProfileSections(missing).isEmpty());
    }

    void longValueIsCutAtTheBuffer()
    {
        const QByteArray value(300, 'v');
        const QString path = write("[Directory]\r\nDefaultDir=" + value + "\r\n", "long.ini");
        // The result holds at most the buffer size less one: with no size given, 254 of the 300
        // characters come back, and with a buffer of 10 only 9.
        QCOMPARE(GetPrivateProfileString("Directory", "DefaultDir", "", path), QString(254, u'v'));
        QCOMPARE(GetPrivateProfileString("Directory", "DefaultDir", "", path, 10), QString(9, u'v'));
        // The default is cut the same way, 300 characters to 254. In the next check, 253 'd' plus
        // an emoji (two UTF-16 units) make 255 units; cutting at 254 would split the pair, so both
        // units go and 253 'd' remain.
        QCOMPARE(GetPrivateProfileString("Directory", "Missing", QString(300, u'd'), path).size(), 254);
        // A character outside the basic plane is never cut in half.
        QCOMPARE(GetPrivateProfileString("D", "M", QString(253, u'd') + QString::fromUtf8("😀"), path),
                 QString(253, u'd'));
    }

    void readsNumbers()
    {
        // LF line ends only, with no CR in the file.
        const QString path = write("[N]\nA=42\nB=-7x\nC=abc\nD=\n", "n.ini");
        QCOMPARE(GetPrivateProfileInt("N", "A", 1, path), 42);
        // The number comes from the leading digits: "-7x" gives -7, while "abc" and the empty
        // value give 0. Only a missing key gives the default 1.
        QCOMPARE(GetPrivateProfileInt("N", "B", 1, path), -7);
        QCOMPARE(GetPrivateProfileInt("N", "C", 1, path), 0);
        QCOMPARE(GetPrivateProfileInt("N", "D", 1, path), 0);
        QCOMPARE(GetPrivateProfileInt("N", "E", 1, path), 1);
    }

    void listsSectionsAndKeys()
    {
        // Sections come in file order with repeats, so Window appears twice.
        QCOMPARE(GetPrivateProfileSections(file_), (QStringList{"Window", "Directory", "Window"}));
        // Keys come from the first matching section only, in file order and with the file's
        // spelling; the comment, the blank line and the second section's Left are not listed.
        QCOMPARE(GetPrivateProfileKeys("window", file_), (QStringList{"Left", "Top", "WindowState"}));
    }

    // Names are cut at blanks only, as the file is read: a key listed with
    // another white space at its edge (a Latin-1 no-break space) reads by
    // the name it is listed with, and a write finds it.
    void listedNamesReadByTheirNames()
    {
        // The section line is "[Tools " plus a Latin-1 no-break space (0xA0) and "]". The first
        // key line starts with that byte before "Depth = 5", and a second key is a plain
        // "Depth=7".
        const QString path = write(QByteArray("[Tools \xA0]\r\n\xA0" "Depth = 5\r\nDepth=7\r\n"), "spaces.ini");
        const QString section = QString::fromLatin1("Tools \xA0");
        // Only blanks are trimmed, so the no-break space stays part of the section name.
        QCOMPARE(GetPrivateProfileSections(path), QStringList{section});
        const QStringList keys = GetPrivateProfileKeys(section, path);
        // The two keys differ only by the leading no-break space, and both are listed.
        QCOMPARE(keys, (QStringList{QString::fromLatin1("\xA0" "Depth"), "Depth"}));
        QCOMPARE(GetPrivateProfileString(section, keys[0], "<none>", path), QString("5"));
        // " Depth\t" loses its space and tab, so it names the plain Depth key (7), not the one
        // starting with the no-break space.
        QCOMPARE(GetPrivateProfileString(section, " Depth\t", "<none>", path), QString("7"));
        // "Tools" without the trailing no-break space names no section.
        QCOMPARE(GetPrivateProfileString("Tools", "Depth", "<none>", path), QString("<none>"));
        QVERIFY(WritePrivateProfileString(section, keys[0], "6", path));
        // The rewrite keeps the key's own bytes, no-break space included, but drops the blanks
        // around '=' ("Depth = 5" becomes "Depth=6"). The other Depth line is untouched.
        QCOMPARE(contents(path), QByteArray("[Tools \xA0]\r\n\xA0" "Depth=6\r\nDepth=7\r\n"));
    }

    // Each row gives the write to make and the only bytes of Fixture it may change, with their
    // replacement; a null value deletes a key and a null key deletes a section.
    void writeKeepsEveryOtherByte_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("before");  // the bytes replaced ...
        QTest::addColumn<QByteArray>("after");   // ... by these

        // The key is matched without case, but the line keeps the file's spelling WindowState and
        // loses the blanks around '='.
        QTest::newRow("existing key, spelling of the file kept")
            << "window" << "Windowstate" << "0"
            << QByteArray("WindowState = 2\r\n") << QByteArray("WindowState=0\r\n");
        QTest::newRow("indented key keeps its indent")
            << "Window" << "Top" << "15"
            << QByteArray("  Top=  -60  \r\n") << QByteArray("  Top=15\r\n");
        // The new key goes after the last non-blank line of the first [Window] section (the
        // comment) and before the blank line that ends that section.
        QTest::newRow("new key after the last line of its section, before the blank line")
            << "Window" << "Width" << "12120"
            << QByteArray("; kept comment\r\n\r\n[Directory]")
            << QByteArray("; kept comment\r\nWidth=12120\r\n\r\n[Directory]");
        QTest::newRow("empty value")
            << "Directory" << "DefaultDir" << ""
            << QByteArray("DefaultDir=C:\\\r\n") << QByteArray("DefaultDir=\r\n");
        // A new section is appended at the end with no blank line before it, in the file's CRLF.
        QTest::newRow("new section at the end")
            << "Colors" << "clr0bg" << "16777215"
            << QByteArray("Left=999\r\n") << QByteArray("Left=999\r\n[Colors]\r\nclr0bg=16777215\r\n");
        // "quoted" matches Quoted without case, and its whole line goes.
        QTest::newRow("null value deletes the key")
            << "Directory" << "quoted" << QString()
            << QByteArray("Quoted=\"  spaced  \"\r\n") << QByteArray();
        // Only the header and key lines go and the blank lines on both sides stay, so the comment
        // line is followed by two blank lines and then the second [Window].
        QTest::newRow("null key deletes the section up to its blank lines")
            << "Directory" << QString() << QString()
            << QByteArray("[Directory]\r\nDefaultDir=C:\\\r\nDefaultExt=All Files (*.*)|*.*\r\n"
                          "Quoted=\"  spaced  \"\r\nSingle='x'\r\nHalf=\"open\r\nEmpty=\r\n")
            << QByteArray();
    }
    void writeKeepsEveryOtherByte()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        // before must occur exactly once, or replace would change more places than the write may
        // and the expected bytes would be wrong.
        QVERIFY(Fixture.count(before) == 1);
        QByteArray expected = Fixture;
        expected.replace(before, after);
        QVERIFY(WritePrivateProfileString(section, key, value, file_));
        QCOMPARE(contents(file_), expected);
        // A deletion leaves nothing to read back, so this read runs only when key and value are
        // both set.
        if (!key.isNull() && !value.isNull())
            QCOMPARE(GetPrivateProfileString(section, key, "dflt", file_), value);
    }

    void deletingWhatIsMissingChangesNothing()
    {
        // Deleting a key of a missing section, a missing key, or a missing section each reports
        // success, and the file stays byte for byte as it was.
        QVERIFY(WritePrivateProfileString("Nope", "Key", QString(), file_));
        QVERIFY(WritePrivateProfileString("Window", "Nope", QString(), file_));
        QVERIFY(WritePrivateProfileString("Nope", QString(), QString(), file_));
        QCOMPARE(contents(file_), Fixture);
    }

    void createsMissingFileWithCrLf()
    {
        const QString path = dir_.filePath(QStringLiteral("Macro.ini"));
        // The folder outlives each test and keepsTextOutsideLatin1 also uses Macro.ini, so the
        // file is removed first and the write has to create it.
        QFile::remove(path);
        QVERIFY(WritePrivateProfileString("Macros", "Macronumber", "0", path));
        QVERIFY(WritePrivateProfileString("Macros", "Macro1", "first", path));
        // A file the write creates uses CRLF, and the second key follows the first within its
        // section.
        QCOMPARE(contents(path), QByteArray("[Macros]\r\nMacronumber=0\r\nMacro1=first\r\n"));
    }

    void newLinesFollowTheFilesLineEnd()
    {
        const QString path = write("[A]\nx=1", "lf.ini");  // no final line end
        QVERIFY(WritePrivateProfileString("A", "y", "2", path));
        QVERIFY(WritePrivateProfileString("B", "z", "3", path));
        // The first write ends x=1 with "\n" before adding y=2, and every new line uses "\n" as
        // the file does.
        QCOMPARE(contents(path), QByteArray("[A]\nx=1\ny=2\n[B]\nz=3\n"));
    }

    void bytesRoundTripAsLatin1()
    {
        const QString path = write("[S]\r\nk=\xE9t\xE9\r\nother=\xFF\r\n", "latin.ini");
        // Each byte outside ASCII reads as one Latin-1 character, and a Latin-1 value is written
        // one byte per character; the other line's 0xFF byte stays as it was.
        QCOMPARE(GetPrivateProfileString("S", "k", "", path), QString::fromLatin1("\xE9t\xE9"));
        QVERIFY(WritePrivateProfileString("S", "k", QString::fromLatin1("\xFC"), path));
        QCOMPARE(contents(path), QByteArray("[S]\r\nk=\xFC\r\nother=\xFF\r\n"));
    }

    // Text outside Latin-1 is written as UTF-8; everything else stays
    // Latin-1 bytes, and each line reads back in its own encoding.
    void keepsTextOutsideLatin1_data()
    {
        // An empty value means no file exists before the write.
        QTest::addColumn<QByteArray>("before");  // the file; empty: none yet
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("after");

        // Holds Cyrillic letters, which Latin-1 cannot hold, so this text is stored as UTF-8.
        const QString macro = QString::fromUtf8("Фреза Ø10");
        QTest::newRow("Cyrillic into a new file")
            << QByteArray() << "Macros" << "Macro1" << macro
            << "[Macros]\r\nMacro1=" + macro.toUtf8() + "\r\n";
        // Only the rewritten line becomes UTF-8; Macro1 keeps its Latin-1 bytes, and "macros"
        // finds the section without case.
        QTest::newRow("Cyrillic beside a Latin-1 line, which keeps its bytes")
            << QByteArray("[Macros]\r\nMacro1=Fr\xE4se \xD8" "10\r\nMacro2=x\r\n") << "macros" << "Macro2" << macro
            << "[Macros]\r\nMacro1=Fr\xE4se \xD8" "10\r\nMacro2=" + macro.toUtf8() + "\r\n";
        QTest::newRow("Latin-1 text stays Latin-1")
            << QByteArray("[Macros]\r\nMacro1=x\r\n") << "Macros" << "Macro1" << QString::fromUtf8("Fräse Ø10")
            << QByteArray("[Macros]\r\nMacro1=Fr\xE4se \xD8" "10\r\n");
        QTest::newRow("Cyrillic section and key")
            << QByteArray("[A]\r\nx=1\r\n") << QString::fromUtf8("Станок") << QString::fromUtf8("Шпиндель") << "S1200"
            << QByteArray("[A]\r\nx=1\r\n") + QString::fromUtf8("[Станок]\r\nШпиндель=S1200\r\n").toUtf8();
        QTest::newRow("new key in a section of Cyrillic name")
            << QString::fromUtf8("[Станок]\r\nx=1\r\n").toUtf8() << QString::fromUtf8("станок") << "y" << "2"
            << QString::fromUtf8("[Станок]\r\nx=1\r\ny=2\r\n").toUtf8();
        // Giving a Latin-1 line a UTF-8 value re-encodes the whole line, so the file's key
        // spelling "Größe" goes out as UTF-8 too, after its two-blank indent. "GRÖßE" matches it
        // without case beyond ASCII.
        QTest::newRow("Latin-1 key of the file rewritten with a Cyrillic value")
            << QByteArray("[S]\r\n  Gr\xF6\xDF" "e = 1\r\n") << "S" << QString::fromUtf8("GRÖßE") << macro
            << "[S]\r\n  " + QString::fromUtf8("Größe=").toUtf8() + macro.toUtf8() + "\r\n";
        // The line is already UTF-8, so Ø is written as UTF-8 even though Latin-1 could hold it,
        // and the key keeps the file's spelling.
        QTest::newRow("UTF-8 key of the file rewritten with a Latin-1 value")
            << QString::fromUtf8("[S]\r\nФреза=1\r\n").toUtf8() << "S" << QString::fromUtf8("фреза") << QString::fromUtf8("Ø")
            << QString::fromUtf8("[S]\r\nФреза=Ø\r\n").toUtf8();
        // "Ã©" fits in Latin-1, but its two Latin-1 bytes are also valid UTF-8 for a different
        // character. A Latin-1 line would read back wrong, so the text is written as UTF-8.
        QTest::newRow("Latin-1 text that would read as UTF-8")
            << QByteArray() << "S" << "k" << QString::fromUtf8("Ã©")
            << QString::fromUtf8("[S]\r\nk=Ã©\r\n").toUtf8();
    }
    void keepsTextOutsideLatin1()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QByteArray, after);
        // All rows share the fixed name Macro.ini, so any earlier copy is removed and an empty
        // before really means no file.
        const QString path = dir_.filePath(QStringLiteral("Macro.ini"));
        QFile::remove(path);
        if (!before.isEmpty())
            write(before, QStringLiteral("Macro.ini"));
        QVERIFY(WritePrivateProfileString(section, key, value, path));
        QCOMPARE(contents(path), after);
        QCOMPARE(GetPrivateProfileString(section, key, "dflt", path), value);
        // The section upper-cased and the key lower-cased must find the same entry, so case is
        // ignored for non-ASCII letters as well.
        QCOMPARE(GetPrivateProfileString(section.toUpper(), key.toLower(), "dflt", path), value);
    }

    // A U+FEFF that starts a name or a value is text like any other: it was
    // dropped on reading, and each later write added one more line.
    void keepsLeadingByteOrderMark_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        // U+FEFF, the code point of a byte order mark, placed at the start of a name or value.
        const QString mark(QChar(0xFEFF));
        QTest::newRow("value") << "S" << "k" << mark + "G01";
        QTest::newRow("key") << "S" << mark + "k" << "1";
        QTest::newRow("section") << mark + "S" << "k" << "1";
        QTest::newRow("all three") << mark + "S" << mark + "k" << mark;
    }
    void keepsLeadingByteOrderMark()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        // Starts with k=0 in [S]: rows writing section S and key k rewrite that line, and rows
        // with a marked name add new lines.
        const QString path = write("[S]\r\nk=0\r\n", "mark.ini");
        QVERIFY(WritePrivateProfileString(section, key, value, path));
        // Two more identical writes must leave exactly these bytes, so each write has to find what
        // the one before it wrote instead of appending a copy.
        const QByteArray once = contents(path);
        QCOMPARE(GetPrivateProfileString(section, key, "dflt", path), value);
        QVERIFY(GetPrivateProfileSections(path).contains(section));
        // The mark is part of the listed names too.
        QVERIFY(GetPrivateProfileKeys(section, path).contains(key));
        QVERIFY(WritePrivateProfileString(section, key, value, path));
        QVERIFY(WritePrivateProfileString(section, key, value, path));
        QCOMPARE(contents(path), once);
    }

    void readsEachLineInItsOwnEncoding()
    {
        const QString cyrillic = QString::fromUtf8("Фреза Ø10");
        // The last two lines use LF in a file of CRLF lines, and each line is decoded on its own:
        // as UTF-8 if the whole line is valid UTF-8, as Latin-1 otherwise.
        const QString path = write(QByteArray("\xEF\xBB\xBF[Macros]\r\n")            // UTF-8 mark before the first line
                                       + "Macronumber=3\r\n"
                                       + "Macro1=" + cyrillic.toUtf8() + "\r\n"  // UTF-8
                                       + "Macro2=Fr\xE4se \xD8" "10\r\n"         // Latin-1
                                       + "Macro3=\xC3\xA4 \xFF\r\n"             // not UTF-8 as a whole: Latin-1
                                       + QString::fromUtf8("[Станок]\nОсь=X\n").toUtf8(),
                                   "mixed.ini");
        QCOMPARE(GetPrivateProfileString("Macros", "Macronumber", "", path), QString("3"));
        QCOMPARE(GetPrivateProfileString("Macros", "Macro1", "", path), cyrillic);
        QCOMPARE(GetPrivateProfileString("Macros", "Macro2", "", path), QString::fromUtf8("Fräse Ø10"));
        // 0xC3 0xA4 alone would be valid UTF-8, but the 0xFF after them makes the line invalid, so
        // all four bytes come back as Latin-1 characters.
        QCOMPARE(GetPrivateProfileString("Macros", "Macro3", "", path), QString::fromLatin1("\xC3\xA4 \xFF"));
        // The Cyrillic section and key are matched without case.
        QCOMPARE(GetPrivateProfileString(QString::fromUtf8("станок"), QString::fromUtf8("ОСЬ"), "", path), QString("X"));
        QCOMPARE(GetPrivateProfileSections(path), (QStringList{"Macros", QString::fromUtf8("Станок")}));
        QCOMPARE(GetPrivateProfileKeys(QString::fromUtf8("Станок"), path), QStringList{QString::fromUtf8("Ось")});
        // The default comes back whole too.
        QCOMPARE(GetPrivateProfileString("Macros", "Macro9", cyrillic, path), cyrillic);
        // A write elsewhere keeps every other byte, the mark included.
        const QByteArray before = contents(path);
        QVERIFY(WritePrivateProfileString("Macros", "Macronumber", "4", path));
        // Only the digit changes; the mark, the mixed encodings and the LF lines keep their bytes.
        QCOMPARE(contents(path), QByteArray(before).replace("Macronumber=3", "Macronumber=4"));
    }

    // Each row holds text that would change the file's structure if written: a line break, '=' in
    // a key, ']' in a section, an empty section name, a control character, or a lone surrogate.
    void refusesTextThatBreaksTheFile_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("line break in value") << "Window" << "Left" << "1\r\n[Evil]";
        QTest::newRow("line break in key") << "Window" << "a\nb" << "1";
        QTest::newRow("equals in key") << "Window" << "a=b" << "1";
        QTest::newRow("bracket in section") << "Win]dow" << "a" << "1";
        QTest::newRow("empty section") << "" << "a" << "1";
        QTest::newRow("control character in value") << "Window" << "Left" << "1\x01";
        QTest::newRow("half of a surrogate pair") << "Window" << "Left" << QString(QChar(0xD83D));
    }
    void refusesTextThatBreaksTheFile()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        // The write must fail and leave Fixture exactly as it was, with nothing written at all.
        QVERIFY(!WritePrivateProfileString(section, key, value, file_));
        QCOMPARE(contents(file_), Fixture);
    }

    void failedWriteKeepsOldFile()
    {
        // 4096 one-byte Latin-1 'x' characters, against a limit of Fixture's size plus 16 bytes,
        // so the new content cannot be written whole.
        const QByteArray big(4096, 'x');
        {
            FileSizeLimit limit(Fixture.size() + 16);
            QVERIFY(!WritePrivateProfileString("Window", "Left", QString::fromLatin1(big), file_));
        }
        QCOMPARE(contents(file_), Fixture);
        // The file is where the test put it, so the folder checked below is the one the write
        // used.
        QCOMPARE(dir_.path(), QFileInfo(file_).absolutePath());
        // With Hidden, dot files are listed too, and filter matches substrings, so any temporary
        // or lock file whose name contains Editor.ini would raise the count above 1.
        QCOMPARE(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden).filter("Editor.ini").size(), 1);
    }

    void fullDiskKeepsOldFile()
    {
        // A copy of Fixture goes on a 64 KiB disk, which is then filled; a 16384-character value
        // is far more than the 1024 bytes the fill is asked to leave.
        SmallDisk disk(64 * 1024);
        REQUIRE_SMALL_DISK(disk);
        const QString file = disk.path(QStringLiteral("Editor.ini"));
        QVERIFY(QFile::copy(file_, file));
        disk.fillLeaving(1024);
        const bool written = WritePrivateProfileString("Window", "Left", QString(16384, u'x'), file);
        QVERIFY(!written);
        QCOMPARE(contents(file), Fixture);
        // As with the size limit, only Editor.ini itself may remain, with no temporary beside it.
        QCOMPARE(QDir(disk.path(QString())).entryList(QDir::Files | QDir::Hidden).filter("Editor.ini").size(), 1);
    }

    void readOnlyFileIsNotWritten()
    {
        // Root ignores the permission bits, so the write would succeed.
        if (geteuid() == 0)
            QSKIP("root may write a read-only file");
        QFile::setPermissions(file_, QFileDevice::ReadOwner);
        QVERIFY(!WritePrivateProfileString("Window", "Left", "1", file_));
        // Write permission is restored before the check because init opens Editor.ini for writing
        // before the next test, and qFatal would stop the run if it could not.
        QFile::setPermissions(file_, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QCOMPARE(contents(file_), Fixture);
    }

    // Three programs writing one file at once lost 98 of 150 keys, while
    // every write reported success.
    void processesWritingAtOnceKeepEveryKey()
    {
        // Three children of this same program each write 50 keys into section Keys through
        // runWriter; all start before any is waited for, so their writes overlap.
        const int count = 50;
        const QString path = dir_.filePath(QStringLiteral("shared.ini"));
        std::vector<std::unique_ptr<QProcess>> writers;
        for (const char* prefix : {"first", "second", "third"}) {
            auto p = std::make_unique<QProcess>();
            // The children's output goes to this process's own output.
            p->setProcessChannelMode(QProcess::ForwardedChannels);
            p->start(QCoreApplication::applicationFilePath(), {"--writer", path, prefix, QString::number(count)});
            writers.push_back(std::move(p));
        }
        for (auto& p : writers) {
            // Waits up to 120000 ms for each child.
            QVERIFY(p->waitForFinished(120000));
            QCOMPARE(p->exitStatus(), QProcess::NormalExit);
            QCOMPARE(p->exitCode(), 0);
        }
        // 150 keys come out only if no writer replaced the file with a copy missing the others'
        // keys; the last key of the third writer must also read back.
        QCOMPARE(GetPrivateProfileKeys("Keys", path).size(), 3 * count);
        QCOMPARE(GetPrivateProfileString("Keys", "third49", "", path), QString("49"));
        // Once all writers are done, no lock file remains beside the file.
        QVERIFY(!QFileInfo::exists(path + ".lock"));
    }

    void lockLeftByAKilledWriterDoesNotBlock()
    {
        // An empty Editor.ini.lock beside the file; the write must go ahead and remove it.
        write(QByteArray(), QStringLiteral("Editor.ini.lock"));  // what a killed writer leaves
        QVERIFY(WritePrivateProfileString("Window", "Left", "1", file_));
        QCOMPARE(GetPrivateProfileString("Window", "Left", "", file_), QString("1"));
        QVERIFY(!QFileInfo::exists(file_ + ".lock"));
    }

    void writeKeepsPermissions()
    {
        // Owner read and write plus group read, and no read for others; the write must leave this
        // same mode on the file.
        QVERIFY(QFile::setPermissions(file_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
        const QFileDevice::Permissions before = QFile::permissions(file_);
        QVERIFY(WritePrivateProfileString("Window", "Left", "1", file_));
        QCOMPARE(QFile::permissions(file_), before);
        QVERIFY(!(before & QFileDevice::ReadOther));
    }

    void damagedFileIsReadAsFarAsSoundAndReportedOnce()
    {
        QStringList reports;
        // Collects each report as "file name: problem"; the guard below clears the handler on
        // every exit from the test.
        SetProfileDamageHandler([&](const QString& file, const QString& problem) {
            reports << QFileInfo(file).fileName() + QStringLiteral(": ") + problem;
        });
        const auto restore = qScopeGuard([] { SetProfileDamageHandler({}); });
        // The third line, "[Broken", has no ']'. A line without '=' follows, then a line of NUL,
        // 0x01, 0x02 and 0xFF bytes, and then a sound [Tail] section.
        const QByteArray damaged = QByteArray("[Good]\r\na=1\r\n[Broken\r\njunk line\r\nb=2\r\n")
                                   + QByteArray("\0\x01\x02\xff", 4) + "\r\n[Tail]\r\nc=3\r\n";
        const QString path = write(damaged, "damaged.ini");
        QCOMPARE(GetPrivateProfileString("Good", "a", "", path), QString("1"));
        QCOMPARE(GetPrivateProfileString("Tail", "c", "", path), QString("3"));
        // "b" follows a broken header: it stays in the section before it.
        QCOMPARE(GetPrivateProfileString("Good", "b", "", path), QString("2"));
        // Only the unclosed header is reported; the junk line and the binary line give no report.
        QCOMPARE(reports, QStringList{"damaged.ini: line 3: no closing ']'"});
        // A write keeps the damaged bytes as they are.
        QVERIFY(WritePrivateProfileString("Tail", "c", "4", path));
        QCOMPARE(contents(path), QByteArray(damaged).replace("c=3", "c=4"));
        // The write keeps every damaged byte, changes only c's value, and adds no report.
        QCOMPARE(reports.size(), 1);
        // New content, still damaged: reported once more, then no more.
        GetPrivateProfileString("Good", "a", "", path);
        GetPrivateProfileString("Good", "a", "", path);
        // The changed file is still damaged, so the first read of it reports once more and the
        // second read of the same content does not.
        QCOMPARE(reports.size(), 2);
    }

    void binaryJunkNeverCrashes()
    {
        // 20000 bytes with no structure a reader could count on.
        QByteArray junk;
        for (int i = 0; i < 20000; ++i)
            junk += char((i * 7919) % 256);
        const QString path = write(junk, "junk.ini");
        GetPrivateProfileString("A", "B", "", path);
        GetPrivateProfileSections(path);
        // The write succeeds on such a file: the section and key are added after the junk, which
        // stays as it was at the start of the file.
        QVERIFY(WritePrivateProfileString("A", "B", "C", path));
        QCOMPARE(GetPrivateProfileString("A", "B", "", path), QString("C"));
        QVERIFY(contents(path).startsWith(junk));
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Started with --writer, the program only runs runWriter and exits with its code, without
    // running any test.
    if (app.arguments().value(1) == QStringLiteral("--writer"))
        return runWriter(app.arguments());
    PrivateProfileTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_PrivateProfile.moc"
