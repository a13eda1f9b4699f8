/*
 * Reads and writes on a descriptor that carry on after EINTR and after short transfers, at the
 * descriptor's position when the offset is negative and at a fixed offset otherwise. WriteAt hands
 * its one view to a one-piece Pieces. Pieces keeps a cursor (the piece, the offset within it, the
 * bytes done), so each Write call resumes where the last one ended.
 */
#include "platform/files/FileIo.h"

#include <algorithm>
#include <cerrno>
#include <sys/uio.h>
#include <unistd.h>

namespace platform {

qint64 ReadAt(int fd, char* data, qint64 size, qint64 offset)
{
    qint64 got = 0;
    while (got < size) {
        const std::size_t step = std::size_t(size - got);
        // With an offset, each pread goes at the offset plus what is already read: a read of 100
        // that first gets 60 then asks for 40 at offset+60.
        const ssize_t n = offset < 0 ? ::read(fd, data + got, step) : ::pread(fd, data + got, step, offset + got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        // Zero means the end of the file, so the shorter count is returned.
        if (n == 0)
            break;
        got += n;
    }
    return got;
}

bool WriteAt(int fd, QByteArrayView bytes, qint64 offset, int* error)
{
    return Pieces(std::span<const QByteArrayView>(&bytes, 1)).Write(fd, bytes.size(), error, offset);
}

Pieces::Pieces(std::span<const QByteArrayView> pieces) : pieces_(pieces)
{
    for (const QByteArrayView piece : pieces)
        total_ += piece.size();
}

bool Pieces::Write(int fd, qint64 most, int* error, qint64 at)
{
    constexpr std::size_t Batch = 512;  // well below every system's IOV_MAX
    iovec vectors[Batch];
    // Bounded both by most and by what is left: a total of 10 with 4 done and most 100 gives 6.
    for (qint64 left = std::min(most, total_ - done_); left > 0;) {
        std::size_t count = 0;
        qint64 gathered = 0;
        for (std::size_t i = piece_; i < pieces_.size() && count < Batch && gathered < left; ++i) {
            const qint64 skip = i == piece_ ? offset_ : 0;
            const qint64 size = std::min(pieces_[i].size() - skip, left - gathered);
            if (size == 0)
                continue;  // an empty piece may have no bytes at all
            vectors[count].iov_base = const_cast<char*>(pieces_[i].data() + skip);
            vectors[count].iov_len = std::size_t(size);
            gathered += size;
            ++count;
        }
        const ssize_t n = count == 1 ? (at < 0 ? ::write(fd, vectors[0].iov_base, vectors[0].iov_len)
                                               : ::pwrite(fd, vectors[0].iov_base, vectors[0].iov_len, at + done_))
                                     : (at < 0 ? ::writev(fd, vectors, int(count))
                                               : ::pwritev(fd, vectors, int(count), at + done_));
        if (n < 0 && errno == EINTR)
            continue;
        // A write of zero bytes would loop for ever, so it fails as EIO.
        if (n <= 0) {
            *error = n < 0 ? errno : EIO;
            return false;
        }
        done_ += n;
        left -= n;
        // Moves the cursor on by n, then past every piece now written whole, empty ones too:
        // pieces of 3 and 5 bytes, after 4 are written, leave piece 1 at offset 1.
        for (qint64 step = n; step > 0 || (piece_ < pieces_.size() && offset_ == pieces_[piece_].size());) {
            if (offset_ == pieces_[piece_].size()) {
                ++piece_;
                offset_ = 0;
                continue;
            }
            const qint64 taken = std::min(step, pieces_[piece_].size() - offset_);
            offset_ += taken;
            step -= taken;
        }
    }
    return true;
}

}  // namespace platform
