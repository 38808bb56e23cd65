/*
 * Gives the process's real user id from getuid, widened to quint64.
 */
#include "shell/currentUser.h"

#include <unistd.h>

quint64 currentUserId()
{
    return static_cast<quint64>(::getuid());
}
