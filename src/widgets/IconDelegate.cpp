// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/IconDelegate.h"

#include "models/RunItemRoles.h"
#include "widgets/GridCell.h"

#include <QPainter>
#include <algorithm>

namespace {
// A grid's cache of broken names never grows beyond what a few screens show.
constexpr qsizetype MaxCachedNames = 4096;
} // namespace

// The parent owns the delegate; names start hidden.
IconDelegate::IconDelegate(QObject *parent) : QItemDelegate(parent) {}

// Only the flag is stored: sizeHint, drawDisplay and drawFocus read it on their next call, so the
// change shows once the view next asks for sizes or paints.
void IconDelegate::setNamesShown(bool shown)
{
    m_namesShown = shown;
}

QSize IconDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // An item with its name takes its whole cell, so that every point of the grid belongs to an item:
    // a click or a drop between two icons lands on one of them, not on empty space.
    if (m_namesShown)
        return GridCell::withNames(option.fontMetrics);
    // Without names the base delegate's hint, worked out from the icon and caption, is used.
    return QItemDelegate::sizeHint(option, index);
}

void IconDelegate::drawDisplay(QPainter *painter, const QStyleOptionViewItem &option, const QRect &rect,
                               const QString &text) const
{
    if (!m_namesShown) {
        // Without names the base delegate draws the caption inside `rect` as usual.
        QItemDelegate::drawDisplay(painter, option, rect, text);
        return;
    }
    // With names the passed `rect` is ignored: the text goes into GridCell's name area of the
    // whole cell.
    const QRect area = GridCell::nameRect(option.rect);
    // A reference into m_lines. It stays valid here because nothing below calls nameLines again,
    // which could clear or grow the hash.
    const QStringList &lines = nameLines(text, option.font, area.width());
    // An empty list draws nothing, not even the selection highlight.
    if (lines.isEmpty())
        return;
    const QFontMetrics metrics(option.font);
    int width = 0;
    for (const QString &line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    // The block is as wide as the widest line, capped at the area, and centred. For example, an
    // 80-pixel area with a 60-pixel widest line gives a block from left + 10, 60 wide; two lines
    // of height 15 make it 30 tall.
    const QRect block(area.left() + (area.width() - std::min(width, area.width())) / 2, area.top(),
                      std::min(width, area.width()), int(lines.size()) * metrics.height());

    // Colours come from the disabled group first, otherwise from Normal in an active window and
    // Inactive elsewhere.
    const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (option.state & QStyle::State_Active) ? QPalette::Normal
                                                                               : QPalette::Inactive;
    painter->save();
    if (option.state & QStyle::State_Selected) {
        // Only the text block is highlighted, one pixel wider on each side, not the whole name
        // area.
        painter->fillRect(block.adjusted(-1, 0, 1, 0), option.palette.brush(group, QPalette::Highlight));
        painter->setPen(option.palette.color(group, QPalette::HighlightedText));
    } else {
        painter->setPen(option.palette.color(group, QPalette::Text));
    }
    painter->setFont(option.font);
    int top = area.top();
    for (const QString &line : lines) {
        // Each line gets the full area width and is centred in it, so lines of different lengths
        // stay aligned under the icon.
        painter->drawText(QRect(area.left(), top, area.width(), metrics.height()),
                          Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, line);
        top += metrics.height();
    }
    painter->restore();
}

void IconDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                         const QModelIndex &index) const
{
    // Items whose FileMissing role is false are painted by the base delegate unchanged.
    if (!index.data(RunItemRoles::FileMissing).toBool()) {
        QItemDelegate::paint(painter, option, index);
        return;
    }
    painter->save();
    // Multiplied rather than set, so any opacity already on the painter is kept: 1.0 becomes 0.35,
    // 0.5 becomes 0.175.
    painter->setOpacity(painter->opacity() * MissingOpacity);
    QItemDelegate::paint(painter, option, index);
    // Restoring puts the opacity back, so the next item painted is not dimmed.
    painter->restore();
}

// Without names, a 35-pixel square is drawn just above the caption rectangle, where the icon is.
void IconDelegate::drawFocus(QPainter *painter, const QStyleOptionViewItem &option, const QRect &rect) const
{
    if (m_namesShown) {
        // One pixel is taken off the right and bottom so that the frame's lines stay inside
        // option.rect.
        QItemDelegate::drawFocus(painter, option, option.rect.adjusted(0, 0, -1, -1));
        return;
    }
    // QItemDelegate::paint passes the caption's rectangle; in icon mode the icon sits right above it.
    QItemDelegate::drawFocus(painter, option, QRect(rect.left(), rect.top() - 35, 35, 35));
}

// All cached breaks belong to one font and width, which together form the key. If either changes,
// for example a resize from 80 to 96 pixels, or the hash reaches 4096 names, the whole cache is
// emptied before the lookup.
const QStringList &IconDelegate::nameLines(const QString &name, const QFont &font, int width) const
{
    const QString key = font.key() + QLatin1Char('|') + QString::number(width);
    if (key != m_linesKey || m_lines.size() >= MaxCachedNames) {
        m_lines.clear();
        m_linesKey = key;
    }
    // Equal names share one entry, so a name is broken only once per font and width.
    auto known = m_lines.find(name);
    if (known == m_lines.end())
        known = m_lines.insert(name, GridCell::nameLines(name, font, width));
    return *known;
}
