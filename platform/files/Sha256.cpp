/*
 * Computes SHA-256 sums through OpenSSL's EVP digest calls. The constructor starts a context, add
 * and addFile feed it, and result finishes it once. addFile reads by pread, so the descriptor's
 * offset stays where it was, and it can feed a second sum with the same bytes. Of is the one-call
 * form for bytes in memory.
 */
#include "platform/files/Sha256.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cerrno>
#include <cstdlib>
#include <unistd.h>
#include <algorithm>
#include <vector>

namespace platform {

namespace {
EVP_MD_CTX* context(void* pointer) { return static_cast<EVP_MD_CTX*>(pointer); }
}  // namespace

// The comma operator runs the library's setup before the context is made, inside the member
// initializer.
Sha256::Sha256() : context_((OPENSSL_init_crypto(OPENSSL_INIT_NO_LOAD_CONFIG, nullptr), EVP_MD_CTX_new()))
{
    // No configuration file is read for it (the first sum of a process would
    // take milliseconds); without memory for a few hundred bytes nothing
    // else would run either.
    if (context_ == nullptr || EVP_DigestInit_ex(context(context_), EVP_sha256(), nullptr) != 1)
        std::abort();
}

Sha256::~Sha256() { EVP_MD_CTX_free(context(context_)); }

void Sha256::add(QByteArrayView bytes)
{
    if (!bytes.isEmpty())
        EVP_DigestUpdate(context(context_), bytes.data(), std::size_t(bytes.size()));
}

qint64 Sha256::addFile(int fd, Sha256* also, qint64 start, qint64 length)
{
    std::vector<char> buffer(std::size_t(1) << 20);
    qint64 at = 0;
    while (length < 0 || at < length) {
        // A length of 3 MiB plus 10 reads 1 MiB three times, then 10 bytes; a negative length
        // reads full buffers until the end.
        const std::size_t step = length < 0 ? buffer.size() : std::size_t(std::min<qint64>(qint64(buffer.size()), length - at));
        const ssize_t got = ::pread(fd, buffer.data(), step, start + at);
        if (got < 0 && errno == EINTR)
            continue;
        // A read of 0 is the end of the file, so a shorter file returns the count so far; any
        // error but EINTR gives -1.
        if (got <= 0)
            return got < 0 ? -1 : at;
        const QByteArrayView chunk(buffer.data(), got);
        add(chunk);
        if (also != nullptr)
            also->add(chunk);
        at += got;
    }
    return at;
}

QByteArray Sha256::result()
{
    QByteArray sum(EVP_MAX_MD_SIZE, Qt::Uninitialized);
    unsigned int size = 0;
    EVP_DigestFinal_ex(context(context_), reinterpret_cast<unsigned char*>(sum.data()), &size);
    sum.truncate(qsizetype(size));
    return sum;
}

QByteArray Sha256::Of(QByteArrayView bytes)
{
    Sha256 sum;
    sum.add(bytes);
    return sum.result();
}

}  // namespace platform
