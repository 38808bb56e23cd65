// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>
#include <QString>

class RunItem;

// A named, ordered group of run items. Owns the items in its list.
class Category : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Category)

public:
    explicit Category(QObject *parent = nullptr);
    ~Category() override;

    int id() const { return m_id; }
    void setId(int id) { m_id = id; }
    int position() const { return m_position; }
    void setPosition(int position) { m_position = position; }

    const QString &name() const { return m_name; }
    // Announces the name on every call, also when it did not change.
    void setName(const QString &name);

    const QList<RunItem *> &runItems() const { return m_runItems; }

    RunItem *runItemAt(int index) const;
    // Ids below 1 never match: an unsaved item (id 0) cannot be found by id.
    RunItem *runItemById(int id) const;

    // Appends without renumbering: the item keeps the position it carries.
    void addRunItem(RunItem *item);
    // Inserts at index (clamped to 0..count) and renumbers the whole list.
    void insertRunItem(RunItem *item, int index);
    // Moves the item at `from` (a valid index) to `to` of the shortened list and renumbers.
    void moveRunItem(int from, int to);
    // Takes the item out without deleting it and without a signal; the items behind it move up one
    // position, the removed item gets the place it left as its position.
    bool removeRunItem(RunItem *item);

signals:
    void nameChanged(Category *category);
    void runItemPositionChanged(Category *category);

private:
    void renumberRunItems();

    int m_id = 0;
    int m_position = 0;
    QString m_name;
    QList<RunItem *> m_runItems;
};
