#include "platform/desktop/SocketFolder.h"

#include "platform/files/HomeFolder.h"
#include "platform/files/TrustedFolder.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {
namespace {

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

// Another user who may write the folder (without the sticky bit that /tmp
// has) could move a folder in it away and put one of theirs there.
const char* othersMayChange(const QByteArray& folder)
{
    struct stat status {};
    if (::stat(folder.constData(), &status) != 0)
        return "lies in a folder that cannot be examined";
    if ((status.st_uid != 0 && status.st_uid != ::geteuid())
        || ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (status.st_mode & S_ISVTX) == 0))
        return "lies in a folder other users may change";
    return nullptr;
}

const char* notPrivate(const struct stat& status)
{
    if (status.st_uid != ::geteuid())
        return "belongs to another user";
    if ((status.st_mode & 0777) != 0700)
        return "is open to other users";
    return nullptr;
}

// The folder opened when it is the user's alone and every folder on its way
// is to be trusted (from the `privateFrom`th part down closed to others'
// writing; -1: the folder alone); -1 and why otherwise. Missing folders on
// the way are made when `make`.
int openPrivate(const QByteArray& folder, qsizetype privateFrom, bool make, QString* why)
{
    // The folder itself first, where it is there: what is wrong with it is
    // said of it.
    struct stat named {};
    if (::lstat(folder.constData(), &named) == 0) {
        const char* problem = S_ISLNK(named.st_mode) ? "is a link" : !S_ISDIR(named.st_mode) ? "is no folder" : notPrivate(named);
        if (problem != nullptr) {
            *why = QLatin1String(problem);
            return -1;
        }
    }
    const OpenedFolder opened = OpenTrustedFolder(folder, privateFrom < 0 ? FolderDepth(folder) : privateFrom, make);
    if (opened.fd < 0) {
        // Said of the folder itself where it is the one refused, else with
        // the folder on its way that is.
        const Distrust& refused = opened.distrust;
        const bool self = refused.where == folder;
        if (opened.distrust.why == Distrust::Why::Missing)
            *why = QStringLiteral("does not exist");
        else if (self && refused.why == Distrust::Why::OthersOwn)
            *why = QStringLiteral("belongs to another user");
        else if (self && refused.why == Distrust::Why::OthersMayWrite)
            *why = QStringLiteral("may be written by other users");
        else if (self && refused.why == Distrust::Why::System)
            *why = QString::fromLocal8Bit(std::strerror(refused.errorNumber));
        else
            *why = QStringLiteral("lies past a folder not to be trusted: ") + WordsOf(refused);
        return -1;
    }
    struct stat status {};
    const char* problem = ::fstat(opened.fd, &status) != 0 ? "cannot be examined" : notPrivate(status);
    if (problem != nullptr) {
        ::close(opened.fd);
        *why = QLatin1String(problem);
        return -1;
    }
    return opened.fd;
}

QByteArray temporaryStem()
{
    return QFile::encodeName(QDir::tempPath()) + "/talvex-" + QByteArray::number(::geteuid());
}

struct Candidate {
    enum Making { Given, Made, MadeWithParents };
    QByteArray path;
    Making making = Made;  // the runtime folder is the session's to make
    qsizetype privateFrom = -1;  // the depth from which down the way is closed to others; -1: the folder alone
};

// The folders of fixed names; the random ones come after them.
QList<Candidate> fixedCandidates()
{
    QList<Candidate> list;
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.startsWith('/'))
        list.append({QFile::encodeName(QDir::cleanPath(QFile::decodeName(runtime))), Candidate::Given});
    const QByteArray stem = temporaryStem();
    for (int index = 0; index < 4; ++index)
        list.append({index == 0 ? stem : stem + '-' + QByteArray::number(index), Candidate::Made});
    // The cache folder's way is checked as the kept folder's: from the home
    // (or $XDG_CACHE_HOME) down closed to others, since another user who may
    // rename a folder there could move the running instance's folder away
    // and let the next start think none runs.
    QByteArray cache = qgetenv("XDG_CACHE_HOME");
    QByteArray privateFrom = cache;
    if (!cache.startsWith('/')) {
        const QByteArray home = HomeFolder();
        cache = home.isEmpty() ? QByteArray() : home + "/.cache";
        privateFrom = home;
    }
    const auto clean = [](const QByteArray& path) { return QFile::encodeName(QDir::cleanPath(QFile::decodeName(path))); };
    if (!cache.isEmpty())
        list.append({clean(cache) + "/Talvex/run-" + hostPart(), Candidate::MadeWithParents,
                     FolderDepth(clean(privateFrom))});
    return list;
}

constexpr int RandomPartLength = 6;

// The random folders there are, in name order.
QList<QByteArray> randomFolders()
{
    const QByteArray stem = temporaryStem();
    const QString prefix = QFile::decodeName(stem.mid(stem.lastIndexOf('/') + 1)) + QLatin1Char('-');
    QList<QByteArray> folders;
    const QStringList names = QDir(QFile::decodeName(parentOf(stem)))
                                  .entryList({prefix + QStringLiteral("??????")},
                                             QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                             QDir::Name);
    for (const QString& name : names) {
        const QString part = name.mid(prefix.size());
        if (std::all_of(part.begin(), part.end(), [](QChar c) { return c.isLetterOrNumber() && c.unicode() < 128; }))
            folders.append(parentOf(stem) + '/' + QFile::encodeName(name));
    }
    return folders;
}

// Made for the user alone whatever the umask; one that is there already is
// left as it stands, to be judged. Returns why it could not be made, or 0.
int make(const QByteArray& folder)
{
    if (::mkdir(folder.constData(), 0700) == 0)
        return ::chmod(folder.constData(), 0700) == 0 ? 0 : errno;
    return errno == EEXIST ? 0 : errno;
}

QString describe(const QByteArray& folder, const QString& problem)
{
    return QFile::decodeName(folder) + QLatin1Char(' ') + problem;
}

}  // namespace

OpenSocketFolder::OpenSocketFolder(const QString& path, QString* why, qsizetype privateFrom, bool make)
{
    QString problem;
    const int descriptor = openPrivate(QFile::encodeName(path), privateFrom, make, &problem);
    if (descriptor < 0) {
        if (why != nullptr)
            *why = describe(QFile::encodeName(path), problem);
        return;
    }
    descriptor_ = descriptor;
    path_ = path;
}

OpenSocketFolder::~OpenSocketFolder()
{
    close();
}

OpenSocketFolder::OpenSocketFolder(OpenSocketFolder&& other) noexcept
    : path_(std::move(other.path_)), descriptor_(std::exchange(other.descriptor_, -1))
{
}

OpenSocketFolder& OpenSocketFolder::operator=(OpenSocketFolder&& other) noexcept
{
    if (this != &other) {
        close();
        path_ = std::move(other.path_);
        descriptor_ = std::exchange(other.descriptor_, -1);
    }
    return *this;
}

void OpenSocketFolder::close()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
    descriptor_ = -1;
}

// The longest name through a descriptor, with Qt's spare byte and the closing zero.
static_assert(sizeof "/proc/self/fd/2147483647/" - 1 + SocketLeafMax + 2 <= sizeof(sockaddr_un::sun_path));

QString OpenSocketFolder::socketName(const QString& leaf) const
{
    const QString direct = path_ + QLatin1Char('/') + leaf;
    // Qt keeps a byte of the address to spare beyond the closing zero.
    if (!isOpen() || QFile::encodeName(direct).size() + 2 <= qsizetype(sizeof(sockaddr_un::sun_path)))
        return direct;
    return QStringLiteral("/proc/self/fd/%1/").arg(descriptor_) + leaf;
}

bool OpenSocketFolder::remove(const QString& leaf) const
{
    if (!isOpen())
        return false;
    const QByteArray name = QFile::encodeName(leaf);
    return ::unlinkat(descriptor_, name.constData(), 0) == 0 || errno == ENOENT;
}

OpenSocketFolder PrivateSocketFolder(QString* why)
{
    QStringList problems;
    for (const Candidate& candidate : fixedCandidates()) {
        // Nothing is made where it could not count.
        struct stat status {};
        if (candidate.making == Candidate::Made && ::lstat(candidate.path.constData(), &status) != 0) {
            if (const char* problem = othersMayChange(parentOf(candidate.path))) {
                problems.append(describe(candidate.path, QLatin1String(problem)));
                continue;
            }
        }
        // The cache folder's are made on the way, where it is to be trusted.
        const int error = candidate.making == Candidate::Made ? make(candidate.path) : 0;
        if (error != 0) {
            problems.append(describe(candidate.path, QStringLiteral("cannot be made (%1)")
                                                         .arg(QString::fromLocal8Bit(std::strerror(error)))));
            continue;
        }
        QString problem;
        OpenSocketFolder folder(QFile::decodeName(candidate.path), &problem, candidate.privateFrom,
                                candidate.making == Candidate::MadeWithParents);
        if (folder.isOpen())
            return folder;
        problems.append(problem);
    }
    // Every name another user can foresee is taken: one of a random name.
    const QByteArray stem = temporaryStem();
    if (const char* problem = othersMayChange(parentOf(stem))) {
        problems.append(describe(stem + "-" + QByteArray(RandomPartLength, 'X'), QLatin1String(problem)));
    } else {
        for (const QByteArray& existing : randomFolders()) {
            OpenSocketFolder folder(QFile::decodeName(existing));
            if (folder.isOpen())
                return folder;
        }
        QByteArray made = stem + "-" + QByteArray(RandomPartLength, 'X');
        if (::mkdtemp(made.data()) != nullptr) {
            ::chmod(made.constData(), 0700);
            QString problem;
            OpenSocketFolder folder(QFile::decodeName(made), &problem);
            if (folder.isOpen())
                return folder;
            problems.append(problem);
        } else {
            problems.append(describe(made, QStringLiteral("cannot be made (%1)")
                                               .arg(QString::fromLocal8Bit(std::strerror(errno)))));
        }
    }
    if (why != nullptr)
        *why = problems.join(QStringLiteral("; "));
    return {};
}

QString SocketFolder(QString* why)
{
    return PrivateSocketFolder(why).path();
}

std::vector<OpenSocketFolder> OpenExistingSocketFolders()
{
    std::vector<OpenSocketFolder> folders;
    QList<Candidate> candidates = fixedCandidates();
    if (othersMayChange(parentOf(temporaryStem())) == nullptr)
        for (const QByteArray& path : randomFolders())
            candidates.append({path, Candidate::Made});
    for (const Candidate& candidate : candidates) {
        OpenSocketFolder folder(QFile::decodeName(candidate.path), nullptr, candidate.privateFrom);
        if (folder.isOpen())
            folders.push_back(std::move(folder));
    }
    return folders;
}

QStringList ExistingSocketFolders()
{
    QStringList paths;
    for (const OpenSocketFolder& folder : OpenExistingSocketFolders())
        paths.append(folder.path());
    return paths;
}

}  // namespace platform
