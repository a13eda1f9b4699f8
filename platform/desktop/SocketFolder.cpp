#include "platform/desktop/SocketFolder.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {
namespace {

QByteArray homeFolder()
{
    QByteArray home = qgetenv("HOME");
    if (!home.startsWith('/')) {
        const passwd* user = ::getpwuid(::geteuid());
        home = user != nullptr && user->pw_dir != nullptr ? QByteArray(user->pw_dir) : QByteArray();
    }
    return home;
}

// Homes shared between machines: a socket bound on one is dead on another,
// and would be taken for the stale socket of a crash.
QByteArray hostPart()
{
    char name[256] = {};
    ::gethostname(name, sizeof name - 1);
    return QCryptographicHash::hash(QByteArray(name), QCryptographicHash::Sha256).toHex().left(8);
}

QByteArray parentOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash > 0 ? path.left(slash) : QByteArray("/");
}

// What keeps the folder from being the user's alone; null when it is.
const char* notPrivate(const QByteArray& folder)
{
    struct stat status {};
    if (::lstat(folder.constData(), &status) != 0)
        return errno == ENOENT ? "does not exist" : "cannot be examined";
    if (S_ISLNK(status.st_mode))
        return "is a link";
    if (!S_ISDIR(status.st_mode))
        return "is no folder";
    if (status.st_uid != ::geteuid())
        return "belongs to another user";
    if ((status.st_mode & 0777) != 0700)
        return "is open to other users";
    // Another user who may write the folder above (without the sticky bit
    // that /tmp has) could move this one away and put one of theirs there.
    struct stat above {};
    if (::stat(parentOf(folder).constData(), &above) != 0)
        return "lies in a folder that cannot be examined";
    if ((above.st_uid != 0 && above.st_uid != ::geteuid())
        || ((above.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (above.st_mode & S_ISVTX) == 0))
        return "lies in a folder other users may change";
    return nullptr;
}

struct Candidate {
    enum Making { Given, Made, MadeWithParents };
    QByteArray path;
    Making making = Made;  // the runtime folder is the session's to make
};

QList<Candidate> candidates()
{
    QList<Candidate> list;
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.startsWith('/'))
        list.append({QFile::encodeName(QDir::cleanPath(QFile::decodeName(runtime))), Candidate::Given});
    const QByteArray stem = QFile::encodeName(QDir::tempPath()) + "/talvex-" + QByteArray::number(::geteuid());
    for (int index = 0; index < 4; ++index)
        list.append({index == 0 ? stem : stem + '-' + QByteArray::number(index), Candidate::Made});
    QByteArray cache = qgetenv("XDG_CACHE_HOME");
    if (!cache.startsWith('/')) {
        const QByteArray home = homeFolder();
        cache = home.isEmpty() ? QByteArray() : home + "/.cache";
    }
    if (!cache.isEmpty())
        list.append({QFile::encodeName(QDir::cleanPath(QFile::decodeName(cache))) + "/Talvex/run-" + hostPart(),
                     Candidate::MadeWithParents});
    return list;
}

// Qt keeps a byte of the address to spare beyond the closing zero.
bool fitsSocketName(const QByteArray& folder)
{
    return folder.size() + 1 + SocketLeafMax + 2 <= qsizetype(sizeof(sockaddr_un::sun_path));
}

// Made for the user alone whatever the umask; one that is there already is
// left as it stands, to be judged. Returns why it could not be made, or 0.
int make(const QByteArray& folder, bool withParents)
{
    if (withParents) {
        const QByteArray parent = parentOf(folder);
        struct stat status {};
        if (parent != "/" && ::stat(parent.constData(), &status) != 0)
            make(parent, true);
    }
    if (::mkdir(folder.constData(), 0700) == 0)
        return ::chmod(folder.constData(), 0700) == 0 ? 0 : errno;
    return errno == EEXIST ? 0 : errno;
}

}  // namespace

QString SocketFolder(QString* why)
{
    QStringList problems;
    for (const Candidate& candidate : candidates()) {
        if (!fitsSocketName(candidate.path)) {
            problems.append(QFile::decodeName(candidate.path) + QStringLiteral(" is too long a path for a socket"));
            continue;
        }
        const int error =
            candidate.making == Candidate::Given ? 0 : make(candidate.path, candidate.making == Candidate::MadeWithParents);
        if (error != 0)
            problems.append(QFile::decodeName(candidate.path) + QStringLiteral(" cannot be made (")
                            + QString::fromLocal8Bit(std::strerror(error)) + QLatin1Char(')'));
        else if (const char* problem = notPrivate(candidate.path))
            problems.append(QFile::decodeName(candidate.path) + QLatin1Char(' ') + QLatin1String(problem));
        else
            return QFile::decodeName(candidate.path);
    }
    if (why != nullptr)
        *why = problems.join(QStringLiteral("; "));
    return QString();
}

QStringList ExistingSocketFolders()
{
    QStringList folders;
    for (const Candidate& candidate : candidates())
        if (fitsSocketName(candidate.path) && notPrivate(candidate.path) == nullptr)
            folders.append(QFile::decodeName(candidate.path));
    return folders;
}

}  // namespace platform
