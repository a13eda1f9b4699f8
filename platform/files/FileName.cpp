/*
 * Keeps names made from a file's own name within the folder's length limit.
 */
#include "platform/files/FileName.h"

#include <algorithm>
#include <climits>
#include <unistd.h>

namespace platform {

QByteArray FitFileName(QByteArray name, const QByteArray& tail, long longest)
{
    // At least one byte of the name stays, even when the tail alone fills the limit.
    const qsizetype room = std::max<qsizetype>(qsizetype(longest) - tail.size(), 1);
    if (name.size() > room) {
        qsizetype cut = room;
        // Steps back over UTF-8 continuation bytes: "aé" (61 C3 A9) with room 2 is cut to "a".
        while (cut > 1 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
            --cut;
        name.truncate(cut);
    }
    return name + tail;
}

long LongestFileName(int folderFd, const QByteArray& folder)
{
    const long longest = folderFd >= 0 ? ::fpathconf(folderFd, _PC_NAME_MAX)
                                       : ::pathconf(folder.isEmpty() ? "." : folder.constData(), _PC_NAME_MAX);
    // An error or no limit (a value that is not positive) falls back to NAME_MAX.
    return longest > 0 ? longest : NAME_MAX;
}

}  // namespace platform
