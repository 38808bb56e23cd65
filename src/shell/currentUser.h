#pragma once

#include <QtGlobal>

// The numeric id of the user the process runs as; part of the single-instance identity.
quint64 currentUserId();
