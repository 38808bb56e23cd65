#include "store/RunItem.h"

#include "shell/IconLocation.h"
#include "shell/extractIcon.h"
#include "shell/launchFile.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <utility>

namespace {

// The program stores icons of 32 x 32 logical pixels, at 64 x 64 (older catalogues at 32 x 32). An
// image far larger did not come from it, and decoding it could take hundreds of megabytes for each item
// on screen, so it is refused by the size its header gives.
constexpr int MaxStoredIconSide = 1024;
constexpr int LogicalIconSide = 32;

} // namespace

bool RunItem::run()
{
    if (m_filePath.isEmpty())
        return false;
    // Tested on the text as stored, so a path that still holds unexpanded variables is never started.
    if (!QFileInfo::exists(m_filePath))
        return false;
    return launchFile(m_filePath, m_arguments, m_workingDirectory, true, false, QStringLiteral("open"));
}

void RunItem::updateIcon()
{
    QPixmap result;
    if (!m_iconPath.isEmpty()) {
        const IconLocation location = IconLocation::parse(m_iconPath);
        result = extractIcon(location.path, location.index, StoredIconRatio);
    }
    setIcon(result);
}

void RunItem::decodeIcon() const
{
    QBuffer buffer;
    buffer.setData(std::exchange(m_encodedIcon, QByteArray()));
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
