#pragma once
#include <QString>

namespace platform {

// The folder of the running program (where Orlik.ini and the help files live),
// without a trailing separator. Tests point it at a folder of their own.
QString programFolder();
void setProgramFolder(const QString &folder);

} // namespace platform
