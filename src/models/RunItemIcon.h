// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

// The icon that a grid shows for a run item: 32 x 32 logical pixels, drawn sharp at the density of the
// screen it is painted on. The catalogue keeps each icon at one density (64 x 64, or 32 x 32 in older
// catalogues); when the screen wants other pixels and the item's icon location still resolves (a theme
// name, an icon file, an image, a PE file), the icon is drawn again from that source at the pixels
// the screen needs; otherwise the stored image is scaled smoothly, except that one of at least 32 x 32
// pixels is drawn as it is where the screen could show more (scaling up adds no detail). Nothing is
// drawn before an item is painted, and each drawing is kept for the next paint.
namespace RunItemIcon {

constexpr int LogicalSide = 32;

// An icon for the stored pixmap and icon location of an item; cheap: it draws only when painted.
QIcon icon(const QPixmap &stored, const QString &iconLocation);

// The item's icon at `ratio`: a pixmap of 32 x ratio pixels a side that carries that ratio (the
// stored pixmap itself when it has fewer pixels, at least 32, and the source is gone), from the cache when it
// was drawn before; null only when `stored` is null and the location does not resolve.
QPixmap pixmap(const QPixmap &stored, const QString &iconLocation, qreal ratio);

} // namespace RunItemIcon
