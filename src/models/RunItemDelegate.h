#pragma once

#include <QPersistentModelIndex>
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

protected:
    // A grid is a view that lives in its row, not an editor being edited: keys and focus changes stay
    // with it (see the definition).
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    void relayDeferred();

    CategoryItemModel *m_model;
    // Qt 6.4's views lay out every row at once for each sizeHintChanged. When many grids change in one
    // pass of the event loop (a new filter, a resized window), the first change is relayed at once and
    // the rest of that pass collapses into one relay at its end.
    bool m_relayedThisPass = false;
    QPersistentModelIndex m_deferred;
};
