// The in-process class layer: class registry, creation by ProgID, the
// registration tool, and calls by name.
#include "platform/com/CallByName.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/ComErrors.h"
#include "platform/com/ComServer.h"
#include "platform/com/CreateObject.h"
#include "platform/com/LibraryFileCheck.h"
#include "platform/com/RegistrationLock.h"
#include "platform/com/Regsvr.h"
#include "platform/forms/Error.h"
#include "platform/forms/ScriptedAnswers.h"
#include "platform/registry/Registry.h"
#include "support/LibraryCuts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <elf.h>
#include <functional>
#include <link.h>
#include <memory>

using namespace platform;

namespace {

// The error number a call raises; 0 when it raises nothing.
int ErrorOf(const std::function<void()>& call)
{
    // Only the platform's Error is caught, and its number is returned. Any other exception passes
    // out of ErrorOf to the test framework, so a row expecting a number fails instead of reading
    // 0.
    try {
        call();
    } catch (const Error& e) {
        return e.number();
    }
    return 0;
}

bool CopyFile(const QString& from, const QString& to)
{
    // The destination folder is made first because QFile::copy does not create missing folders.
    QDir().mkpath(QFileInfo(to).absolutePath());
    // QFile::copy does not overwrite an existing file, so any earlier copy is removed first; a
    // failed removal of a file that is not there is harmless.
    QFile::remove(to);
    return QFile::copy(from, to);
}

// Damage done to the headers of a whole library.
enum class HeaderDamage { WordSize, ByteOrder, Executable, TablePastTheEnd, TableBeyondAnySize, EntrySize, SegmentPastTheEnd };

// Reads the library's ELF file header from the front of bytes, changes one field or one program
// header, and writes the header back. bytes must hold at least a whole file header laid out for
// this build's word size, as ElfW picks it.
void Damage(QByteArray& bytes, HeaderDamage damage)
{
    using FileHeader = ElfW(Ehdr);
    using ProgramHeader = ElfW(Phdr);
    FileHeader header{};
    std::memcpy(&header, bytes.constData(), sizeof header);
    switch (damage) {
    case HeaderDamage::WordSize:
        // Picks the class opposite to this build: a 64-bit build stamps ELFCLASS32, and a 32-bit
        // build stamps ELFCLASS64.
        header.e_ident[EI_CLASS] = sizeof(void*) == 8 ? ELFCLASS32 : ELFCLASS64;
        break;
    case HeaderDamage::ByteOrder:
        // Flips whichever byte order the file declares, so a little-endian library comes out
        // marked big-endian and the reverse.
        header.e_ident[EI_DATA] = header.e_ident[EI_DATA] == ELFDATA2LSB ? ELFDATA2MSB : ELFDATA2LSB;
        break;
    case HeaderDamage::Executable:
        // Marks the file as a program rather than a shared object, with every other field left
        // intact.
        header.e_type = ET_EXEC;
        break;
    case HeaderDamage::TablePastTheEnd:
        // The program header table now starts exactly at the file's last byte, so every entry lies
        // past the end; the checker is expected to report the file as cut short.
        header.e_phoff = decltype(header.e_phoff)(bytes.size());
        break;
    case HeaderDamage::TableBeyondAnySize:
        // The offset is eight below the type's maximum, so adding the table's length to it passes
        // the maximum. The expected fault is damaged headers rather than a short file.
        header.e_phoff = ~decltype(header.e_phoff)(0) - 8;
        break;
    case HeaderDamage::EntrySize:
        // Half the real entry size, e.g. 28 where the 64-bit entry is 56 bytes, so entries cannot
        // be read as program headers.
        header.e_phentsize = sizeof(ProgramHeader) / 2;
        break;
    case HeaderDamage::SegmentPastTheEnd:
        // Walks the program header table at the offsets the intact header gives and changes only
        // the first PT_LOAD segment. No other case reads the table, so no other case needs it
        // intact.
        for (int i = 0; i < header.e_phnum; ++i) {
            ProgramHeader segment{};
            // The product is formed in qsizetype so that a large entry index times the entry size
            // is not computed in int.
            char* at = bytes.data() + header.e_phoff + qsizetype(i) * header.e_phentsize;
            std::memcpy(&segment, at, sizeof segment);
            if (segment.p_type == PT_LOAD) {
                // Both sizes grow by the whole file length, so the segment claims more bytes than
                // the file holds; the expected fault is a cut-short file.
                segment.p_filesz += decltype(segment.p_filesz)(bytes.size());
                segment.p_memsz += decltype(segment.p_memsz)(bytes.size());
                std::memcpy(at, &segment, sizeof segment);
                // This break leaves the for loop after the first load segment; the switch is left
                // by the break below.
                break;
            }
        }
        break;
    }
    // The header is written back in every case; for SegmentPastTheEnd it is unchanged and only the
    // segment entry differs.
    std::memcpy(bytes.data(), &header, sizeof header);
}

}  // namespace

// Registers HeaderDamage as a metatype so it can be a QTest data column and be read back with
// QFETCH.
Q_DECLARE_METATYPE(HeaderDamage)

class ComTest : public QObject {
    Q_OBJECT

private:
    // These paths live under the per-test temporary folder, so they are valid only between init
    // and cleanup.
    QString PluginFolder() const { return m_dir->filePath(QStringLiteral("program/Plugins")); }
    QString Fixture() const { return PluginFolder() + QStringLiteral("/ComFixture.so"); }
    QString RegFault() const { return PluginFolder() + QStringLiteral("/RegFault.so"); }
    QString NoExports() const { return PluginFolder() + QStringLiteral("/NoExports.so"); }
    std::unique_ptr<QObject> NewFixture()
    {
        // Registers the fixture library copied by init under a fixed ProgID. nullptr is returned
        // when registration fails, so callers must check the pointer before use.
        if (!RegisterClass(QStringLiteral("Fixture.Main"), QStringLiteral("Fixture"), Fixture()))
            return nullptr;
        // Created without a plug-in folder, so the library's location is not restricted here.
        return CreateObject(QStringLiteral("Fixture.Main"));
    }

    // Recreated by init for every test and reset by cleanup, which deletes the folder with all
    // copied libraries and the registry.
    std::unique_ptr<QTemporaryDir> m_dir;

    // The file is refused with the fault, by the creation of its class and by
    // the tool, which names the file and the fault.
    void RefusedWith(const QString& library, const QString& fault)
    {
        const QString found = LibraryFileFault(library);
        // The fault is compared as a prefix because the cut-short message goes on with details
        // after "it holds "; the full text is shown on failure.
        QVERIFY2(found.startsWith(fault), qPrintable(found));
        // Registration of a damaged file still succeeds; the refusal has to come when the class is
        // created and the library is loaded.
        QVERIFY(RegisterClass(QStringLiteral("Cut.Main"), QStringLiteral("Fixture"), library));
        QCOMPARE(ErrorOf([] { CreateObject(QStringLiteral("Cut.Main")); }), int(ErrCannotCreateObject));

        // ScriptedAnswers records message boxes instead of showing them, and must exist before
        // RegsvrMain runs so it catches the box.
        ScriptedAnswers answers;
        // The tool's entry point runs in this process without "/s", so exactly one message box is
        // expected.
        QCOMPARE(RegsvrMain({library}), RegsvrFailLoad);
        QCOMPARE(answers.msgBoxes().size(), 1);
        // The tool's message quotes the library path and repeats the very text LibraryFileFault
        // returned.
        QCOMPARE(answers.msgBoxes()[0].prompt,
                 QStringLiteral("Loading the library \"%1\" failed: %2").arg(library, found));
        // Masks the style down to the bits that vbCritical, vbExclamation and vbInformation
        // occupy, so other style bits do not affect the comparison.
        QCOMPARE(answers.msgBoxes()[0].style & 0x70, vbCritical);
    }

private slots:
    // Each test has its own program folder (with the tool and the fixture
    // libraries in Plugins) and its own registry.
    void init()
    {
        // A fresh temporary folder per test keeps registrations and copied libraries from leaking
        // between tests.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        const QString program = m_dir->filePath(QStringLiteral("program"));
        const QString registry = m_dir->filePath(QStringLiteral("registry"));
        QVERIFY(QDir().mkpath(registry));
        // The variables reach processes started from here, such as the tool that RegisterLibrary
        // runs. SetRegistryFolder points this process's own registry calls at the same folder.
        qputenv("TALVEX_PROGRAM_DIR", program.toLocal8Bit());
        qputenv("TALVEX_REGISTRY_DIR", registry.toLocal8Bit());
        SetRegistryFolder(registry);
        // REGSVR_PATH and the other path macros come from the build; the tool is copied into the
        // program folder beside Plugins.
        QVERIFY(CopyFile(QStringLiteral(REGSVR_PATH), program + QStringLiteral("/regsvr")));
        // The owner must be able to execute the copy, since later tests start it as a separate
        // process.
        QVERIFY(QFile::setPermissions(program + QStringLiteral("/regsvr"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(CopyFile(QStringLiteral(COM_FIXTURE_PATH), Fixture()));
        QVERIFY(CopyFile(QStringLiteral(REGFAULT_PATH), RegFault()));
        QVERIFY(CopyFile(QStringLiteral(NOEXPORTS_PATH), NoExports()));
    }

    void cleanup()
    {
        // The pause variable set by the time-limit test is cleared so it does not slow later
        // tests. Resetting m_dir deletes the test's folder; the folder variables are simply
        // overwritten by the next init.
        qunsetenv("TALVEX_FIXTURE_PAUSE_MS");
        m_dir.reset();
    }

    // ---- class registry and creation

    void registeredClassIsCreatedByProgIdInAnyCase_data()
    {
        // Each row names the same class in a different letter case; creation must not depend on
        // case.
        QTest::addColumn<QString>("progId");
        QTest::newRow("as registered") << "Fixture.Main";
        QTest::newRow("lower case") << "fixture.main";
        QTest::newRow("upper case") << "FIXTURE.MAIN";
    }
    void registeredClassIsCreatedByProgIdInAnyCase()
    {
        QFETCH(QString, progId);
        // Registration goes through the separate tool process, allowed 30000 ms; run.error
        // explains a run that did not finish.
        const ProgramResult run = RegisterLibrary(Fixture(), 30000);
        QVERIFY2(run.finished, qPrintable(run.error));
        QCOMPARE(run.exitCode, RegsvrSuccess);
        // The plug-in folder is passed, and the registered library lies inside it; compare the
        // last row of uncreatableClassesRaise429, which lies outside.
        const std::unique_ptr<QObject> object = CreateObject(progId, PluginFolder());
        QVERIFY(object);
        // The created object's Qt class name shows which class of the library the factory made.
        QCOMPARE(object->metaObject()->className(), "Fixture");
    }

    void registrationIsKeptAsTheClassRegistryHasIt()
    {
        QVERIFY(RegisterClass(QStringLiteral("Fixture.Main"), QStringLiteral("Fixture"), Fixture()));
        // Class id lookup ignores case, so a mixed-case ProgID gives the same id as the registered
        // spelling.
        const QString classId = ClassIdOf(QStringLiteral("fixture.MAIN"));
        QCOMPARE(classId, ClassIdOf(QStringLiteral("Fixture.Main")));
        HKEY key = 0;
        // The ProgID key's CLSID subkey holds the class id as its default value, which QString()
        // names below.
        QCOMPARE(RegOpenKeyEx(HKEY_CLASSES_ROOT, QStringLiteral("Fixture.Main\\CLSID"), &key), ERROR_SUCCESS);
        QByteArray data;
        QCOMPARE(RegQueryValueEx(key, QString(), nullptr, &data), ERROR_SUCCESS);
        RegCloseKey(key);
        QCOMPARE(RegStringFromData(data), classId);
        // The class id's InprocServer32 default value is the library's canonical path, with links
        // resolved, not the path as given.
        QCOMPARE(RegOpenKeyEx(HKEY_CLASSES_ROOT, QStringLiteral("CLSID\\%1\\InprocServer32").arg(classId), &key),
                 ERROR_SUCCESS);
        QCOMPARE(RegQueryValueEx(key, QString(), nullptr, &data), ERROR_SUCCESS);
        RegCloseKey(key);
        QCOMPARE(RegStringFromData(data), QFileInfo(Fixture()).canonicalFilePath());

        // The lookup ignores case but returns the ProgID and class name with the spelling they
        // were registered under.
        const std::optional<ClassEntry> entry = LookupClass(QStringLiteral("FIXTURE.main"));
        QVERIFY(entry);
        QCOMPARE(entry->progId, QStringLiteral("Fixture.Main"));
        QCOMPARE(entry->className, QStringLiteral("Fixture"));

        // A registry written before the class's name was kept beside the key's own value
        // (which a control now sets to its type name) still gives the class.
        QCOMPARE(RegOpenKeyEx(HKEY_CLASSES_ROOT, QStringLiteral("CLSID\\%1").arg(classId), &key), ERROR_SUCCESS);
        // Deleting the ClassName value imitates the older registry layout described above; lookup
        // must still resolve the class.
        QCOMPARE(RegDeleteValue(key, QStringLiteral("ClassName")), ERROR_SUCCESS);
        RegCloseKey(key);
        QCOMPARE(LookupClass(QStringLiteral("Fixture.Main"))->className, QStringLiteral("Fixture"));
    }

    void registeringAgainMovesTheClass()
    {
        // A second copy of the fixture in another folder, registered first, then replaced by the
        // copy in the plug-in folder.
        const QString other = m_dir->filePath(QStringLiteral("elsewhere/ComFixture.so"));
        QVERIFY(CopyFile(Fixture(), other));
        QVERIFY(RegisterClass(QStringLiteral("Fixture.Main"), QStringLiteral("Fixture"), other));
        // Registering again under a different letter case replaces the entry, and the later
        // spelling is the one kept.
        QVERIFY(RegisterClass(QStringLiteral("FIXTURE.MAIN"), QStringLiteral("Fixture"), Fixture()));
        QCOMPARE(LookupClass(QStringLiteral("Fixture.Main"))->progId, QStringLiteral("FIXTURE.MAIN"));
        // Removing the stale copy's registration keeps the one in force.
        QVERIFY(UnregisterClass(QStringLiteral("Fixture.Main"), other));
        QCOMPARE(LookupClass(QStringLiteral("Fixture.Main"))->libraryPath, QFileInfo(Fixture()).canonicalFilePath());
        // Only the path in force removes the class, after which lookup finds nothing.
        QVERIFY(UnregisterClass(QStringLiteral("Fixture.Main"), Fixture()));
        QVERIFY(!LookupClass(QStringLiteral("Fixture.Main")));
    }

    // A control's entries and its type library are written with its class, found by its
    // class id, and removed with it; other classes stay.
    void controlsAndTypeLibrariesAreRegistered()
    {
        // A plain class is registered first, so the end of the test can show that unregistering
        // the server leaves it.
        QVERIFY(RegisterClass(QStringLiteral("Fixture.Main"), QStringLiteral("Fixture"), Fixture()));
        // By the checks below, the fields are type name, misc status, toolbox bitmap, insertable
        // flag, type library id and version.
        static const ComControlInfo control{"Fixture Control", 0x20191, 1, true, "{11111111-2222-3333-4444-555555555555}", "1.0"};
        // The factory returns nullptr, which is never reached because the test only registers this
        // class. The class id is written in lower case.
        static const ComClass classes[] = {
            {"Fixture.Ctrl.1", "Fixture", [](QObject*) -> QObject* { return nullptr; },
             "{aaaaaaaa-2222-3333-4444-555555555555}", &control},
        };
        static const ComInterfaceInfo interfaces[] = {{"{11111111-2222-3333-4444-666666666666}", "_DFixture", "Dispatch"}};
        // By the checks below: library id, version, locale, name, help string, help file,
        // interfaces, and a callback giving the description text.
        static const ComTypeLibrary library{"{11111111-2222-3333-4444-555555555555}", "1.0", 1033, "FixtureLib",
                                            "Fixture Control", "FIXTURE.HLP", interfaces,
                                            []() { return QStringLiteral("members\nof the fixture"); }};
        QCOMPARE(RegisterServer(classes, Fixture(), &library), S_OK);

        // The id is looked up in upper case though registered in lower case, so class id lookup
        // ignores case.
        const std::optional<ClassEntry> byId = LookupClassById(QStringLiteral("{AAAAAAAA-2222-3333-4444-555555555555}"));
        QVERIFY(byId);
        QCOMPARE(byId->progId, QStringLiteral("Fixture.Ctrl.1"));
        QCOMPARE(LookupClass(QStringLiteral("fixture.ctrl.1"))->classId, byId->classId);
        const std::optional<ControlEntry> entry = LookupControl(byId->classId);
        QVERIFY(entry);
        QCOMPARE(entry->typeName, QStringLiteral("Fixture Control"));
        QCOMPARE(entry->miscStatus, 0x20191u);
        QCOMPARE(entry->toolboxBitmap, 1);
        QVERIFY(entry->insertable);
        QCOMPARE(entry->typeLibId, QStringLiteral("{11111111-2222-3333-4444-555555555555}"));
        QCOMPARE(entry->typeLibVersion, QStringLiteral("1.0"));
        // A class registered without control info has no control entry.
        QVERIFY(!LookupControl(LookupClass(QStringLiteral("Fixture.Main"))->classId));

        // Type libraries are found by their id and version together.
        const std::optional<TypeLibraryEntry> typeLib = LookupTypeLibrary(QString::fromUtf8(library.libId), QStringLiteral("1.0"));
        QVERIFY(typeLib);
        QCOMPARE(typeLib->helpString, QStringLiteral("Fixture Control"));
        QCOMPARE(typeLib->name, QStringLiteral("FixtureLib"));
        QCOMPARE(typeLib->helpFile, QStringLiteral("FIXTURE.HLP"));
        QCOMPARE(typeLib->locale, 1033);
        QCOMPARE(typeLib->libraryPath, QFileInfo(Fixture()).canonicalFilePath());
        QCOMPARE(typeLib->description, QStringLiteral("members\nof the fixture"));
        HKEY key = 0;
        // Each listed interface gets a key naming its type library.
        QCOMPARE(RegOpenKeyEx(HKEY_CLASSES_ROOT, QStringLiteral("Interface\\{11111111-2222-3333-4444-666666666666}\\TypeLib"), &key),
                 ERROR_SUCCESS);
        RegCloseKey(key);

        // Unregistering removes the class, the type library key and the interface key, as the next
        // checks show.
        QCOMPARE(UnregisterServer(classes, Fixture(), &library), S_OK);
        QVERIFY(!LookupClassById(byId->classId));
        QVERIFY(!LookupTypeLibrary(QString::fromUtf8(library.libId), QStringLiteral("1.0")));
        QCOMPARE(RegOpenKeyEx(HKEY_CLASSES_ROOT, QStringLiteral("TypeLib\\{11111111-2222-3333-4444-555555555555}"), &key),
                 ERROR_FILE_NOT_FOUND);
        QCOMPARE(RegOpenKeyEx(HKEY_CLASSES_ROOT, QStringLiteral("Interface\\{11111111-2222-3333-4444-666666666666}"), &key),
                 ERROR_FILE_NOT_FOUND);
        QVERIFY(LookupClass(QStringLiteral("Fixture.Main")));
    }

    // A registry that cannot be written fails the type library step first, then the class step.
    void registrationFailuresNameTheirStep()
    {
        static const ComClass classes[] = {{"Fixture.Ctrl.1", "Fixture", [](QObject*) -> QObject* { return nullptr; }}};
        static const ComTypeLibrary library{"{11111111-2222-3333-4444-555555555555}", "1.0", 0, "FixtureLib",
                                            "Fixture Control", "", {}, nullptr};
        // A plain file named blocker stands where a folder would have to be, so no registry folder
        // can be created below it and every write fails.
        QFile blocker(m_dir->filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        SetRegistryFolder(blocker.fileName() + QStringLiteral("/registry"));
        // With a type library given, its step runs and fails first. Without one, the class step is
        // the first to fail and names itself.
        QCOMPARE(RegisterServer(classes, Fixture(), &library), SELFREG_E_TYPELIB);
        QCOMPARE(RegisterServer(classes, Fixture()), SELFREG_E_CLASS);
        // Restores the test's registry folder, though init sets it again before the next test.
        SetRegistryFolder(m_dir->filePath(QStringLiteral("registry")));
    }

    void invalidProgIdsAreRefused_data()
    {
        QTest::addColumn<QString>("progId");
        // Each row is refused both when registering and when creating.
        QTest::newRow("empty") << "";
        QTest::newRow("backslash") << "Stats\\Main";
        QTest::newRow("slash") << "Stats/Main";
        QTest::newRow("blank around") << " Stats.Main";
        // 35 letters plus ".Main" make 40 characters, which is refused.
        QTest::newRow("40 characters") << QString(35, u'a') + QStringLiteral(".Main");
    }
    void invalidProgIdsAreRefused()
    {
        QFETCH(QString, progId);
        QVERIFY(!RegisterClass(progId, QStringLiteral("Fixture"), Fixture()));
        // Creating an invalid ProgID raises the same error as an unknown class, not a different
        // one.
        QCOMPARE(ErrorOf([&] { CreateObject(progId); }), ErrCannotCreateObject);
    }

    void uncreatableClassesRaise429_data()
    {
        QTest::addColumn<QString>("progId");
        QTest::addColumn<QString>("className");
        // Library paths are relative to the test's folder; a row with no library registers
        // nothing.
        QTest::addColumn<QString>("library");   // "" registers nothing
        // Only the last row passes the plug-in folder to CreateObject, and its library lies
        // outside that folder.
        QTest::addColumn<bool>("inPluginFolder");
        QTest::newRow("not registered") << "Nobody.Main" << "" << "" << false;
        QTest::newRow("library gone") << "Gone.Main" << "Fixture" << "program/Plugins/Gone.so" << false;
        QTest::newRow("not a library") << "Text.Main" << "Main" << "program/Plugins/Text.so" << false;
        QTest::newRow("library without classes") << "NoExports.Main" << "Main" << "program/Plugins/NoExports.so" << false;
        QTest::newRow("library without factory") << "RegFault.Main" << "Main" << "program/Plugins/RegFault.so" << false;
        QTest::newRow("class the factory lacks") << "Ghost.Main" << "Ghost" << "program/Plugins/ComFixture.so" << false;
        QTest::newRow("factory makes nothing") << "Fixture.Broken" << "Broken" << "program/Plugins/ComFixture.so" << false;
        QTest::newRow("library outside the folder") << "Fixture.Main" << "Fixture" << "elsewhere/ComFixture.so" << true;
    }
    void uncreatableClassesRaise429()
    {
        QFETCH(QString, progId);
        QFETCH(QString, className);
        QFETCH(QString, library);
        QFETCH(bool, inPluginFolder);
        // A plain text file with a library's name, for the "not a library" row.
        QFile text(m_dir->filePath(QStringLiteral("program/Plugins/Text.so")));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not a library\n");
        text.close();
        // The copy outside the plug-in folder is made for every row; only the last row registers
        // it.
        QVERIFY(CopyFile(Fixture(), m_dir->filePath(QStringLiteral("elsewhere/ComFixture.so"))));
        // Registration is expected to succeed even for a library that is missing or is not a
        // library; failure must come at creation.
        if (!library.isEmpty())
            QVERIFY(RegisterClass(progId, className, m_dir->filePath(library)));

        try {
            // An empty QString puts no folder limit on the library's location.
            CreateObject(progId, inPluginFolder ? PluginFolder() : QString());
            // QFAIL is reached only if CreateObject returned without raising.
            QFAIL("no error raised");
        } catch (const Error& e) {
            QCOMPARE(e.number(), ErrCannotCreateObject);
            // Every cause gives the same number and the same fixed description.
            QCOMPARE(e.description(), QStringLiteral("ActiveX component can't create object"));
        }
    }

    // ---- library files that cannot be whole

    // A copy broken off anywhere the loader would read or map is refused
    // before it is loaded (loaded, it ends the process with a bus error).
    void cutLibrariesAreNotLoaded_data()
    {
        QTest::addColumn<LibraryCut>("cut");
        QTest::addColumn<QString>("fault");
        // The cut-short text is only a prefix; RefusedWith compares by startsWith.
        const QString cutShort = QStringLiteral("The file is cut short: it holds ");
        const QString noElf = QStringLiteral("The file is not a library: it has no ELF header.");
        // An empty file and a file of noise both fail before any ELF header is found.
        QTest::newRow("no byte") << LibraryCut::Empty << noElf;
        QTest::newRow("in the ELF header") << LibraryCut::InFileHeader << cutShort;
        QTest::newRow("in the segment table") << LibraryCut::InProgramHeaders << cutShort;
        QTest::newRow("in the code") << LibraryCut::InCodeSegment << cutShort;
        QTest::newRow("in the data") << LibraryCut::InDataSegment << cutShort;
        QTest::newRow("in the section table") << LibraryCut::InSectionHeaders << cutShort;
        QTest::newRow("noise") << LibraryCut::Noise << noElf;
    }
    void cutLibrariesAreNotLoaded()
    {
        QFETCH(LibraryCut, cut);
        QFETCH(QString, fault);
        const QString library = PluginFolder() + QStringLiteral("/Cut.so");
        // WriteCutLibrary writes a copy of the fixture broken off at the place the cut names.
        QVERIFY(WriteCutLibrary(QStringLiteral(COM_FIXTURE_PATH), library, cut));
        RefusedWith(library, fault);
    }

    void damagedHeadersAreRefused_data()
    {
        QTest::addColumn<HeaderDamage>("damage");
        QTest::addColumn<QString>("fault");
        const QString otherMachine = QStringLiteral("The file is not a library for this machine.");
        const QString damaged = QStringLiteral("The file's ELF headers are damaged.");
        const QString cutShort = QStringLiteral("The file is cut short: it holds ");
        QTest::newRow("other word size") << HeaderDamage::WordSize << otherMachine;
        QTest::newRow("other byte order") << HeaderDamage::ByteOrder << otherMachine;
        QTest::newRow("a program") << HeaderDamage::Executable << QStringLiteral("The file is not a shared library.");
        QTest::newRow("segment table past the end") << HeaderDamage::TablePastTheEnd << cutShort;
        QTest::newRow("segment table beyond any size") << HeaderDamage::TableBeyondAnySize << damaged;
        QTest::newRow("segment entries of another size") << HeaderDamage::EntrySize << damaged;
        QTest::newRow("segment past the end") << HeaderDamage::SegmentPastTheEnd << cutShort;
    }
    void damagedHeadersAreRefused()
    {
        QFETCH(HeaderDamage, damage);
        QFETCH(QString, fault);
        // The whole fixture is read into memory, damaged there, and written as a new file so the
        // original copy stays intact.
        QFile whole(Fixture());
        QVERIFY(whole.open(QIODevice::ReadOnly));
        QByteArray bytes = whole.readAll();
        Damage(bytes, damage);
        const QString library = PluginFolder() + QStringLiteral("/Damaged.so");
        QFile file(library);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Checks that every damaged byte reached the file, so a short write cannot pass for a cut
        // library.
        QCOMPARE(file.write(bytes), bytes.size());
        file.close();
        RefusedWith(library, fault);
    }

    // ---- the registration tool

    void toolExitCodesAreTheWindowsOnes_data()
    {
        QTest::addColumn<QString>("library");
        QTest::addColumn<int>("exitCode");
        // Library paths are relative to the test's folder; the exit code constants follow the
        // Windows tool's codes.
        QTest::newRow("registered") << "program/Plugins/ComFixture.so" << RegsvrSuccess;
        QTest::newRow("no such file") << "program/Plugins/Missing.so" << RegsvrFailLoad;
        QTest::newRow("no registration export") << "program/Plugins/NoExports.so" << RegsvrFailEntry;
        QTest::newRow("registration fails") << "program/Plugins/RegFault.so" << RegsvrFailReg;
    }
    void toolExitCodesAreTheWindowsOnes()
    {
        QFETCH(QString, library);
        QFETCH(int, exitCode);
        const ProgramResult run = RegisterLibrary(m_dir->filePath(library), 30000);
        QVERIFY2(run.finished, qPrintable(run.error));
        QCOMPARE(run.exitCode, exitCode);
        // Fixture.Main exists only after a successful run, so a failing library leaves nothing
        // registered under that name.
        QCOMPARE(bool(LookupClass(QStringLiteral("Fixture.Main"))), exitCode == RegsvrSuccess);
    }

    void toolWithoutLibraryFailsWithArgumentsCode()
    {
        // Only the silent switch and no library is a bad command line.
        const ProgramResult run = RunProgram(RegistrationToolPath(), {QStringLiteral("/s")}, 30000);
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, RegsvrFailArgs);
    }

    // A switch the tool does not know is a bad command line, as no library
    // at all is: nothing is registered and the exit code says so. A path at
    // the root of the file system is still a path.
    void unknownSwitchIsABadCommandLine_data()
    {
        // Each list is put between "/s" and the fixture's path.
        QTest::addColumn<QStringList>("before");   // arguments before the library, after "/s"
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("registered");
        QTest::newRow("slash letter") << QStringList{"/x"} << RegsvrFailArgs << false;
        QTest::newRow("slash word") << QStringList{"/quiet"} << RegsvrFailArgs << false;
        QTest::newRow("slash switch with a value") << QStringList{"/i:cmdline"} << RegsvrFailArgs << false;
        QTest::newRow("dash letter") << QStringList{"-v"} << RegsvrFailArgs << false;
        QTest::newRow("double dash word") << QStringList{"--help"} << RegsvrFailArgs << false;
        // "/S" and "-s" are accepted spellings of the silent switch, so the run succeeds.
        QTest::newRow("known switches only") << QStringList{"/S", "-s"} << RegsvrSuccess << true;
        // A slash followed by a path is taken as a library, not a switch. Its load fails and
        // decides the exit code, yet the fixture after it is still registered.
        QTest::newRow("root-level library path") << QStringList{"/NoSuchLibrary.so"} << RegsvrFailLoad << true;
    }
    void unknownSwitchIsABadCommandLine()
    {
        QFETCH(QStringList, before);
        QFETCH(int, exitCode);
        QFETCH(bool, registered);
        const ProgramResult run
            = RunProgram(RegistrationToolPath(), QStringList{"/s"} + before + QStringList{Fixture()}, 30000);
        QVERIFY2(run.finished, qPrintable(run.error));
        QCOMPARE(run.exitCode, exitCode);
        QCOMPARE(bool(LookupClass(QStringLiteral("Fixture.Main"))), registered);
    }

    void unknownSwitchIsNamedUnlessSilent()
    {
        ScriptedAnswers answers;
        // Without "/s" an unknown switch shows one warning box whose text starts by naming the
        // switch.
        QCOMPARE(RegsvrMain({QStringLiteral("/x"), Fixture()}), RegsvrFailArgs);
        QCOMPARE(answers.msgBoxes().size(), 1);
        QVERIFY(answers.msgBoxes()[0].prompt.startsWith(QStringLiteral("Unrecognized switch: /x\n")));
        QCOMPARE(answers.msgBoxes()[0].style & 0x70, vbExclamation);
        // "/s" silences it wherever it stands.
        QCOMPARE(RegsvrMain({QStringLiteral("/x"), Fixture(), QStringLiteral("/s")}), RegsvrFailArgs);
        QCOMPARE(answers.msgBoxes().size(), 1);
        // The bad switch stops the whole run: the library given with it is not registered.
        QVERIFY(!LookupClass(QStringLiteral("Fixture.Main")));
    }

    void toolUnregisters()
    {
        // The third argument true makes the tool unregister, as the creation failure after it
        // shows.
        QCOMPARE(RegisterLibrary(Fixture(), 30000).exitCode, RegsvrSuccess);
        QVERIFY(CreateObject(QStringLiteral("Fixture.Main")));
        QCOMPARE(RegisterLibrary(Fixture(), 30000, true).exitCode, RegsvrSuccess);
        QCOMPARE(ErrorOf([] { CreateObject(QStringLiteral("Fixture.Main")); }), ErrCannotCreateObject);
    }

    // The path is one argument, blanks and shell characters included.
    void libraryPathReachesToolWhole()
    {
        // A path with a blank, a semicolon, a command substitution and quotes, any of which a
        // shell would split or expand.
        const QString odd = m_dir->filePath(QStringLiteral("my plugins/a;b $(x) 'q'.so"));
        QVERIFY(CopyFile(Fixture(), odd));
        const ProgramResult run = RegisterLibrary(odd, 30000);
        QCOMPARE(run.exitCode, RegsvrSuccess);
        // The registered path is the canonical form of the odd path, so it reached the tool as one
        // argument.
        QCOMPARE(LookupClass(QStringLiteral("Fixture.Main"))->libraryPath, QFileInfo(odd).canonicalFilePath());
        // The command text is "regsvr /s " followed by the path as it stands, with no quoting
        // added.
        QCOMPARE(RegistrationCommand(odd), QStringLiteral("regsvr /s ") + odd);
    }

    void slowRegistrationIsStoppedAtTheTimeLimit()
    {
        // The pause variable is set to 20000 ms, far beyond the 500 ms limit given below, and the
        // tool process inherits it.
        qputenv("TALVEX_FIXTURE_PAUSE_MS", "20000");
        QElapsedTimer clock;
        clock.start();
        const ProgramResult run = RegisterLibrary(RegFault(), 500);
        QVERIFY(run.started);
        QVERIFY(run.timedOut);
        QVERIFY(!run.finished);
        // Returning in under 10 s, well short of the 20 s pause, shows the tool was stopped rather
        // than waited for.
        QVERIFY(clock.elapsed() < 10000);
    }

    void toolMessagesOnlyWhenNotSilent()
    {
        ScriptedAnswers answers;
        // "/S" with a missing library and "-s" with no library both fail without any box.
        QCOMPARE(RegsvrMain({QStringLiteral("/S"), m_dir->filePath(QStringLiteral("Missing.so"))}), RegsvrFailLoad);
        QCOMPARE(RegsvrMain({QStringLiteral("-s")}), RegsvrFailArgs);
        QCOMPARE(answers.msgBoxes().size(), 0);

        // Without a switch, a failed load shows a critical box naming the file and a success shows
        // an information box.
        QCOMPARE(RegsvrMain({m_dir->filePath(QStringLiteral("Missing.so"))}), RegsvrFailLoad);
        QCOMPARE(RegsvrMain({Fixture()}), RegsvrSuccess);
        QCOMPARE(answers.msgBoxes().size(), 2);
        QVERIFY(answers.msgBoxes()[0].prompt.contains(QStringLiteral("Missing.so")));
        QCOMPARE(answers.msgBoxes()[0].style & 0x70, vbCritical);
        QCOMPARE(answers.msgBoxes()[1].style & 0x70, vbInformation);
        // The first failure decides the exit code; the other libraries are still done.
        QCOMPARE(RegsvrMain({QStringLiteral("/s"), NoExports(), Fixture()}), RegsvrFailEntry);
        QVERIFY(LookupClass(QStringLiteral("Fixture.Main")));
    }

    // ---- registrations take turns

    // Another process's registration is waited for: to its end, or for the
    // time given at most. A lock file left by a process that was killed
    // holds nobody up.
    void registrationLockIsSharedByTheProcesses()
    {
        // The lock file lives in the registry folder, so processes sharing a registry share the
        // lock.
        const QString file = RegistrationLockFile();
        QCOMPARE(QFileInfo(file).path(), RegistryFolder());
        // flock(1) holds the lock while its command runs, and only itself.
        const auto hold = [&file](QProcess& holder, const QString& command) {
            // flock -o closes its lock descriptor before running the command, so the shell does
            // not hold the lock; killing flock releases it.
            holder.start(QStringLiteral("flock"), {QStringLiteral("-o"), file, QStringLiteral("sh"), QStringLiteral("-c"),
                                                   QStringLiteral("echo held; ") + command});
            // Reading "held" proves flock has the lock before the test tries to take it.
            return holder.waitForReadyRead(10000) && holder.readAll().startsWith("held");
        };
        {
            QProcess holder;
            // The holder lets go after 0.3 s; without flock the test is skipped rather than
            // failed.
            if (!hold(holder, QStringLiteral("sleep 0.3")))
                QSKIP("flock(1) is not there to hold the lock");
            RegistrationLock lock;
            // Had only once the holder let go, as it ends.
            QCOMPARE(lock.lock(RegistrationWaitMs), RegistrationLock::Outcome::Locked);
            QVERIFY(holder.waitForFinished(10000));
        }
        QProcess holder;
        QVERIFY(hold(holder, QStringLiteral("sleep 60")));
        RegistrationLock lock;
        // A 200 ms wait against a 60 s holder ends Busy and leaves this lock not held.
        QCOMPARE(lock.lock(200), RegistrationLock::Outcome::Busy);
        QVERIFY(!lock.isLocked());
        holder.kill();
        QVERIFY(holder.waitForFinished(10000));
        // Killing the holder leaves its lock file behind, but the lock died with the process, so a
        // zero wait succeeds at once.
        QVERIFY(QFileInfo::exists(file));
        QCOMPARE(lock.lock(0), RegistrationLock::Outcome::Locked);
        lock.unlock();
        // Unlocking deletes the lock file.
        QVERIFY(!QFileInfo::exists(file));
    }

    // In one process the lock is held once: a registration asked for while
    // another waits for its tool is told so at once, and work put off until
    // the registrations are done runs from the event loop after the last.
    void registrationLockHeldOnceInAProcess()
    {
        QObject context;
        int ran = 0;
        // With no registration under way, the work runs at once, inside the call.
        WhenRegistrationsDone(&context, [&ran] { ++ran; });
        QCOMPARE(ran, 1);

        // Held through a unique_ptr so that reset below releases the lock at a chosen point.
        auto first = std::make_unique<RegistrationLock>();
        QCOMPARE(first->lock(0), RegistrationLock::Outcome::Locked);
        QVERIFY(RegistrationUnderWayHere());
        RegistrationLock second;
        // A second lock in the same process is answered HeldHere rather than taking the lock
        // again.
        QCOMPARE(second.lock(RegistrationWaitMs), RegistrationLock::Outcome::HeldHere);
        WhenRegistrationsDone(&context, [&ran] { ++ran; });
        {
            QObject gone;
            // The context object is destroyed before the registrations end, so its work must never
            // run; ran would jump by 100 if it did.
            WhenRegistrationsDone(&gone, [&ran] { ran += 100; });
        }
        // While the first lock is held, pumping events runs none of the waiting work.
        QCoreApplication::processEvents();
        QCOMPARE(ran, 1);
        first.reset();
        QVERIFY(!RegistrationUnderWayHere());
        // Releasing the lock does not run the work inside reset; only the event loop does, which
        // QTRY_COMPARE drives until ran reaches 2.
        QCOMPARE(ran, 1);
        QTRY_COMPARE(ran, 2);
        // Once the first lock is gone, the second can take it.
        QCOMPARE(second.lock(0), RegistrationLock::Outcome::Locked);
    }

    // ---- calls by name

    void membersAnswerInAnyCase_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariantList>("arguments");
        QTest::addColumn<QVariant>("expected");
        // The call type is stored as int and turned back with CallType. Member names are matched
        // regardless of case.
        QTest::newRow("method") << "echo" << int(VbMethod) << QVariantList{QStringLiteral("G01")} << QVariant(QStringLiteral("G01"));
        QTest::newRow("two arguments") << "ADD" << int(VbMethod) << QVariantList{2, 3} << QVariant(5);
        // Text arguments are converted to the member's number types: "2" and "40" give 42.
        QTest::newRow("text to numbers") << "add" << int(VbMethod) << QVariantList{QStringLiteral("2"), QStringLiteral("40")} << QVariant(42);
        QTest::newRow("number to text") << "Echo" << int(VbMethod) << QVariantList{7} << QVariant(QStringLiteral("7"));
        QTest::newRow("method read as property") << "VERSION" << int(VbGet) << QVariantList{} << QVariant(QStringLiteral("1.1.0"));
        QTest::newRow("method with get and argument") << "half" << int(VbGet) << QVariantList{3} << QVariant(1.5);
        QTest::newRow("property called as method") << "title" << int(VbMethod) << QVariantList{} << QVariant(QStringLiteral("Fixture"));
        QTest::newRow("variant passes through") << "identity" << int(VbMethod) << QVariantList{QStringLiteral("1")} << QVariant(QStringLiteral("1"));
        // An empty variant reaches Echo and comes back as an empty string.
        QTest::newRow("empty argument") << "Echo" << int(VbMethod) << QVariantList{QVariant()} << QVariant(QString());
    }
    void membersAnswerInAnyCase()
    {
        QFETCH(QString, name);
        QFETCH(int, type);
        QFETCH(QVariantList, arguments);
        QFETCH(QVariant, expected);
        const std::unique_ptr<QObject> fixture = NewFixture();
        QVERIFY(fixture);
        QCOMPARE(CallByName(fixture.get(), name, CallType(type), arguments), expected);
    }

    void propertiesAreWrittenAndRead()
    {
        const std::unique_ptr<QObject> fixture = NewFixture();
        // VbLet writes a property; the name's case does not matter for writing or reading.
        CallByName(fixture.get(), QStringLiteral("caption"), VbLet, {QStringLiteral("Program Statistics")});
        QCOMPARE(CallByName(fixture.get(), QStringLiteral("CAPTION"), VbGet).toString(), QStringLiteral("Program Statistics"));
        // The text "7" is converted on write, so reading back gives the number 7, not text.
        CallByName(fixture.get(), QStringLiteral("count"), VbLet, {QStringLiteral("7")});
        QCOMPARE(CallByName(fixture.get(), QStringLiteral("Count"), VbGet), QVariant(7));
    }

    void objectsAreSetByReference()
    {
        const std::unique_ptr<QObject> fixture = NewFixture();
        QObject partner;
        // VbSet takes an object through ObjectValue; the getter returns the same pointer.
        CallByName(fixture.get(), QStringLiteral("partner"), VbSet, {ObjectValue(&partner)});
        QCOMPARE(CallByName(fixture.get(), QStringLiteral("Partner"), VbGet).value<QObject*>(), &partner);
        // An empty variant clears the object to nullptr.
        CallByName(fixture.get(), QStringLiteral("Partner"), VbSet, {QVariant()});
        QCOMPARE(CallByName(fixture.get(), QStringLiteral("Partner"), VbGet).value<QObject*>(), nullptr);
        // A write-only member is a method taking the object.
        CallByName(fixture.get(), QStringLiteral("attach"), VbSet, {ObjectValue(&partner)});
        QVERIFY(CallByName(fixture.get(), QStringLiteral("IsAttached"), VbMethod).toBool());
    }

    void badCallsRaiseErrors_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariantList>("arguments");
        QTest::addColumn<int>("error");
        // Signals such as QObject's destroyed cannot be called by name.
        QTest::newRow("unknown member") << "PluginWhat" << int(VbMethod) << QVariantList{} << ErrMemberNotFound;
        QTest::newRow("signal is no member") << "destroyed" << int(VbMethod) << QVariantList{} << ErrMemberNotFound;
        QTest::newRow("too few arguments") << "Echo" << int(VbMethod) << QVariantList{} << ErrWrongArguments;
        // A read-only property refuses VbLet as wrong arguments, not as an unknown member.
        QTest::newRow("read-only property") << "Title" << int(VbLet) << QVariantList{QStringLiteral("x")} << ErrWrongArguments;
        QTest::newRow("text that is no number") << "Add" << int(VbMethod) << QVariantList{QStringLiteral("x"), 1} << ErrTypeMismatch;
        QTest::newRow("set with text") << "Partner" << int(VbSet) << QVariantList{QStringLiteral("x")} << ErrObjectRequired;
        // An error raised inside the member reaches the caller as that error, not as an automation
        // error.
        QTest::newRow("error of the member") << "Raise" << int(VbMethod) << QVariantList{91} << ErrObjectNotSet;
        // An exception that is not the platform's Error becomes ErrAutomation.
        QTest::newRow("foreign exception") << "Throw" << int(VbMethod) << QVariantList{} << ErrAutomation;
    }
    void badCallsRaiseErrors()
    {
        QFETCH(QString, name);
        QFETCH(int, type);
        QFETCH(QVariantList, arguments);
        QFETCH(int, error);
        const std::unique_ptr<QObject> fixture = NewFixture();
        // The fixture is created afresh for each row, so no row sees another row's state.
        QCOMPARE(ErrorOf([&] { CallByName(fixture.get(), name, CallType(type), arguments); }), error);
    }

    void callOnNothingRaises91()
    {
        // Calling on nullptr raises an error, while HasMember on nullptr just answers false.
        QCOMPARE(ErrorOf([] { CallByName(nullptr, QStringLiteral("PluginId"), VbMethod); }), ErrObjectNotSet);
        QVERIFY(!HasMember(nullptr, QStringLiteral("PluginId")));
    }

    // A plug-in calling its host: the host's error reaches the host's caller
    // through the plug-in, with its number and text.
    void errorsPassThroughNestedCalls()
    {
        // Two objects of one class: one plays the plug-in and the other the host it calls through
        // Partner.
        const std::unique_ptr<QObject> plugin = NewFixture();
        const std::unique_ptr<QObject> host = CreateObject(QStringLiteral("Fixture.Main"));
        CallByName(plugin.get(), QStringLiteral("Partner"), VbSet, {ObjectValue(host.get())});
        QCOMPARE(CallByName(plugin.get(), QStringLiteral("CallPartner"), VbMethod, {QStringLiteral("Version")}).toString(),
                 QStringLiteral("1.1.0"));
        // Errors raised in the host keep their number as they pass back through the plug-in's
        // CallPartner.
        QCOMPARE(ErrorOf([&] { CallByName(plugin.get(), QStringLiteral("CallPartner"), VbMethod, {QStringLiteral("Throw")}); }),
                 ErrAutomation);
        QCOMPARE(ErrorOf([&] { CallByName(plugin.get(), QStringLiteral("CallPartner"), VbMethod, {QStringLiteral("Nope")}); }),
                 ErrMemberNotFound);
        // Clearing the partner makes CallPartner itself fail on the missing object.
        CallByName(plugin.get(), QStringLiteral("Partner"), VbSet, {QVariant()});
        QCOMPARE(ErrorOf([&] { CallByName(plugin.get(), QStringLiteral("CallPartner"), VbMethod, {QStringLiteral("Version")}); }),
                 ErrObjectNotSet);
    }

    void equalsNumber_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("isOne");
        QTest::newRow("number 1") << QVariant(1) << true;
        QTest::newRow("double 1") << QVariant(1.0) << true;
        QTest::newRow("text 1") << QVariant(QStringLiteral("1")) << true;
        // Text is trimmed and read as a number, so " 1.0 " equals 1.
        QTest::newRow("text 1.0 with blanks") << QVariant(QStringLiteral(" 1.0 ")) << true;
        QTest::newRow("text 0") << QVariant(QStringLiteral("0")) << false;
        QTest::newRow("text 2") << QVariant(QStringLiteral("2")) << false;
        QTest::newRow("empty text") << QVariant(QString()) << false;
        QTest::newRow("words") << QVariant(QStringLiteral("abc")) << false;
        // true counts as -1, so it is not equal to 1.
        QTest::newRow("true is -1") << QVariant(true) << false;
        QTest::newRow("empty") << QVariant() << false;
    }
    void equalsNumber()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, isOne);
        QCOMPARE(EqualsNumber(value, 1), isOne);
    }
};

// QTEST_MAIN builds the application and runs every private slot; the moc include that follows is
// needed because the Q_OBJECT class is defined in this file.
QTEST_MAIN(ComTest)
#include "tst_com.moc"
