// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QItemDelegate>
#include <QStringList>

// Paints an icon grid's items; the focus frame goes around the 32 x 32 icon instead of the caption.
// An item whose file no longer exists is drawn dimmed.
// When the grid shows names, an item fills its whole cell: the icon at the top and up to two lines of
// the name under it (see GridCell), and the focus frame goes around the cell.
class IconDelegate : public QItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(IconDelegate)

public:
    // How much of an item whose file is missing shows through.
    static constexpr qreal MissingOpacity = 0.35;

    explicit IconDelegate(QObject *parent);

    bool namesShown() const { return m_namesShown; }
    void setNamesShown(bool shown);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

protected:
    void drawDisplay(QPainter *painter, const QStyleOptionViewItem &option, const QRect &rect,
                     const QString &text) const override;
    void drawFocus(QPainter *painter, const QStyleOptionViewItem &option, const QRect &rect) const override;

private:
    const QStringList &nameLines(const QString &name, const QFont &font, int width) const;

    bool m_namesShown = false;
    // Breaking a name into lines takes several text layouts; only the names painted are ever broken.
    mutable QHash<QString, QStringList> m_lines;
    mutable QString m_linesKey;
};
