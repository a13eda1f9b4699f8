#include "customise/PluginRegistration.h"

#include "customise/PluginMenu.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/RegistrationLock.h"
#include "platform/com/Regsvr.h"

#include <QFileInfo>
#include <QSet>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace {

using Library = std::pair<QString, QString>;  // ProgID, library path

// The libraries a listing would create its plug-ins from.
std::vector<Library> ListedLibraries()
{
    const QString folder = PluginFolder();
    std::vector<Library> libraries;
    QSet<QString> seen;
    for (const QString& file : PluginFiles(folder)) {
        const QString progId = PluginProgId(file);
        if (seen.contains(progId.toLower()))
            continue;
        seen.insert(progId.toLower());
        libraries.emplace_back(progId, EnsureTrailingBackslash(folder) + file);
    }
    return libraries;
}

std::vector<Library> Unregistered(const std::vector<Library>& libraries)
{
    std::vector<Library> missing;
    for (const Library& library : libraries)
        if (!PluginRegistered(library.first, library.second))
            missing.push_back(library);
    return missing;
}

}  // namespace

bool PluginRegistered(const QString& progId, const QString& libraryPath)
{
    const std::optional<platform::ClassEntry> entry = platform::LookupClass(progId);
    if (!entry)
        return false;
    const QString registered = QFileInfo(entry->libraryPath).canonicalFilePath();
    return !registered.isEmpty() && registered == QFileInfo(libraryPath).canonicalFilePath();
}

void RegisterPlugins()
{
    const std::vector<Library> libraries = ListedLibraries();
    if (Unregistered(libraries).empty())
        return;
    platform::RegistrationLock lock;
    // Busy or no lock to be had: register all the same, as before there was one.
    lock.lock();
    // Another start may have registered them while this one waited.
    for (const Library& library : Unregistered(libraries))
        platform::RegisterLibrary(library.second, RegistrationTimeoutMs);
}
