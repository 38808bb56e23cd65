// SPDX-License-Identifier: GPL-3.0-or-later
#include "launch/FileKind.h"

#include <QByteArray>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char ElfMagic[] = {'\x7f', 'E', 'L', 'F'};

// The kernel runs exactly these: an ELF image, or a script naming its interpreter.
bool startsLikeProgram(const char *head, ssize_t size)
{
    if (size >= ssize_t(sizeof ElfMagic) && std::memcmp(head, ElfMagic, sizeof ElfMagic) == 0)
        return true;
    return size >= 2 && head[0] == '#' && head[1] == '!';
}

ssize_t readHead(int fd, char *buffer, size_t size)
{
    size_t total = 0;
    while (total < size) {
        const ssize_t n = ::read(fd, buffer + total, size - total);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        total += size_t(n);
    }
    return ssize_t(total);
}

} // namespace

FileKind fileKind(const QString &path)
{
    if (path.isEmpty())
        return FileKind::Missing;
    const QByteArray native = QFile::encodeName(path);
    struct stat status;
    if (::stat(native.constData(), &status) != 0)
        return errno == EACCES ? FileKind::NoAccess : FileKind::Missing;
    if (S_ISDIR(status.st_mode))
        return ::access(native.constData(), R_OK | X_OK) == 0 ? FileKind::Openable : FileKind::NoAccess;
    // Pipes, sockets and devices are never run; what opening them means is the desktop's decision.
    if (!S_ISREG(status.st_mode))
        return FileKind::Openable;

    const bool executable = ::access(native.constData(), X_OK) == 0;
    // O_NONBLOCK: the file may have been replaced by a pipe since it was looked at.
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (errno != EACCES)
            return FileKind::Missing;
        // A program may be runnable without being readable (mode 0711); the system will tell.
        return executable ? FileKind::Program : FileKind::NoAccess;
    }
    char head[4];
    const ssize_t size = readHead(fd, head, sizeof head);
    ::close(fd);
    return executable && startsLikeProgram(head, size) ? FileKind::Program : FileKind::Openable;
}
