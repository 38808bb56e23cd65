// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/currentUser.h"

#include <unistd.h>

quint64 currentUserId()
{
    return static_cast<quint64>(::getuid());
}

QByteArray currentSessionId()
{
    // Set at login (by pam_systemd) for every process of the session.
    return qgetenv("XDG_SESSION_ID");
}
