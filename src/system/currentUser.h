// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QtGlobal>

// The numeric id of the user the process runs as; part of the single-instance identity.
quint64 currentUserId();

// The login session the process belongs to (empty when the desktop does not say); the other part of
// the single-instance identity, so that the same user's separate sessions each run their own instance.
QByteArray currentSessionId();
