// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/Category.h"

#include "store/RunItem.h"

#include <algorithm>

Category::Category(QObject *parent) : QObject(parent) {}

Category::~Category()
{
    qDeleteAll(m_runItems);
}

void Category::setName(const QString &name)
{
    m_name = name;
    emit nameChanged(this);
}

RunItem *Category::runItemAt(int index) const
{
    if (index < 0 || index >= m_runItems.count())
        return nullptr;
    return m_runItems.at(index);
}

RunItem *Category::runItemById(int id) const
{
    if (id <= 0)
        return nullptr;
    for (RunItem *item : m_runItems) {
        if (item && item->id() == id)
            return item;
    }
    return nullptr;
}

void Category::addRunItem(RunItem *item)
{
    if (!item)
        return;
    item->setCategoryId(m_id);
    m_runItems.append(item);
}

void Category::insertRunItem(RunItem *item, int index)
{
    if (!item)
        return;
    item->setCategoryId(m_id);
    m_runItems.insert(std::clamp(index, 0, int(m_runItems.count())), item);
    renumberRunItems();
}

void Category::moveRunItem(int from, int to)
{
    if (from < 0 || from >= m_runItems.count())
        return;
    RunItem *item = m_runItems.takeAt(from);
    m_runItems.insert(std::clamp(to, 0, int(m_runItems.count())), item);
    renumberRunItems();
}

bool Category::removeRunItem(RunItem *item)
{
    const qsizetype index = m_runItems.indexOf(item);
    if (index < 0)
        return false;
    m_runItems.removeAt(index);
    // The items behind it close the gap: positions stay 0..n-1 in list order, so that an item added
    // last (at the position "count") never shares its position with another. The removed item keeps
    // the place it left as its position. Whoever removes the item writes the new positions.
    if (item)
        item->setPosition(int(index));
    for (qsizetype i = index; i < m_runItems.count(); ++i) {
        if (RunItem *next = m_runItems.at(i))
            next->setPosition(int(i));
    }
    return true;
}

void Category::renumberRunItems()
{
    int position = 0;
    for (RunItem *item : std::as_const(m_runItems)) {
        if (item)
            item->setPosition(position);
        ++position;
    }
    emit runItemPositionChanged(this);
}
