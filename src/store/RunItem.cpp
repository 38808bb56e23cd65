// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/RunItem.h"

#include "system/launchableUrl.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QUrl>
#include <utility>

namespace {

// The program stores icons of 32 x 32 logical pixels, at 64 x 64 (older catalogues at 32 x 32). An
// image far larger did not come from it, and decoding it could take hundreds of megabytes for each item
// on screen, so it is refused by the size its header gives.
constexpr int MaxStoredIconSide = 1024;
constexpr int LogicalIconSide = 32;

// The round of file checks in force (GUI thread only).
int checkRound = 0;

bool pathIsMissing(const QString &path)
{
    if (path.isEmpty() || QFileInfo::exists(path))
        return false;
    const QUrl url = launchableUrl(path);
    if (url.isEmpty())
        return true;
    return url.isLocalFile() && !QFileInfo::exists(url.toLocalFile());
}

} // namespace

bool RunItem::isFileMissing() const
{
    if (m_checkedRound != checkRound) {
        m_checkedRound = checkRound;
        m_fileMissing = pathIsMissing(m_filePath);
    }
    return m_fileMissing;
}

void RunItem::recheckFiles()
{
    ++checkRound;
}

void RunItem::noteFileChecked(bool missing)
{
    m_checkedRound = checkRound;
    m_fileMissing = missing;
}

void RunItem::decodeIcon() const
{
    m_iconPending = false;
    QBuffer buffer;
    buffer.setData(m_encodedIcon);
    buffer.open(QIODevice::ReadOnly);
    m_icon = QPixmap();
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > MaxStoredIconSide || size.height() > MaxStoredIconSide)
        return;
    m_icon = QPixmap::fromImageReader(&reader);
    // Drawn at 32 x 32 whatever its pixels: a 64 x 64 icon is one for a screen of twice the density.
    if (m_icon.width() > LogicalIconSide)
        m_icon.setDevicePixelRatio(qreal(m_icon.width()) / LogicalIconSide);
}
