// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Ownership of a name among the processes of one machine: an exclusive advisory lock (flock) on a
// file. The kernel drops the lock when its process ends, however it ends, so a lock is never stale:
// a file left by a killed process, empty or not, is simply locked again by the next owner.
class OwnerLock
{
public:
    enum class Result
    {
        Acquired,    // this object owns the name now
        HeldByOther, // another process owns it
        Failed,      // the file cannot be created or locked; errorString() says why
    };

    explicit OwnerLock(const QString &path);
    ~OwnerLock(); // releases
    OwnerLock(const OwnerLock &) = delete;
    OwnerLock &operator=(const OwnerLock &) = delete;

    const QString &path() const { return m_path; }

    // Creates the lock file when needed and takes the lock without waiting.
    Result tryAcquire();
    bool isAcquired() const { return m_fd >= 0; }
    // Removes the file and drops the lock (in that order, so that nobody can take a file that is
    // about to disappear). Nothing when not acquired.
    void release();
    QString errorString() const { return m_error; }

    // Whether some process owns the name at `path` now. Creates nothing, and a file without an owner
    // is left as it is.
    static bool isHeld(const QString &path);

private:
    QString m_path;
    QString m_error;
    int m_fd = -1;
};
