#include "platform/files/KeptNames.h"

#include "platform/files/FileName.h"

#include <QRandomGenerator>

namespace platform {

QByteArray KeptStem(const QByteArray& path, quint64 inode, const QDateTime& when, long longest)
{
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray name = path.mid(path.lastIndexOf('/') + 1);
    if (name.isEmpty() || name == "." || name == "..")
        name = "file";
    QByteArray tail = '~' + QByteArray::number(inode, 16) + '~'
                    + when.toUTC().toString(QStringLiteral("yyyyMMdd-HHmmss")).toLatin1() + '-';
    for (int i = 0; i < 4; ++i)
        tail += Letters[QRandomGenerator::global()->bounded(int(sizeof Letters) - 1)];
    // Room for the longest suffix.
    return FitFileName(name, tail, longest - long(sizeof RecordSuffix));
}

bool ParseKeptName(const QByteArray& fileName, QByteArray* stem, StemParts* parts)
{
    if (!fileName.endsWith(RecordSuffix))
        return false;
    *stem = fileName.chopped(qsizetype(sizeof RecordSuffix) - 1);
    const qsizetype last = stem->lastIndexOf('~');
    const qsizetype before = last > 0 ? stem->lastIndexOf('~', last - 1) : -1;
    if (before < 0)
        return false;
    bool ok = false;
    parts->inode = stem->mid(before + 1, last - before - 1).toULongLong(&ok, 16);
    parts->name = stem->left(before);
    return ok;
}

}  // namespace platform
