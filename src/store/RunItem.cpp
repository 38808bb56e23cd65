#include "store/RunItem.h"

#include "shell/IconLocation.h"
#include "shell/extractIcon.h"
#include "shell/launchFile.h"

#include <QFileInfo>
#include <utility>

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
        result = extractIcon(location.path, location.index);
    }
    setIcon(result);
}

void RunItem::decodeIcon() const
{
    const QByteArray data = std::exchange(m_encodedIcon, QByteArray());
    m_icon = QPixmap();
    m_icon.loadFromData(data);
}
