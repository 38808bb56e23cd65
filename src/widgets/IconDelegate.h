#pragma once

#include <QItemDelegate>

// Paints an icon grid's items; the focus frame goes around the 32 x 32 icon instead of the caption.
// An item whose file no longer exists is drawn dimmed.
class IconDelegate : public QItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(IconDelegate)

public:
    // How much of an item whose file is missing shows through.
    static constexpr qreal MissingOpacity = 0.35;

    explicit IconDelegate(QObject *parent);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

protected:
    void drawFocus(QPainter *painter, const QStyleOptionViewItem &option, const QRect &rect) const override;
};
