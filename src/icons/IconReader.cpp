// SPDX-License-Identifier: GPL-3.0-or-later
#include "icons/IconReader.h"

#include "icons/IcoIconReader.h"
#include "icons/ImageIconReader.h"
#include "icons/PeIconReader.h"
#include "icons/ThemeIconReader.h"

#include <QFile>
#include <QFileInfo>

// Our own diagnostics are off unless QT_LOGGING_RULES asks for them.
Q_LOGGING_CATEGORY(lcIcons, "pexo.shell.icons", QtWarningMsg)

namespace {
// Enough for every signature the readers look at.
constexpr qint64 SniffSize = 64;
} // namespace

IconReader::~IconReader() = default;

std::unique_ptr<IconReader> IconReader::open(const QString &path)
{
    if (path.isEmpty())
        return nullptr;
    const QFileInfo info(path);
    if (!path.contains(QLatin1Char('/')) && !info.exists())
        return std::make_unique<ThemeIconReader>(path);
    // Only regular files: a FIFO or a device would block or never end.
    if (!info.isFile())
        return nullptr;

    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly)) {
        qCDebug(lcIcons) << "cannot open" << path << file->errorString();
        return nullptr;
    }
    const QByteArray header = file->peek(SniffSize);
    if (PeIconReader::canRead(header))
        return std::make_unique<PeIconReader>(std::move(file));
    if (IcoIconReader::canRead(header))
        return std::make_unique<IcoIconReader>(std::move(file));
    if (ImageIconReader::canRead(file.get()))
        return std::make_unique<ImageIconReader>(std::move(file));
    return nullptr;
}
