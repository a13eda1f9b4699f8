/*
 * Turns a failed write or read, a distrusted path or a trouble with kept texts into words. Each
 * kind uses the program's function once SetFileWords has set it, and the system's strerror text
 * otherwise.
 */
#include "platform/files/FileTrouble.h"

#include "platform/files/AtomicWrite.h"
#include "platform/files/ReadWholeFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>

namespace platform {

namespace {

FileWords programWords;

// An error number of 0 is read as EIO, so a failure never gets the text for no error.
QString systemWords(int error) { return QString::fromLocal8Bit(std::strerror(error != 0 ? error : EIO)); }

}  // namespace

void SetFileWords(FileWords words) { programWords = std::move(words); }

QString WordsOf(const WriteOutcome& outcome)
{
    return outcome.ok ? QString() : programWords.write ? programWords.write(outcome) : systemWords(outcome.errorNumber);
}

QString WordsOf(const ReadOutcome& outcome)
{
    return outcome.ok ? QString() : programWords.read ? programWords.read(outcome) : systemWords(outcome.errorNumber);
}

QString WordsOf(const Distrust& distrust)
{
    if (!distrust)
        return {};
    if (programWords.distrust)
        return programWords.distrust(distrust);
    // Without a system error, EPERM's words are used, prefixed with the path when one is set.
    const QString said = systemWords(distrust.why == Distrust::Why::System ? distrust.errorNumber : EPERM);
    return distrust.where.isEmpty() ? said : QFile::decodeName(distrust.where) + QStringLiteral(": ") + said;
}

QString WordsOf(const KeptTrouble& trouble)
{
    if (!trouble)
        return {};
    if (programWords.kept)
        return programWords.kept(trouble);
    return trouble.what == KeptTrouble::What::Distrust ? WordsOf(trouble.distrust) : systemWords(trouble.errorNumber);
}

}  // namespace platform
