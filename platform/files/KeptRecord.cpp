/*
 * Writes and reads the text of a kept-save record and works out which file a record belongs to.
 * Format writes a header line, then fixed "key value" lines, then a "check" line with the SHA-256
 * of everything before it. Parse checks that sum first, then matches the lines in order against
 * the key list of the record's form and hands each value to readValue, which fills a KeptRecord.
 * IdentityOf gathers a file's identity from statx, fstatfs, an FS_IOC_GETFSUUID ioctl and fstat,
 * and MatchOf compares two identities. EscapePath and UnescapePath are inverses, so each path has
 * one spelling.
 */
#include "platform/files/KeptRecord.h"
#include "platform/files/Sha256.h"

#include <QList>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>
#include <span>

namespace platform {

namespace {

// The header line tells the two forms apart; the first form has no uuid or device keys and writes
// the path as plain hex.
constexpr char FirstForm[] = "Talvex kept save 1";  // the path in hexadecimal digits
constexpr char FirstLine[] = "Talvex kept save 2";

// The file system's UUID (Linux 6.8 on; the headers may be older).
struct FileSystemUuid {
    quint8 length;
    quint8 uuid[16];
};
#ifndef FS_IOC_GETFSUUID
#define FS_IOC_GETFSUUID _IOR(0x15, 0, FileSystemUuid)
#endif

// By KeptRecord::Origin.
constexpr const char* OriginNames[] = {"save", "append", "journal", "damaged-journal"};

// Indexes OriginNames by the enumerator's value, so the array must list names in Origin's order
// (Save, Append, Journal, DamagedJournal).
const char* originName(KeptRecord::Origin origin) { return OriginNames[std::size_t(origin)]; }

std::optional<KeptRecord::Origin> originOf(QByteArrayView name)
{
    const auto found = std::find_if(std::begin(OriginNames), std::end(OriginNames), [&](const char* known) { return name == known; });
    // The index found becomes the enumerator: "journal" at index 2 gives Origin::Journal.
    return found == std::end(OriginNames) ? std::nullopt : std::optional(KeptRecord::Origin(found - std::begin(OriginNames)));
}

QByteArray sumOf(QByteArrayView bytes) { return Sha256::Of(bytes); }

// A number of digits alone, within its type.
template <typename Number>
bool number(QByteArrayView text, Number* value)
{
    // Twenty digits is the most a 64-bit unsigned value takes, and the digit-only loop lets no
    // sign, space or '+' reach toULongLong.
    if (text.isEmpty() || text.size() > 20)
        return false;
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    bool ok = false;
    const qulonglong read = text.toULongLong(&ok);
    // The per-type range check rejects, for example, "4294967296" read into a quint32.
    if (!ok || read > qulonglong(std::numeric_limits<Number>::max()))
        return false;
    *value = Number(read);
    return true;
}

// Lower-case hexadecimal digits alone, `size` of them (any number when 0).
bool hexDigits(QByteArrayView text, qsizetype size = 0)
{
    return !text.isEmpty() && (size == 0 || text.size() == size)
        && std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Bytes as `size` hexadecimal digits (any even number when 0).
bool hexBytes(QByteArrayView text, qsizetype size, QByteArray* value)
{
    // An odd count is rejected so fromHex never sees half a byte; 64 digits give a 32-byte sum.
    if (!hexDigits(text, size) || text.size() % 2 != 0)
        return false;
    *value = QByteArray::fromHex(text.toByteArray());
    return true;
}

bool sum(QByteArrayView text, QByteArray* value) { return hexBytes(text, 64, value); }

}  // namespace

bool HexNumber(QByteArrayView text, quint64* value)
{
    // At most 16 digits always fits a quint64; on failure *value is set to 0.
    bool ok = text.size() <= 16 && hexDigits(text);
    *value = ok ? text.toULongLong(&ok, 16) : 0;
    return ok;
}

namespace {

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
    // A space at index 0 would mean an empty length, so it is refused; for example "12 " followed
    // by 64 hex digits gives length 12.
    return space > 0 && number(text.first(space), length) && sum(text.sliced(space + 1), value);
}

}  // namespace

FileIdentity::Match FileIdentity::MatchOf(const FileIdentity& other) const
{
    // Checks run in order: a different inode rules a match out. Then two known birth times that
    // differ rule it out. Then UUIDs on both sides decide alone. Then a differing f_fsid or device
    // gives Likely only when both birth times are known. Anything else is Sure, even if only the
    // inode is known.
    if (inode != other.inode)
        return Match::None;
    const bool bothBorn = birthKnown && other.birthKnown;
    if (bothBorn && (birthSeconds != other.birthSeconds || birthNanoseconds != other.birthNanoseconds))
        return Match::None;
    if (!uuid.isEmpty() && !other.uuid.isEmpty())
        return uuid == other.uuid ? Match::Sure : Match::None;
    if (fileSystemKnown && other.fileSystemKnown && fileSystem != other.fileSystem)
        return bothBorn ? Match::Likely : Match::None;
    if (deviceKnown && other.deviceKnown && device != other.device)
        return bothBorn ? Match::Likely : Match::None;
    return Match::Sure;
}

bool IdentityOf(int fd, FileIdentity* identity)
{
    struct statx info {};
    struct statfs system {};
    // If statx or fstatfs fails, *identity is left untouched; later failures of the ioctl or fstat
    // only leave those fields unknown.
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_INO | STATX_BTIME, &info) != 0 || ::fstatfs(fd, &system) != 0)
        return false;
    *identity = FileIdentity();
    identity->inode = info.stx_ino;
    // The kernel clears STATX_BTIME in the mask when the file system gives no birth time.
    identity->birthKnown = (info.stx_mask & STATX_BTIME) != 0;
    if (identity->birthKnown) {
        identity->birthSeconds = info.stx_btime.tv_sec;
        identity->birthNanoseconds = info.stx_btime.tv_nsec;
    }
    identity->fileSystemKnown = true;
    quint32 words[2] {};
    static_assert(sizeof system.f_fsid == sizeof words);
    std::memcpy(words, &system.f_fsid, sizeof words);
    // The two 32-bit words of f_fsid are packed into one number, the first word in the high half.
    identity->fileSystem = (quint64(words[0]) << 32) | words[1];
    FileSystemUuid uuid {};
    // The UUID is taken only when the kernel reports all 16 bytes and they are not all zero;
    // otherwise it stays empty, meaning not known.
    if (::ioctl(fd, FS_IOC_GETFSUUID, &uuid) == 0 && uuid.length == sizeof uuid.uuid
        && std::any_of(std::begin(uuid.uuid), std::end(uuid.uuid), [](quint8 b) { return b != 0; }))
        identity->uuid = QByteArray(reinterpret_cast<const char*>(uuid.uuid), sizeof uuid.uuid);
    struct stat status {};
    if (::fstat(fd, &status) == 0) {
        identity->deviceKnown = true;
        identity->device = status.st_dev;
    }
    return true;
}

QByteArray EscapePath(const QByteArray& path)
{
    static constexpr char Digits[] = "0123456789abcdef";
    QByteArray text;
    text.reserve(path.size() + 8);
    // Writes the byte as "\x" with two lower-case digits: byte 0x1b becomes "\x1b".
    const auto escape = [&](unsigned char c) { text += "\\x" + QByteArray(1, Digits[c >> 4]) + Digits[c & 15]; };
    for (qsizetype i = 0; i < path.size();) {
        const auto c = static_cast<unsigned char>(path[i]);
        if (c == '\\') {
            text += "\\\\";
        } else if (c == '\n') {
            text += "\\n";
        } else if (c < 0x20 || c == 0x7f) {
            escape(c);
        } else if (c < 0x80) {
            text += char(c);
        } else {
            // A whole UTF-8 character as it is (no overlong form, no surrogate, none past U+10FFFF).
            const qsizetype length = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc0 ? 2 : 1;
            const QByteArrayView character = QByteArrayView(path).sliced(i, std::min(length, path.size() - i));
            if (length == 1 || character.size() < length || !character.isValidUtf8()) {
                escape(c);
            } else {
                text += character;
                // Skips the rest of the character; the ++i below steps past its last byte.
                i += length - 1;
            }
        }
        ++i;
    }
    return text;
}

std::optional<QByteArray> UnescapePath(QByteArrayView text)
{
    const auto hex = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; };
    QByteArray path;
    path.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\\') {
            path += c;
            continue;
        }
        if (i + 1 >= text.size())
            return std::nullopt;
        const char next = text[++i];
        if (next == '\\') {
            path += '\\';
        } else if (next == 'n') {
            path += '\n';
        } else if (next == 'x' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
            path += char(hex(text[i + 1]) * 16 + hex(text[i + 2]));
            i += 2;
        } else {
            return std::nullopt;
        }
    }
    // Only what Escape gives: read back, the same text again.
    if (EscapePath(path) != text)
        return std::nullopt;
    return path;
}

QByteArray KeptRecord::Format() const
{
    // A device number is written only for journal origins that know one; otherwise "-". This
    // matches readValue, which accepts a number only when the origin is a journal.
    const bool journalDevice = (origin == Origin::Journal || origin == Origin::DamagedJournal) && identity.deviceKnown;
    QByteArray text = QByteArray(FirstLine) + '\n';
    text += QByteArray("origin ") + originName(origin) + '\n';
    text += "path " + EscapePath(path) + '\n';
    text += "inode " + QByteArray::number(identity.inode) + '\n';
    text += "birth "
          + (identity.birthKnown
                 ? QByteArray::number(identity.birthSeconds) + ' ' + QByteArray::number(identity.birthNanoseconds)
                 : QByteArray("-"))
          + '\n';
    text += "filesystem " + (identity.fileSystemKnown ? QByteArray::number(identity.fileSystem, 16) : QByteArray("-"))
          + '\n';
    text += "uuid " + (identity.uuid.isEmpty() ? QByteArray("-") : identity.uuid.toHex()) + '\n';
    text += "device " + (journalDevice ? QByteArray::number(identity.device) : QByteArray("-")) + '\n';
    text += "time " + QByteArray::number(time.toMSecsSinceEpoch()) + '\n';
    text += "old " + QByteArray::number(oldLength) + ' ' + oldSum.toHex() + '\n';
    text += "new " + (newKnown ? QByteArray::number(newLength) + ' ' + newSum.toHex() : QByteArray("-")) + '\n';
    text += QByteArray("said ") + (said ? '1' : '0') + '\n';
    text += QByteArray("left ") + (left ? '1' : '0') + '\n';
    // The sum covers every byte before "check ", header and final newline included; Parse
    // recomputes it over exactly that span.
    text += "check " + sumOf(text).toHex() + '\n';
    return text;
}

namespace {

// One line's value; false when it is not one the record's form may hold.
bool readValue(QByteArrayView name, QByteArrayView value, bool firstForm, KeptRecord* record)
{
    FileIdentity& identity = record->identity;
    if (name == "origin") {
        const auto origin = originOf(value);
        // Origin is read first in both key lists, so the device line that comes later can already
        // test it.
        record->origin = origin.value_or(KeptRecord::Origin::Save);
        return origin.has_value();
    }
    if (name == "path") {
        bool ok = false;
        if (firstForm)
            ok = hexBytes(value, 0, &record->path);
        else if (const std::optional<QByteArray> path = UnescapePath(value))
            ok = (record->path = *path, true);
        // The path must be absolute and hold no NUL, whichever form it was written in.
        return ok && !record->path.contains('\0') && record->path.startsWith('/');
    }
    if (name == "inode")
        return number(value, &identity.inode);
    if (name == "birth") {
        const qsizetype space = value.indexOf(' ');
        // birthKnown is true only when both numbers parse and the nanoseconds are below one
        // billion; "-" leaves it false.
        identity.birthKnown = space > 0 && number(value.first(space), &identity.birthSeconds)
                           && number(value.sliced(space + 1), &identity.birthNanoseconds)
                           && identity.birthNanoseconds < 1000000000;
        return value == "-" || identity.birthKnown;
    }
    if (name == "filesystem")
        return value == "-" || (identity.fileSystemKnown = HexNumber(value, &identity.fileSystem));
    if (name == "uuid")
        return value == "-" || hexBytes(value, 32, &identity.uuid);
    if (name == "device") {
        const bool journal = record->origin == KeptRecord::Origin::Journal || record->origin == KeptRecord::Origin::DamagedJournal;
        // A device number on a record whose origin is not a journal makes the line, and so the
        // record, invalid.
        return value == "-" || (journal && (identity.deviceKnown = number(value, &identity.device)));
    }
    if (name == "time") {
        qint64 milliseconds = 0;
        const bool ok = number(value, &milliseconds);
        record->time = QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC);
        return ok;
    }
    if (name == "old")
        return lengthAndSum(value, &record->oldLength, &record->oldSum);
    if (name == "new")
        return !(record->newKnown = value != "-") || lengthAndSum(value, &record->newLength, &record->newSum);
    if (name == "said")
        return flag(value, &record->said);
    // "left" is the last key, and any name not handled above fails here.
    return name == "left" && flag(value, &record->left);
}

}  // namespace

std::optional<KeptRecord> KeptRecord::Parse(QByteArrayView bytes)
{
    // An oversized record, or one without a final newline, is refused before any sum is computed.
    if (bytes.size() > MaxRecordSize || !bytes.endsWith('\n'))
        return std::nullopt;
    // The last check line is taken; its digits start 7 bytes on (after "\ncheck "), and chopped(1)
    // drops the trailing newline.
    const qsizetype checkAt = bytes.lastIndexOf("\ncheck ");
    if (checkAt < 0)
        return std::nullopt;
    // The body keeps the newline before "check", matching the text Format summed.
    const QByteArrayView body = bytes.first(checkAt + 1);
    QByteArray check;
    if (!sum(bytes.sliced(checkAt + 7).chopped(1), &check) || check != sumOf(body))
        return std::nullopt;
    // Whole as written; still checked line by line, as any input is.
    const QList<QByteArray> lines = body.toByteArray().split('\n');
    const bool first = !lines.isEmpty() && lines[0] == FirstForm;
    static constexpr const char* FirstKeys[] = {"origin", "path", "inode", "birth", "filesystem",
                                                "time",   "old",  "new",   "said",  "left"};
    static constexpr const char* Keys[] = {"origin", "path", "inode", "birth", "filesystem", "uuid",
                                           "device", "time", "old",   "new",   "said",       "left"};
    const std::span<const char* const> keys = first ? std::span<const char* const>(FirstKeys) : std::span<const char* const>(Keys);
    // Splitting a body that ends in '\n' leaves an empty last element, so a second-form record has
    // 12 keys + header + empty = 14 parts.
    if (lines.size() != qsizetype(keys.size()) + 2 || (!first && lines[0] != FirstLine) || !lines.last().isEmpty())
        return std::nullopt;
    KeptRecord record;
    for (qsizetype i = 0; i < qsizetype(keys.size()); ++i) {
        const QByteArray& line = lines[i + 1];
        const QByteArrayView name(keys[std::size_t(i)]);
        // Each key must appear once, in exactly the listed order, followed by a single space.
        if (!line.startsWith(name.toByteArray() + ' ')
            || !readValue(name, QByteArrayView(line).sliced(name.size() + 1), first, &record))
            return std::nullopt;
    }
    return record;
}

}  // namespace platform
