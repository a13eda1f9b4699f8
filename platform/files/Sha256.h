#pragma once
// SHA-256 sums of kept texts, from the system's crypto library: it uses the
// processor's SHA instructions, which a save of a large program needs (Qt's
// own sum reads under 40 MB a second here).

#include <QByteArray>
#include <QByteArrayView>

namespace platform {

class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void add(QByteArrayView bytes);
    // Adds what fd holds from `start` (`length` bytes, or all when negative;
    // to `also` as well, when given); the count added, -1 when unreadable.
    qint64 addFile(int fd, Sha256* also = nullptr, qint64 start = 0, qint64 length = -1);
    // The sum of all added (32 bytes); the object is spent.
    QByteArray result();

    static QByteArray Of(QByteArrayView bytes);

private:
    void* context_;
};

}  // namespace platform
