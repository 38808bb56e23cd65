// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Keeps the desktop's opener (xdg-open) off PATH while it lives: launching then hands documents and
// URLs to QDesktopServices, where a test's URL handler receives them, instead of opening them on the
// machine that runs the tests.

#include <QByteArray>
#include <QtGlobal>

class NoDesktopOpener
{
public:
    NoDesktopOpener() : m_path(qgetenv("PATH")) { qputenv("PATH", "/nonexistent"); }
    ~NoDesktopOpener() { qputenv("PATH", m_path); }
    NoDesktopOpener(const NoDesktopOpener &) = delete;
    NoDesktopOpener &operator=(const NoDesktopOpener &) = delete;

private:
    QByteArray m_path;
};
