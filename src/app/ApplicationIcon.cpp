// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ApplicationIcon.h"

#include <QIcon>
#include <QSize>
#include <QString>

namespace ApplicationIcon {

QIcon icon()
{
    // PNG images, decoded when the icon is made (a few kilobytes): no SVG renderer at start-up.
    QIcon result(QStringLiteral(":/img/icon.ico"));
    for (const int size : {22, 64, 128})
        result.addFile(QStringLiteral(":/img/hicolor/pexo_%1.png").arg(size), QSize(size, size));
    return result;
}

} // namespace ApplicationIcon
