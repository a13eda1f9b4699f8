/*
 * Checks the memory gate before a file is read: AvailableMemory must report a figure between zero
 * and the machine's physical memory, and RoomToRead must weigh a file's size times a per-byte cost
 * against the memory available, refusing with a message. The available figure is forced through
 * SetAvailableMemoryForTests and reset with -1 afterwards; initTestCase switches messages to the
 * suite's wording before any text is compared.
 */
#include "platform/files/MemoryRoom.h"
#include "shell/SaveMessages.h"
#include "support/TestRegistry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace platform;

class tst_MemoryRoom : public QObject {
    Q_OBJECT
private slots:
    // The texts checked are the suite's.
    void initTestCase() { SayFileTroublesInSuiteWords(); }
    // The system's own figure is read: more than nothing, less than the machine has.
    void availableMemoryIsTheSystems()
    {
        const qint64 available = AvailableMemory();
        QVERIFY(available > 0);
        // Physical pages times page size is the machine's whole memory.
        QVERIFY(available <= qint64(::sysconf(_SC_PHYS_PAGES)) * ::sysconf(_SC_PAGESIZE));
    }

    void fileIsRefusedByWhatItTakes_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<double>("perByte");
        QTest::addColumn<qint64>("available");
        QTest::addColumn<bool>("ok");
        // Size times cost against available: 3 GiB × 2.5 = 7.5 GiB fits in 8 GiB; 2 GiB × 4 is
        // exactly 8 GiB and still fits, so equality passes; (2^31 + 1) × 4 goes over and is
        // refused.
        QTest::newRow("fits") << (qint64(3) << 30) << 2.5 << (qint64(8) << 30) << true;
        QTest::newRow("just fits") << (qint64(2) << 30) << 4.0 << (qint64(8) << 30) << true;
        QTest::newRow("a byte too many") << (qint64(2) << 30) + 1 << 4.0 << (qint64(8) << 30) << false;
        // An empty file takes nothing, so even zero memory admits it.
        QTest::newRow("empty") << qint64(0) << 6.0 << qint64(0) << true;
    }
    void fileIsRefusedByWhatItTakes()
    {
        QFETCH(qint64, size);
        QFETCH(double, perByte);
        QFETCH(qint64, available);
        QFETCH(bool, ok);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("BIG.NC"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(size));  // sparse
        file.close();
        SetAvailableMemoryForTests(available);
        const ReadOutcome room = RoomToRead(path, perByte);
        // What is no regular file is its reader's to refuse.
        const ReadOutcome folder = RoomToRead(dir.path(), perByte);
        // Reset before any QCOMPARE, which returns on failure and would leave the forced figure in
        // place for later tests.
        SetAvailableMemoryForTests(-1);
        QCOMPARE(room.ok, ok);
        QVERIFY(folder.ok);
        if (!ok)
            QCOMPARE(room.error, QStringLiteral("The file %1 is too large to be read: it has 2,147,483,649 bytes "
                                                "(2.0 GB), and holding it takes about 8.0 GB of memory, but only "
                                                "8.0 GB is available. Nothing was read.")
                                     .arg(path));
    }
};

REGISTER_TEST(tst_MemoryRoom);
#include "tst_MemoryRoom.moc"
