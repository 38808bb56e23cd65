#include "shell/launchFile.h"

bool launchFile(const QString &, const QString &, const QString &, bool, bool, const QString &)
{
    return false; // placeholder until the launcher lands
}
