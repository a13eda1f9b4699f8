#include "nc/NcText.h"

#include "platform/files/HugePages.h"

namespace ncinternal {

void SizeBuffer(std::string& buffer, std::size_t capacity, std::size_t size, std::size_t keep)
{
    std::string fresh;
    fresh.reserve(capacity);  // allocated but not yet touched
    platform::AdviseHugePages(fresh.data(), capacity);
    fresh.append(buffer, 0, keep);
    fresh.resize(size);
    buffer.swap(fresh);
}

}  // namespace ncinternal
