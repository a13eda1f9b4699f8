#include "nc/NcNumber.h"

#include "nc/NumberingSettings.h"

#include <charconv>

namespace ncinternal {

std::size_t WriteBlockNumberText(char* out, std::int64_t n, const NumberingSettings& settings)
{
    const bool letter = settings.N == 1;
    if ((settings.N != 0 && settings.N != 1) || (settings.Space != 0 && settings.Space != 1))
        return 0;
    char* p = out;
    if (letter)
        *p++ = 'N';
    // At least three digits: the padding counts on the number's value, so -5 gets "00-5".
    if (n < 10) {
        *p++ = '0';
        *p++ = '0';
    } else if (n < 100) {
        *p++ = '0';
    }
    p = std::to_chars(p, out + MaxBlockNumberText, n).ptr;
    if (settings.Space == 1)
        *p++ = ' ';
    return static_cast<std::size_t>(p - out);
}

}  // namespace ncinternal
