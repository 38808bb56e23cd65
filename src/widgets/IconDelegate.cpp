#include "widgets/IconDelegate.h"

IconDelegate::IconDelegate(QObject *parent) : QItemDelegate(parent) {}

void IconDelegate::drawFocus(QPainter *painter, const QStyleOptionViewItem &option, const QRect &rect) const
{
    // QItemDelegate::paint passes the caption's rectangle; in icon mode the icon sits right above it.
    QItemDelegate::drawFocus(painter, option, QRect(rect.left(), rect.top() - 35, 35, 35));
}
