// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <optional>

// Where a running instance can be found under one name: the lock file its owner holds and the socket
// it listens on, both in the user's private runtime folder.
struct InstanceChannel
{
    QString lockPath;
    QString socketPath;
};

// The two names a running Pexo owns: its program file (one instance per program file, user and login
// session) and its catalogue folder (one running program per catalogue, whichever copy of the
// program it is).
struct InstanceIdentity
{
    InstanceChannel program;
    InstanceChannel catalogue;
    QString catalogueFolder; // the working folder, canonical

    // The identity of an instance of `programFile` (a canonical path) started in this process's
    // working folder, by this user in this session. Empty when the user has no private runtime
    // folder (then nobody can be found, and nothing is checked).
    static std::optional<InstanceIdentity> ofProgram(const QString &programFile);
    // The same for a given program file and catalogue folder, user and session, in `runtimeFolder`.
    static InstanceIdentity make(const QString &runtimeFolder, const QString &programFile,
                                 const QString &catalogueFolder, quint64 userId, const QByteArray &sessionId);
};
