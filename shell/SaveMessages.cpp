#include "shell/SaveMessages.h"

#include "platform/forms/MsgBox.h"

#include <QDir>
#include <QStringList>

namespace {

using platform::RecoveryOutcome;

QString shown(const QDateTime& when) { return when.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")); }

QString copiesSaid(const RecoveryOutcome& outcome)
{
    QStringList said;
    if (!outcome.newCopy.isEmpty())
        said << QStringLiteral("the text being saved is kept in %1").arg(outcome.newCopy);
    else if (outcome.newKept)
        said << QStringLiteral("the copy of the text being saved is gone");
    else
        said << QStringLiteral("the text being saved was not kept");
    if (!outcome.oldCopy.isEmpty())
        said << (outcome.oldIsDamagedJournal
                     ? QStringLiteral("the damaged journal of that save is kept in %1").arg(outcome.oldCopy)
                     : QStringLiteral("the text before that save is kept in %1").arg(outcome.oldCopy));
    else
        said << QStringLiteral("the copy of the text before that save is gone");
    return said.join(QStringLiteral("; "));
}

// The file and the name it was saved under, where that is another.
QString fileSaid(const QString& opened, const QString& saved)
{
    const QString absolute = QDir::cleanPath(QDir::current().absoluteFilePath(opened));
    return saved.isEmpty() || absolute == saved ? opened : QStringLiteral("%1 (saved as %2)").arg(opened, saved);
}

}  // namespace

QString RecoveryMessage(const RecoveryOutcome& outcome)
{
    switch (outcome.kind) {
    case RecoveryOutcome::Kind::Nothing:
        return QString();
    case RecoveryOutcome::Kind::Refused:
        return QStringLiteral("Kept texts of saves cut short were not looked for when %1 was opened: %2.")
            .arg(outcome.path, outcome.refusal);
    case RecoveryOutcome::Kind::Orphaned:
        return QStringLiteral("A save of a file once at %1, on %2, was cut short, and that file is gone or another "
                              "file is there now; %3 is not that file and was left as it is. Of that save, %4.")
            .arg(outcome.savedAs, shown(outcome.when), outcome.path, copiesSaid(outcome));
    case RecoveryOutcome::Kind::CutShort:
        break;
    }
    if (outcome.recordDamaged)
        return QStringLiteral("The record %1 of a save of %2 could not be read: it is damaged. %3 was left as it is, "
                              "and may be part old, part new. Of that save, %4.")
            .arg(outcome.record, outcome.path, outcome.path, copiesSaid(outcome));
    return QStringLiteral("A save of %1 on %2%3 was cut short, or the file was changed since. The file was left as "
                          "it is, and may be part old, part new: %4.")
        .arg(fileSaid(outcome.path, outcome.savedAs), shown(outcome.when),
             outcome.byEarlierVersion ? QStringLiteral(" (by an earlier version)") : QString(), copiesSaid(outcome));
}

void ShowRecoveryMessage(const RecoveryOutcome& outcome, const QString& title)
{
    platform::MsgBox(RecoveryMessage(outcome), platform::vbExclamation, title);
}
