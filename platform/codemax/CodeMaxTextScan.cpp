#include "platform/codemax/CodeMaxTextScan.h"


#include <cstdint>
#include <cstring>

namespace platform {

void CodeMaxTextScan::Feed(const char* bytes, size_t length)
{
    countBreaks(bytes, length);
    if (utf8_)
        checkUtf8(bytes, length);
}

namespace {

// Sixteen bytes side by side (GCC's and Clang's vector types).
using Bytes16 = unsigned char __attribute__((vector_size(16)));

long long Sum(Bytes16 v)
{
    long long sum = 0;
    for (int i = 0; i < 16; ++i)
        sum += v[i];
    return sum;
}

}  // namespace

// Counts the CR and LF bytes and the CR LF pairs sixteen bytes at a time,
// rather than walking from break to break: most bytes of a program are no
// line break, and on a program's short lines a step per break costs three
// times as much.
void CodeMaxTextScan::countBreaks(const char* bytes, size_t n)
{
    if (n == 0)
        return;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    if (pendingCr_) {  // a CR ended the piece before
        pendingCr_ = false;
        if (p[0] == '\n') {
            ++crlf_;
            ++p;
            --n;
        } else {
            ++cr_;
        }
    }
    // A CR that ends the piece may begin a CR LF with the next one.
    if (n > 0 && p[n - 1] == '\r') {
        pendingCr_ = true;
        --n;
    }
    long long crs = 0, lfs = 0, pairs = 0;
    size_t i = 0;
    const Bytes16 cr = Bytes16{} + '\r', lf = Bytes16{} + '\n';
    while (i + 17 <= n) {
        // Lanes count by one a step, 255 steps at the most.
        Bytes16 crIn{}, lfIn{}, pairsIn{};
        for (int step = 0; step < 255 && i + 17 <= n; ++step, i += 16) {
            Bytes16 here, next;
            std::memcpy(&here, p + i, 16);
            std::memcpy(&next, p + i + 1, 16);
            const auto isCr = Bytes16(here == cr);
            crIn -= isCr;
            lfIn -= Bytes16(here == lf);
            pairsIn -= isCr & Bytes16(next == lf);
        }
        crs += Sum(crIn);
        lfs += Sum(lfIn);
        pairs += Sum(pairsIn);
    }
    for (; i < n; ++i) {
        const bool isCr = p[i] == '\r';
        crs += isCr;
        lfs += p[i] == '\n';
        pairs += isCr && i + 1 < n && p[i + 1] == '\n';
    }
    crlf_ += pairs;
    cr_ += crs - pairs;
    lf_ += lfs - pairs;
}

void CodeMaxTextScan::checkUtf8(const char* bytes, size_t length)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    size_t i = 0;
    while (i < length) {
        if (need_ == 0) {
            // Plain ASCII, eight bytes at a time.
            while (i + 8 <= length) {
                std::uint64_t word;
                std::memcpy(&word, p + i, 8);
                if (word & 0x8080808080808080ULL)
                    break;
                i += 8;
            }
            while (i < length && p[i] < 0x80)
                ++i;
            if (i >= length)
                return;
        }
        const unsigned char b = p[i++];
        if (need_ == 0) {
            lo_ = 0x80;
            hi_ = 0xBF;
            if (b >= 0xC2 && b <= 0xDF) {
                need_ = 1;
            } else if (b == 0xE0) {
                need_ = 2;
                lo_ = 0xA0;
            } else if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF) {
                need_ = 2;
            } else if (b == 0xED) {
                need_ = 2;
                hi_ = 0x9F;  // no surrogates
            } else if (b == 0xF0) {
                need_ = 3;
                lo_ = 0x90;
            } else if (b >= 0xF1 && b <= 0xF3) {
                need_ = 3;
            } else if (b == 0xF4) {
                need_ = 3;
                hi_ = 0x8F;
            } else {
                utf8_ = false;
                return;
            }
        } else {
            if (b < lo_ || b > hi_) {
                utf8_ = false;
                return;
            }
            --need_;
            lo_ = 0x80;
            hi_ = 0xBF;
        }
    }
}

void CodeMaxTextScan::Finish()
{
    if (pendingCr_) {
        ++cr_;
        pendingCr_ = false;
    }
    if (need_ != 0)
        utf8_ = false;
}

QByteArray CodeMaxTextScan::DominantLineBreak() const
{
    if (lf_ > crlf_ && lf_ >= cr_)
        return QByteArrayLiteral("\n");
    if (cr_ > crlf_ && cr_ > lf_)
        return QByteArrayLiteral("\r");
    return QByteArrayLiteral("\r\n");
}

}  // namespace platform
