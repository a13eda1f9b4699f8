#pragma once
// The states a save in place can leave a file in, as each program that
// reads the file meets them, and what the programs that only say it must
// show: the file left byte for byte, and a message naming both kept texts.

#include "platform/files/KeptSave.h"
#include "support/CutShortSave.h"

#include <QByteArray>
#include <QFileInfo>
#include <QString>
#include <QTest>

namespace cut_short {

// How the save was left, one `_data` row each (column "left").
enum class Left {
    Torn,       // killed part way: part new, part old
    Rewritten,  // then another program wrote its own text over it
    Finished,   // killed after the file was whole, before its kept texts went
};

inline void AddLeftRows()
{
    QTest::addColumn<int>("left");
    QTest::newRow("cut short") << int(Left::Torn);
    QTest::newRow("changed since") << int(Left::Rewritten);
    QTest::newRow("finished") << int(Left::Finished);
}

struct Case {
    QString path;
    QByteArray old = Program("1.5");
    QByteArray next = Program("2.5");
    QByteArray theirs = "O2000\r\nN10 G00 X5.\r\nM30\r\n";
    QByteArray now;                    // the file as the save left it
    platform::RecoveryOutcome found;   // what an open finds (not for Finished)
    bool said = true;                  // a program must say it

    // Leaves the file at `path` as `left` says; false when it could not.
    bool Leave(const QString& file, int left)
    {
        path = file;
        said = Left(left) != Left::Finished;
        const bool ok = Left(left) == Left::Torn ? LeaveTornSave(path, old, next)
                                                 : LeaveRewrittenAfterTornSave(path, old, next,
                                                                               Left(left) == Left::Finished ? next : theirs);
        now = Bytes(path);
        if (ok && said)
            found = platform::LookForKeptSaveUnreported(path);
        return ok && (!said || found.kind == platform::RecoveryOutcome::Kind::CutShort);
    }

    // Empty when the file is as the save left it and `message` (what the
    // program said) names it and both kept texts, which stay and hold the
    // texts before and of the save (a finished save: nothing said, nothing
    // kept). Else what is wrong.
    QString Fault(const KeptFolders& folders, const QString& message) const
    {
        if (Bytes(path) != now)
            return QStringLiteral("%1 was changed").arg(path);
        if (!said)
            return !message.isEmpty() ? QStringLiteral("said of a finished save: %1").arg(message)
                   : !folders.Kept().isEmpty() ? QStringLiteral("kept after a finished save: %1").arg(folders.Kept().join(u' '))
                                               : QString();
        for (const QString& named : {path, found.newCopy, found.oldCopy})
            if (named.isEmpty() || !message.contains(named))
                return QStringLiteral("the message does not name %1: %2").arg(named, message);
        if (Bytes(found.newCopy) != next || Bytes(found.oldCopy) != old)
            return QStringLiteral("the kept texts %1, %2 do not hold both texts").arg(found.newCopy, found.oldCopy);
        return QString();
    }
};

}  // namespace cut_short
