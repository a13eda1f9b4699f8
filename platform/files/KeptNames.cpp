/*
 * Builds and reads the names under kept/files. A save's stem is NAME~IDENTITY~PATHTAG~TIME-RAND,
 * and it lives in a folder named after its inode. An empty note at paths/PATHTAG/STEM lets a
 * record still be matched by its path after the inode differs. KeptStem makes stems and
 * ParseKeptStem splits them back, also accepting the older NAME~INODE~TIME form. The folder
 * openers retry because another process may remove a folder it found empty at any moment.
 */
#include "platform/files/KeptNames.h"

#include "platform/files/FileName.h"
#include "platform/files/KeptFolder.h"
#include "platform/files/Sha256.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// A tag is 'p' plus this many hex digits of the path's hash, 13 bytes, which ParseKeptStem checks.
constexpr qsizetype TagDigits = 12;

// Inode 255 gives "iff", and with a birth of 16 seconds and 0 nanoseconds, "iff.10.0". A negative
// birth second is written as its 64-bit pattern and read back through the same cast.
QByteArray identityField(const FileIdentity& identity)
{
    QByteArray field = 'i' + QByteArray::number(identity.inode, 16);
    if (identity.birthKnown)
        field += '.' + QByteArray::number(quint64(identity.birthSeconds), 16) + '.'
               + QByteArray::number(identity.birthNanoseconds, 16);
    return field;
}

// The note of a save's path and the folders it leaves empty.
void DropPathOfSave(int filesFd, const QByteArray& stem)
{
    StemParts parts;
    // First-form stems have no path note, and each step gives up quietly where a folder is absent.
    if (filesFd < 0 || !ParseKeptStem(stem, &parts) || parts.pathTag.isEmpty())
        return;
    int error = 0;
    Distrust wrong;
    const int paths = OpenKeptSubfolder(filesFd, PathsFolder, false, &error, &wrong);
    if (paths < 0)
        return;
    const int tag = OpenKeptSubfolder(paths, parts.pathTag, false, &error, &wrong);
    if (tag >= 0) {
        ::unlinkat(tag, stem.constData(), 0);
        ::close(tag);
        // The tag folder goes first, so that the paths folder can then be found empty.
        DropEmptyFolder(paths, parts.pathTag);
    }
    ::close(paths);
    DropEmptyFolder(filesFd, PathsFolder);
}

}  // namespace

QByteArray PathTag(const QByteArray& path) { return 'p' + Sha256::Of(path).toHex().left(TagDigits); }

// The limit passed on is longest minus sizeof PartialSuffix, which also counts its terminating
// NUL.
QByteArray KeptStem(const QByteArray& path, const FileIdentity& identity, const QDateTime& when, long longest)
{
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    // Only the last path component; a path ending in '/' or naming . or .. falls back to "file".
    QByteArray name = path.mid(path.lastIndexOf('/') + 1);
    if (name.isEmpty() || name == "." || name == "..")
        name = "file";
    QByteArray tail = '~' + identityField(identity) + '~' + PathTag(path) + '~'
                    + when.toUTC().toString(QStringLiteral("yyyyMMdd-HHmmss")).toLatin1() + '-';
    // The system's randomness: processes forked from one draw other letters.
    for (int i = 0; i < 4; ++i)
        tail += Letters[QRandomGenerator::system()->bounded(int(sizeof Letters) - 1)];
    // Room for the longest suffix.
    return FitFileName(name, tail, longest - long(sizeof PartialSuffix));
}

bool ParseKeptStem(const QByteArray& stem, StemParts* parts)
{
    *parts = StemParts();
    // NAME~iINODE.BIRTH.NANOSECONDS~pTAG~TIME (no birth where it was not
    // known), or of the first form NAME~INODE~TIME; NAME may hold a '~'.
    const QList<QByteArray> fields = stem.split('~');
    const qsizetype count = fields.size();
    FileIdentity& identity = parts->identity;
    // Fields count from the end because NAME may hold '~': for a~b~iff~pTAG~TIME this is pTAG. A
    // hex inode never begins with 'p', which tells the two forms apart.
    const QByteArray field = fields.value(count - 2);
    if (count < 3 || !field.startsWith('p'))
        return count >= 3 && HexNumber(field, &identity.inode);
    parts->pathTag = field;
    const QList<QByteArray> numbers = fields.value(count - 3).mid(1).split('.');
    quint64 tag = 0;
    quint64 seconds = 0;
    quint64 nanoseconds = 0;
    // Nanoseconds must fit the quint32 they are stored in, and birthKnown is set only when the
    // whole stem parsed.
    const bool ok = count >= 4 && field.size() == TagDigits + 1 && HexNumber(field.mid(1), &tag)
                 && fields[count - 3].startsWith('i') && (numbers.size() == 1 || numbers.size() == 3)
                 && HexNumber(numbers[0], &identity.inode)
                 && (numbers.size() == 1
                     || (HexNumber(numbers[1], &seconds) && HexNumber(numbers[2], &nanoseconds) && nanoseconds <= 0xffffffffU));
    identity.birthKnown = ok && numbers.size() == 3;
    identity.birthSeconds = qint64(seconds);
    identity.birthNanoseconds = quint32(nanoseconds);
    return ok;
}

// Unlike identityField, this has no birth time, so every save of one inode shares this folder.
QByteArray InodeFolderName(quint64 inode) { return 'i' + QByteArray::number(inode, 16); }

int OpenKeptSubfolder(int parentFd, const QByteArray& name, bool make, int* error, Distrust* wrong, bool flush)
{
    // A folder found empty is removed by an open of another file at any
    // moment: one made here may be gone again before it is opened, and is
    // made again.
    for (int attempt = 0; attempt < 64; ++attempt) {
        const int fd = OpenFolderBelow(parentFd, name, O_RDONLY, make, wrong, flush);
        // A folder made here but removed before it was opened shows as Missing; only then, and
        // only when making, is another attempt taken.
        if (fd < 0 && wrong->why == Distrust::Why::Missing && make)
            continue;
        if (fd >= 0 && (wrong->why = WhyNotOwnPrivate(fd, S_IFDIR)) == Distrust::Why::None)
            return fd;
        // Distrust other than a system error becomes EPERM; 64 lost races give ENOENT.
        if (fd >= 0)
            ::close(fd);
        *error = wrong->why == Distrust::Why::Missing ? ENOENT
               : wrong->why == Distrust::Why::System  ? wrong->errorNumber
                                                       : EPERM;
        return -1;
    }
    *error = ENOENT;
    return -1;
}

bool NotePathOfSave(int filesFd, const QByteArray& stem, int* error, bool flush)
{
    StemParts parts;
    // Only stems with a path tag can be noted; others fail with EINVAL.
    if (!ParseKeptStem(stem, &parts) || parts.pathTag.isEmpty())
        return (*error = EINVAL), false;
    // A folder emptied and removed by another process meanwhile is made again.
    for (int attempt = 0; attempt < 8; ++attempt) {
        Distrust wrong;
        const int paths = OpenKeptSubfolder(filesFd, PathsFolder, true, error, &wrong, flush);
        if (paths < 0)
            return false;
        const int tag = OpenKeptSubfolder(paths, parts.pathTag, true, error, &wrong, flush);
        if (tag < 0) {
            ::close(paths);
            // paths itself may have gone meanwhile, so both folders are opened again.
            if (*error == ENOENT)
                continue;
            return false;
        }
        const int note = ::openat(tag, stem.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        *error = errno;
        // A note that already exists, from another attempt or process, counts as made.
        const bool made = note >= 0 || errno == EEXIST;
        if (note >= 0)
            ::close(note);
        const bool flushed = made && (!flush || FlushFolder(tag));
        ::close(tag);
        ::close(paths);
        if (made && flushed)
            return true;
        if (!made && *error == ENOENT)
            continue;
        return false;
    }
    return false;
}

void DropEmptyFolder(int parentFd, const QByteArray& name)
{
    // Not empty (another save's files came meanwhile): it stays.
    ::unlinkat(parentFd, name.constData(), AT_REMOVEDIR);
}

bool InFolder(int folderFd, const QByteArray& name)
{
    struct stat status {};
    // True for any entry of that name, a symbolic link included, since it is not followed.
    return ::fstatat(folderFd, name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0;
}

void RemoveKeptFiles(int filesFd, int folderFd, const QByteArray& folderName, const QByteArray& stem)
{
    // The new and old copies go before the record and its .partial and .done forms; absent names
    // simply fail to unlink.
    for (const char* suffix : {NewSuffix, OldSuffix, RecordSuffix, PartialSuffix, DoneSuffix})
        ::unlinkat(folderFd, (stem + suffix).constData(), 0);
    FlushFolder(folderFd);
    // Without kept/files open, the path note and the emptied folder stay.
    if (filesFd < 0)
        return;
    DropPathOfSave(filesFd, stem);
    DropEmptyFolder(filesFd, folderName);
}

KeptKind KindOfKeptName(QByteArrayView name, const FileIdentity& identity, const QByteArray& tag)
{
    static constexpr std::pair<const char*, KeptKind> Kinds[] = {
        {RecordSuffix, KeptKind::OfFile}, {PartialSuffix, KeptKind::Partial}, {DoneSuffix, KeptKind::Done}};
    // The first suffix that matches and whose stem parses decides; a name that ends with a suffix
    // but does not parse is tried against the rest.
    for (const auto& [suffix, kind] : Kinds) {
        StemParts parts;
        if (!name.endsWith(suffix) || !ParseKeptStem(name.chopped(qsizetype(std::strlen(suffix))).toByteArray(), &parts))
            continue;
        // The identity as the save had it; where either side lacks a birth
        // time, the inode alone.
        if (parts.identity.Matches(identity))
            return kind;
        // On a mismatch, only a record whose tag equals a non-empty `tag` is OfPath; a .partial or
        // .done of another file is Other.
        return kind == KeptKind::OfFile && !tag.isEmpty() && parts.pathTag == tag ? KeptKind::OfPath : KeptKind::Other;
    }
    return KeptKind::Other;
}

}  // namespace platform
