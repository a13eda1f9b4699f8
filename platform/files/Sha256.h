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
    // Adds all that fd holds, read from its start (to `also` as well, when
    // given); its length, or -1 when it cannot be read.
    qint64 addFile(int fd, Sha256* also = nullptr);
    // The sum of all added (32 bytes); the object is spent.
    QByteArray result();

    static QByteArray Of(QByteArrayView bytes);

private:
    void* context_;
};

}  // namespace platform
