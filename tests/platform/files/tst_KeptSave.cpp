#include "platform/files/KeptSave.h"
#include "support/CutShortSave.h"
#include "support/TestRegistry.h"

#include <QTest>
#include <unistd.h>
#include <climits>

using namespace platform;

class tst_KeptSave : public QObject {
    Q_OBJECT
private slots:
    void tornSaveIsToldOf();
};

void tst_KeptSave::tornSaveIsToldOf()
{
    cut_short::KeptFolders folders;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("O1000.NC"));
    const QByteArray old = cut_short::Program("1.5");
    const QByteArray next = cut_short::Program("2.5");
    QVERIFY(cut_short::LeaveTornSave(path, old, next));
    const QByteArray torn = cut_short::Bytes(path);
    QVERIFY(torn != old && torn != next);
    QCOMPARE(folders.Kept().size(), 3);
    const RecoveryOutcome found = LookForKeptSaveUnreported(path);
    QCOMPARE(found.kind, RecoveryOutcome::Kind::CutShort);
    QCOMPARE(cut_short::Bytes(path), torn);
    QVERIFY2(found.message.contains(found.newCopy) && found.message.contains(found.oldCopy), qPrintable(found.message));
    QString error;
    QCOMPARE(ReadKeptText(found, KeptText::Before, &error), std::optional<QByteArray>(old));
    QCOMPARE(ReadKeptText(found, KeptText::BeingSaved, &error), std::optional<QByteArray>(next));
}

REGISTER_TEST(tst_KeptSave);
#include "tst_KeptSave.moc"
