// libFuzzer entry for the record of a kept save: see KeptFuzzCheck.h.

#include "KeptFuzzCheck.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    keptfuzz::CheckInput(reinterpret_cast<const char*>(data), size);
    return 0;
}
