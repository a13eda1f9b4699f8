/*
 * Resolves the home folder from the environment first, falling back to the password entry of the
 * effective user id.
 */
#include "platform/files/HomeFolder.h"

#include <QtGlobal>

#include <pwd.h>
#include <unistd.h>

namespace platform {

QByteArray HomeFolder()
{
    QByteArray home = qgetenv("HOME");
    if (!home.startsWith('/')) {
        const passwd* user = ::getpwuid(::geteuid());
        home = user != nullptr && user->pw_dir != nullptr ? QByteArray(user->pw_dir) : QByteArray();
    }
    return home;
}

}  // namespace platform
