#include "platform/files/KeptNames.h"

#include "platform/files/FileName.h"
#include "platform/files/Sha256.h"

#include <QRandomGenerator>

#include <cstring>

namespace platform {

namespace {

constexpr qsizetype TagDigits = 12;

QByteArray identityField(const FileIdentity& identity)
{
    QByteArray field = 'i' + QByteArray::number(identity.inode, 16);
    if (identity.birthKnown)
        field += '.' + QByteArray::number(quint64(identity.birthSeconds), 16) + '.'
               + QByteArray::number(identity.birthNanoseconds, 16);
    return field;
}

bool hexOnly(QByteArrayView text)
{
    if (text.isEmpty() || text.size() > 16)
        return false;
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

// The start of the field before `end` ('~' at end), or -1.
const char* fieldBefore(const char* begin, const char* end)
{
    if (end <= begin)
        return nullptr;
    const void* tilde = ::memrchr(begin, '~', std::size_t(end - begin));
    return tilde != nullptr ? static_cast<const char*>(tilde) : nullptr;
}

bool endsWith(const char* name, std::size_t length, const char* suffix, std::size_t suffixLength)
{
    return length > suffixLength && std::memcmp(name + length - suffixLength, suffix, suffixLength) == 0;
}

}  // namespace

QByteArray PathTag(const QByteArray& path) { return 'p' + Sha256::Of(path).toHex().left(TagDigits); }

QByteArray KeptStem(const QByteArray& path, const FileIdentity& identity, const QDateTime& when, long longest)
{
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray name = path.mid(path.lastIndexOf('/') + 1);
    if (name.isEmpty() || name == "." || name == "..")
        name = "file";
    QByteArray tail = '~' + identityField(identity) + '~' + PathTag(path) + '~'
                    + when.toUTC().toString(QStringLiteral("yyyyMMdd-HHmmss")).toLatin1() + '-';
    for (int i = 0; i < 4; ++i)
        tail += Letters[QRandomGenerator::global()->bounded(int(sizeof Letters) - 1)];
    // Room for the longest suffix.
    return FitFileName(name, tail, longest - long(sizeof PartialSuffix));
}

bool ParseKeptStem(const QByteArray& stem, StemParts* parts)
{
    *parts = StemParts();
    const qsizetype last = stem.lastIndexOf('~');
    const qsizetype before = last > 0 ? stem.lastIndexOf('~', last - 1) : -1;
    if (before < 0)
        return false;
    const QByteArray field = stem.mid(before + 1, last - before - 1);
    if (field.startsWith('p')) {
        // NAME~iIDENTITY~pTAG~TIME
        const qsizetype first = before > 0 ? stem.lastIndexOf('~', before - 1) : -1;
        if (first < 0 || field.size() != TagDigits + 1 || !hexOnly(field.mid(1)))
            return false;
        const QList<QByteArray> identity = stem.mid(first + 1, before - first - 1).split('.');
        if (!identity[0].startsWith('i') || !hexOnly(identity[0].mid(1)) || (identity.size() != 1 && identity.size() != 3))
            return false;
        bool ok = true;
        parts->inode = identity[0].mid(1).toULongLong(&ok, 16);
        if (identity.size() == 3) {
            bool seconds = false;
            bool nanoseconds = false;
            parts->birthKnown = hexOnly(identity[1]) && hexOnly(identity[2]);
            parts->birthSeconds = qint64(identity[1].toULongLong(&seconds, 16));
            parts->birthNanoseconds = identity[2].toUInt(&nanoseconds, 16);
            ok = ok && parts->birthKnown && seconds && nanoseconds;
        }
        parts->pathTag = field;
        parts->name = stem.left(first);
        return ok;
    }
    // The first form: NAME~INODE~TIME.
    bool ok = hexOnly(field);
    parts->inode = field.toULongLong(&ok, 16);
    parts->name = stem.left(before);
    return ok;
}

bool ParseKeptName(const QByteArray& fileName, QByteArray* stem, StemParts* parts)
{
    if (!fileName.endsWith(RecordSuffix))
        return false;
    *stem = fileName.chopped(qsizetype(sizeof RecordSuffix) - 1);
    return ParseKeptStem(*stem, parts);
}

KeptNameFilter::KeptNameFilter(const FileIdentity& identity, const std::vector<QByteArray>& paths)
    : inode_(QByteArray::number(identity.inode, 16)), identity_(identityField(identity)),
      birthKnown_(identity.birthKnown)
{
    for (const QByteArray& path : paths)
        tags_.push_back(PathTag(path));
}

KeptNameFilter::Kind KeptNameFilter::KindOf(const char* name, std::size_t length) const
{
    if (endsWith(name, length, PartialSuffix, sizeof PartialSuffix - 1))
        return Kind::Partial;
    if (!endsWith(name, length, RecordSuffix, sizeof RecordSuffix - 1))
        return Kind::Other;
    const char* end = name + length;
    const char* last = fieldBefore(name, end);
    const char* second = last != nullptr ? fieldBefore(name, last) : nullptr;
    if (second == nullptr)
        return Kind::Other;
    const auto is = [](const char* from, const char* to, const QByteArray& field) {
        return std::size_t(to - from) == std::size_t(field.size()) && std::memcmp(from, field.constData(), std::size_t(field.size())) == 0;
    };
    if (second[1] != 'p')
        return is(second + 1, last, inode_) ? Kind::OfFile : Kind::Other;  // the first form
    const char* first = fieldBefore(name, second);
    if (first == nullptr)
        return Kind::Other;
    // The identity as the save had it; where either side lacks a birth
    // time, the inode alone.
    const char* from = first + 1;
    if (is(from, second, identity_))
        return Kind::OfFile;
    const std::size_t inodeLength = std::size_t(inode_.size()) + 1;
    if (std::size_t(second - from) >= inodeLength && from[0] == 'i'
        && std::memcmp(from + 1, inode_.constData(), inodeLength - 1) == 0
        && (std::size_t(second - from) == inodeLength ? true : (!birthKnown_ && from[inodeLength] == '.')))
        return Kind::OfFile;
    for (const QByteArray& tag : tags_)
        if (is(second + 1, last, tag))
            return Kind::OfPath;
    return Kind::Other;
}

}  // namespace platform
