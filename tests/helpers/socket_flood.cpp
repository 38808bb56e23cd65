// SPDX-License-Identifier: GPL-3.0-or-later
// A same-user process that opens many connections to a Unix socket and holds them without a word,
// for the end-to-end tests of the single-instance channel.
//
//   socket_flood PATH COUNT
//
// Prints "open N" (the connections that were made) and holds them until it is ended (SIGTERM).

#include "instance/LocalSocketConnection.h"

#include <QString>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: socket_flood PATH COUNT\n");
        return 2;
    }
    const int count = std::atoi(argv[2]);
    rlimit limit = {};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max; // as many as this user may have
    ::setrlimit(RLIMIT_NOFILE, &limit);

    std::vector<std::unique_ptr<LocalSocketConnection>> connections;
    for (int i = 0; i < count; ++i) {
        auto connection = std::make_unique<LocalSocketConnection>();
        if (connection->connectTo(QString::fromLocal8Bit(argv[1])))
            connections.push_back(std::move(connection));
    }
    std::printf("open %zu\n", connections.size());
    std::fflush(stdout);
    for (;;)
        ::pause();
}
