// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/GridCell.h"

#include <QFont>
#include <QFontMetrics>
#include <QTextLayout>
#include <algorithm>

namespace GridCell {

namespace {

// The space around the icon, between icon and name, and under the name.
constexpr int Margin = 2;
constexpr int NameLines = 2;
// Wide enough for a dozen average characters on a line.
constexpr int NameColumns = 12;

// The lines that `text` takes when laid out at `width`, each trimmed of the spaces left at its
// break.
QStringList wrap(const QString &text, const QFont &font, int width)
{
    QTextLayout layout(text, font);
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    // Lines are created until the whole text is laid out.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

} // namespace

QSize withNames(const QFontMetrics &metrics)
{
    // Never narrower than the icon. With an average character width of 6 and a line height of 14
    // the cell is 72 + 4 = 76 wide and 2 + 32 + 2 + 28 + 2 = 66 tall.
    const int textWidth = std::max(IconSide, metrics.averageCharWidth() * NameColumns);
    return {textWidth + 2 * Margin, Margin + IconSide + Margin + NameLines * metrics.height() + Margin};
}

QSize size(bool namesShown, const QFontMetrics &metrics)
{
    return namesShown ? withNames(metrics) : IconOnly;
}

QRect iconRect(const QRect &cell)
{
    // Centred across the cell: in a 76-wide cell the icon starts 22 pixels in.
    return {cell.left() + (cell.width() - IconSide) / 2, cell.top() + Margin, IconSide, IconSide};
}

QRect nameRect(const QRect &cell)
{
    const int top = cell.top() + Margin + IconSide + Margin;
    // QRect's bottom is inclusive, hence the + 1: a 66-tall cell at top 0 gives a name area from
    // 36 that is 28 high.
    return QRect(cell.left() + Margin, top, cell.width() - 2 * Margin, cell.bottom() + 1 - Margin - top);
}

QStringList nameLines(const QString &name, const QFont &font, int width)
{
    // Runs of whitespace, line breaks included, become one space, so that only the layout decides
    // where lines break.
    const QString text = name.simplified();
    if (text.isEmpty() || width <= 0)
        return {};
    const QStringList whole = wrap(text, font, width);
    if (whole.size() <= NameLines)
        return whole;
    // The most characters kept, half from the start and half from the end, that still fit.
    const QChar ellipsis(0x2026);
    // If even one kept character overflows, the bare ellipsis is returned.
    QStringList best{QString(ellipsis)};
    // A binary search over how many characters are kept besides the ellipsis, from 1 to one fewer
    // than the whole name.
    int low = 1;
    int high = int(text.size()) - 1;
    while (low <= high) {
        const int kept = (low + high) / 2;
        // The start gets the extra character of an odd count: kept 5 gives 3 from the start and 2
        // from the end.
        const QString candidate = text.left((kept + 1) / 2) + ellipsis + text.right(kept / 2);
        const QStringList lines = wrap(candidate, font, width);
        if (lines.size() <= NameLines) {
            // A candidate that fits is kept and a longer one tried; one that does not fit tries
            // shorter.
            best = lines;
            low = kept + 1;
        } else {
            high = kept - 1;
        }
    }
    return best;
}

} // namespace GridCell
