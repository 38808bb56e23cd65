#include "widgets/IconDelegate.h"

#include "models/RunItemRoles.h"

#include <QPainter>

IconDelegate::IconDelegate(QObject *parent) : QItemDelegate(parent) {}

void IconDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                         const QModelIndex &index) const
{
    if (!index.data(RunItemRoles::FileMissing).toBool()) {
        QItemDelegate::paint(painter, option, index);
        return;
    }
    painter->save();
    painter->setOpacity(painter->opacity() * MissingOpacity);
    QItemDelegate::paint(painter, option, index);
    painter->restore();
}

void IconDelegate::drawFocus(QPainter *painter, const QStyleOptionViewItem &option, const QRect &rect) const
{
    // QItemDelegate::paint passes the caption's rectangle; in icon mode the icon sits right above it.
    QItemDelegate::drawFocus(painter, option, QRect(rect.left(), rect.top() - 35, 35, 35));
}
