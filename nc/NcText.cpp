#include "nc/NcText.h"

#include "platform/files/HugePages.h"

namespace {

// The memory of the last result written back, for the next procedure on this thread: a large
// program's result then goes into memory already mapped, not into fresh pages.
thread_local std::string spare;

}  // namespace

void ReuseResultText(std::string&& text)
{
    if (text.capacity() > spare.capacity())
        spare = std::move(text);
}

namespace ncinternal {

void SizeBuffer(std::string& buffer, std::size_t capacity, std::size_t size, std::size_t keep)
{
    std::string fresh;
    if (keep == 0 && spare.capacity() >= capacity && spare.capacity() / 2 <= capacity) {
        fresh = std::move(spare);
        fresh.clear();
        spare = std::string();
    } else {
        fresh.reserve(capacity);  // allocated but not yet touched
        platform::AdviseHugePages(fresh.data(), capacity);
    }
    fresh.append(buffer, 0, keep);
    fresh.resize(size);
    buffer.swap(fresh);
}

}  // namespace ncinternal
