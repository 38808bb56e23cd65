#pragma once

#include <QItemDelegate>

// Paints an icon grid's items; the focus frame goes around the 32 x 32 icon instead of the caption.
class IconDelegate : public QItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(IconDelegate)

public:
    explicit IconDelegate(QObject *parent);

protected:
    void drawFocus(QPainter *painter, const QStyleOptionViewItem &option, const QRect &rect) const override;
};
