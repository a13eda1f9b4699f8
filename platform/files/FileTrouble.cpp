#include "platform/files/FileTrouble.h"

#include "platform/files/AtomicWrite.h"
#include "platform/files/ReadWholeFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>

namespace platform {

namespace {

FileWords& words()
{
    static FileWords set;
    return set;
}

QString systemWords(int error) { return QString::fromLocal8Bit(std::strerror(error != 0 ? error : EIO)); }

}  // namespace

void SetFileWords(FileWords set) { words() = std::move(set); }

QString WordsOf(const WriteOutcome& outcome)
{
    if (outcome.ok)
        return {};
    return words().write ? words().write(outcome) : systemWords(outcome.errorNumber);
}

QString WordsOf(const ReadOutcome& outcome)
{
    if (outcome.ok)
        return {};
    return words().read ? words().read(outcome) : systemWords(outcome.errorNumber);
}

QString WordsOf(const Distrust& distrust)
{
    if (!distrust)
        return {};
    if (words().distrust)
        return words().distrust(distrust);
    const QString said = systemWords(distrust.why == Distrust::Why::System ? distrust.errorNumber : EPERM);
    return distrust.where.isEmpty() ? said : QFile::decodeName(distrust.where) + QStringLiteral(": ") + said;
}

QString WordsOf(const KeptTrouble& trouble)
{
    if (!trouble)
        return {};
    if (words().kept)
        return words().kept(trouble);
    if (trouble.what == KeptTrouble::What::Distrust)
        return WordsOf(trouble.distrust);
    const QString said = systemWords(trouble.errorNumber);
    return trouble.path.isEmpty() ? said : trouble.path + QStringLiteral(": ") + said;
}

}  // namespace platform
