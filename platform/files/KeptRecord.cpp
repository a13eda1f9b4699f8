#include "platform/files/KeptRecord.h"
#include "platform/files/Sha256.h"

#include <QList>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <algorithm>
#include <cstring>
#include <limits>

namespace platform {

namespace {

constexpr char FirstLine[] = "Talvex kept save 1";

const char* originName(KeptRecord::Origin origin)
{
    switch (origin) {
    case KeptRecord::Origin::Save:
        return "save";
    case KeptRecord::Origin::Append:
        return "append";
    case KeptRecord::Origin::Journal:
        return "journal";
    case KeptRecord::Origin::DamagedJournal:
        return "damaged-journal";
    }
    return "save";
}

std::optional<KeptRecord::Origin> originOf(QByteArrayView name)
{
    for (const auto origin : {KeptRecord::Origin::Save, KeptRecord::Origin::Append, KeptRecord::Origin::Journal,
                              KeptRecord::Origin::DamagedJournal})
        if (name == originName(origin))
            return origin;
    return std::nullopt;
}

QByteArray sumOf(QByteArrayView bytes) { return Sha256::Of(bytes); }

// A number of digits alone, within its type.
template <typename Number>
bool number(QByteArrayView text, Number* value)
{
    if (text.isEmpty() || text.size() > 20)
        return false;
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    bool ok = false;
    const qulonglong read = text.toULongLong(&ok);
    if (!ok || read > qulonglong(std::numeric_limits<Number>::max()))
        return false;
    *value = Number(read);
    return true;
}

// A SHA-256 sum as 64 hexadecimal digits.
bool sum(QByteArrayView text, QByteArray* value)
{
    if (text.size() != 64)
        return false;
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    *value = QByteArray::fromHex(text.toByteArray());
    return value->size() == 32;
}

bool hexNumber(QByteArrayView text, quint64* value)
{
    if (text.isEmpty() || text.size() > 16)
        return false;
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    bool ok = false;
    *value = text.toULongLong(&ok, 16);
    return ok;
}

bool flag(QByteArrayView text, bool* value)
{
    if (text != "0" && text != "1")
        return false;
    *value = text == "1";
    return true;
}

// A text's length and sum: "LENGTH SUM".
bool lengthAndSum(QByteArrayView text, qint64* length, QByteArray* value)
{
    const qsizetype space = text.indexOf(' ');
    return space > 0 && number(text.first(space), length) && sum(text.sliced(space + 1), value);
}

}  // namespace

bool FileIdentity::Matches(const FileIdentity& other) const
{
    return inode == other.inode && (!fileSystemKnown || !other.fileSystemKnown || fileSystem == other.fileSystem)
        && (!birthKnown || !other.birthKnown
            || (birthSeconds == other.birthSeconds && birthNanoseconds == other.birthNanoseconds));
}

bool IdentityOf(int fd, FileIdentity* identity)
{
    struct statx info {};
    struct statfs system {};
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_INO | STATX_BTIME, &info) != 0 || ::fstatfs(fd, &system) != 0)
        return false;
    *identity = FileIdentity();
    identity->inode = info.stx_ino;
    identity->birthKnown = (info.stx_mask & STATX_BTIME) != 0;
    if (identity->birthKnown) {
        identity->birthSeconds = info.stx_btime.tv_sec;
        identity->birthNanoseconds = info.stx_btime.tv_nsec;
    }
    identity->fileSystemKnown = true;
    quint32 words[2] {};
    static_assert(sizeof system.f_fsid == sizeof words);
    std::memcpy(words, &system.f_fsid, sizeof words);
    identity->fileSystem = (quint64(words[0]) << 32) | words[1];
    return true;
}

QByteArray KeptRecord::Format() const
{
    QByteArray text = QByteArray(FirstLine) + '\n';
    text += QByteArray("origin ") + originName(origin) + '\n';
    text += "path " + path.toHex() + '\n';
    text += "inode " + QByteArray::number(identity.inode) + '\n';
    text += "birth "
          + (identity.birthKnown
                 ? QByteArray::number(identity.birthSeconds) + ' ' + QByteArray::number(identity.birthNanoseconds)
                 : QByteArray("-"))
          + '\n';
    text += "filesystem " + (identity.fileSystemKnown ? QByteArray::number(identity.fileSystem, 16) : QByteArray("-"))
          + '\n';
    text += "time " + QByteArray::number(time.toMSecsSinceEpoch()) + '\n';
    text += "old " + QByteArray::number(oldLength) + ' ' + oldSum.toHex() + '\n';
    text += "new " + (newKnown ? QByteArray::number(newLength) + ' ' + newSum.toHex() : QByteArray("-")) + '\n';
    text += QByteArray("said ") + (said ? '1' : '0') + '\n';
    text += QByteArray("left ") + (left ? '1' : '0') + '\n';
    text += "check " + sumOf(text).toHex() + '\n';
    return text;
}

std::optional<KeptRecord> KeptRecord::Parse(QByteArrayView bytes)
{
    if (bytes.size() > MaxRecordSize || !bytes.endsWith('\n'))
        return std::nullopt;
    const qsizetype checkAt = bytes.lastIndexOf("\ncheck ");
    if (checkAt < 0)
        return std::nullopt;
    const QByteArrayView body = bytes.first(checkAt + 1);
    QByteArray check;
    if (!sum(bytes.sliced(checkAt + 7).chopped(1), &check) || check != sumOf(body))
        return std::nullopt;
    // Whole as written; still checked line by line, as any input is.
    const QList<QByteArray> lines = body.toByteArray().split('\n');
    static constexpr const char* Keys[] = {"origin", "path", "inode", "birth", "filesystem",
                                           "time",   "old",  "new",   "said",  "left"};
    constexpr qsizetype KeyCount = qsizetype(sizeof Keys / sizeof *Keys);
    if (lines.size() != KeyCount + 2 || lines[0] != FirstLine || !lines.last().isEmpty())
        return std::nullopt;
    KeptRecord record;
    for (qsizetype i = 0; i < KeyCount; ++i) {
        const QByteArray& line = lines[i + 1];
        const QByteArray key = QByteArray(Keys[i]) + ' ';
        if (!line.startsWith(key))
            return std::nullopt;
        const QByteArrayView value = QByteArrayView(line).sliced(key.size());
        bool ok = false;
        switch (i) {
        case 0:
            if (const auto origin = originOf(value)) {
                record.origin = *origin;
                ok = true;
            }
            break;
        case 1:
            ok = value.size() % 2 == 0 && !value.isEmpty()
              && std::all_of(value.begin(), value.end(),
                             [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
            record.path = QByteArray::fromHex(value.toByteArray());
            ok = ok && !record.path.contains('\0') && record.path.startsWith('/');
            break;
        case 2:
            ok = number(value, &record.identity.inode);
            break;
        case 3:
            if (value == "-") {
                ok = true;
            } else if (const qsizetype space = value.indexOf(' '); space > 0) {
                ok = number(value.first(space), &record.identity.birthSeconds)
                  && number(value.sliced(space + 1), &record.identity.birthNanoseconds)
                  && record.identity.birthNanoseconds < 1000000000;
                record.identity.birthKnown = ok;
            }
            break;
        case 4:
            ok = value == "-" || (record.identity.fileSystemKnown = hexNumber(value, &record.identity.fileSystem));
            break;
        case 5: {
            qint64 milliseconds = 0;
            ok = number(value, &milliseconds);
            record.time = QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC);
            break;
        }
        case 6:
            ok = lengthAndSum(value, &record.oldLength, &record.oldSum);
            break;
        case 7:
            record.newKnown = value != "-";
            ok = !record.newKnown || lengthAndSum(value, &record.newLength, &record.newSum);
            break;
        case 8:
            ok = flag(value, &record.said);
            break;
        case 9:
            ok = flag(value, &record.left);
            break;
        }
        if (!ok)
            return std::nullopt;
    }
    return record;
}

}  // namespace platform
