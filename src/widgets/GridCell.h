// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <QSize>
#include <QStringList>

class QFont;
class QFontMetrics;

// The cells of the icon grids. Without names a cell is 36 x 36, room for the 32 x 32 icon alone; with
// names it is wide and tall enough for the icon and two lines of the name under it, measured with the
// grid's font, so that a larger font gets larger cells.
namespace GridCell {

constexpr int IconSide = 32;
constexpr QSize IconOnly(36, 36);

// The cell for names in `metrics`: 76 x 66 with a 9-point sans-serif font (12 average characters wide).
QSize withNames(const QFontMetrics &metrics);
QSize size(bool namesShown, const QFontMetrics &metrics);

// Inside a cell with names: the icon centred at the top, the name's lines below it.
QRect iconRect(const QRect &cell);
QRect nameRect(const QRect &cell);

// `name` broken into at most two lines no wider than `width` (at word boundaries where it can be);
// a name that needs more loses characters from its middle, where an ellipsis stands for them, so that
// its start and its end (a version, an extension) stay readable.
QStringList nameLines(const QString &name, const QFont &font, int width);

} // namespace GridCell
