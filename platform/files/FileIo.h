#pragma once
// Reads and writes that go on after interrupted and short ones.

#include <QByteArrayView>

#include <span>

namespace platform {

// Sets *error and says false: for the chains of steps that stop at a failure.
inline bool failWith(int* error, int value)
{
    *error = value;
    return false;
}

// Reads up to `size` bytes at `offset` (at the descriptor's position when
// negative); the count read (less only at the end), -1 with errno.
qint64 ReadAt(int fd, char* data, qint64 size, qint64 offset = -1);

// Writes all of `bytes` at `offset`; false (and *error) when it cannot.
bool WriteAt(int fd, QByteArrayView bytes, qint64 offset, int* error);

// A text given as pieces, written out from where the last write ended.
class Pieces {
public:
    explicit Pieces(std::span<const QByteArrayView> pieces);

    qint64 Total() const { return total_; }
    qint64 Done() const { return done_; }
    bool AtEnd() const { return done_ == total_; }

    // Up to `most` of the bytes left, at the descriptor's position or from
    // `at` (where the first piece begins); false and *error when one fails.
    bool Write(int fd, qint64 most, int* error, qint64 at = -1);

private:
    std::span<const QByteArrayView> pieces_;
    std::size_t piece_ = 0;  // the first piece not yet written whole
    qint64 offset_ = 0;      // how much of it is written
    qint64 done_ = 0;
    qint64 total_ = 0;
};

}  // namespace platform
