// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

class QString;

// Guards around "config.ini", which QSettings opens by name and reads whole: a FIFO there would block
// the program for ever, a device or a huge file would never end or fill the memory. Such a file is
// treated as missing.
namespace SettingsFile {

constexpr qint64 MaxBytes = 1024 * 1024;

// True when `path` is a regular file (or a link to one) of at most MaxBytes: only then is it read.
bool isReadable(const QString &path);

// Makes `path` ready for QSettings to write: anything there that would not be read (a FIFO, a device,
// a file over MaxBytes) is removed so that the settings take its place. False when nothing can be
// written there (a folder, or a file that cannot be removed).
bool prepareForWriting(const QString &path);

} // namespace SettingsFile
