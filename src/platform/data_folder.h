// Where the program keeps its own files (schemes, zoom, named-person list and
// the run's record folders).
#pragma once

#include <QString>

namespace DataFolder {

// In order: `explicitFolder` when not empty (the --data-dir option), the
// environment variable PELVANTI_DATA_DIR, the program's own folder when it is
// writable (portable use) and not a shared program folder, else the per-user
// application data folder (~/.local/share/pelvanti; %APPDATA%\pelvanti on
// Windows). The folder is created when missing. Needs a QCoreApplication.
QString resolve(const QString &explicitFolder = QString());

// A folder the system's installed programs share (/usr/bin after installing
// the package; on Windows the Program Files folders and what lies in them):
// writable for an administrator, but never anybody's data folder.
bool isSharedProgramFolder(const QString &folder);

} // namespace DataFolder
