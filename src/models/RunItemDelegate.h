#pragma once

#include <QStyledItemDelegate>

class CategoryItemModel;
class RunItemListWidget;

// The category tree's delegate: hands out each category's existing icon grid as the persistent editor
// of the category's child row and tells the tree whenever that grid's height may have changed.
class RunItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RunItemDelegate)

public:
    RunItemDelegate(CategoryItemModel *model, QObject *parent);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;

public slots:
    void updateSize(RunItemListWidget *widget, const QSize &size);

private:
    CategoryItemModel *m_model;
};
