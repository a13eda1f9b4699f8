#include "platform/files/KeptFolder.h"

#include "platform/files/HomeFolder.h"

namespace platform {

namespace {

// The base folder, and the folder from which down all must be closed to
// others (the base itself, or the home it lies in).
QByteArray baseFolder(const char* variable, const char* fallback, QByteArray* ownFrom = nullptr)
{
    const QByteArray base = qgetenv(variable);
    if (base.startsWith('/')) {
        if (ownFrom != nullptr)
            *ownFrom = base;
        return base;
    }
    const QByteArray home = HomeFolder();
    if (ownFrom != nullptr)
        *ownFrom = home;
    return home.isEmpty() ? QByteArray() : home + '/' + fallback;
}

}  // namespace

OpenedFolder OpenPrivateFolder(const char* variable, const char* fallback, const QByteArray& below, bool make)
{
    QByteArray own;
    const QByteArray base = baseFolder(variable, fallback, &own);
    if (base.isEmpty()) {
        OpenedFolder opened;
        opened.distrust.why = Distrust::Why::NoHome;
        return opened;
    }
    return OpenTrustedFolder(base + '/' + below, FolderDepth(own), make);
}

QByteArray KeptFolderPath()
{
    const QByteArray base = baseFolder("XDG_DATA_HOME", ".local/share");
    return base + "/Talvex/kept";
}

OpenedFolder OpenKeptFolder(bool make) { return OpenPrivateFolder("XDG_DATA_HOME", ".local/share", "Talvex/kept", make); }

OpenedFolder OpenOldJournalFolder() { return OpenPrivateFolder("XDG_CACHE_HOME", ".cache", "Talvex/journal", false); }

}  // namespace platform
