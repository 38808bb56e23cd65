// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>

class CatalogueConnection;
class CatalogueWriter;
class Category;

// Reads the catalogue into the objects the views show, and repairs what a file can hold that the
// program relies on: positions with gaps or repeats (a file written by another tool or edited by hand)
// are numbered 0..n-1 in the order shown, in memory and, when the catalogue takes changes, in the file.
class CatalogueLoader
{
    Q_DISABLE_COPY_MOVE(CatalogueLoader)

public:
    CatalogueLoader(const CatalogueConnection &catalogue, CatalogueWriter &writer);

    // Every category in position order, each holding its run items in position order; owned by the
    // caller. Rows of a category that is gone are left out.
    QList<Category *> loadCategories();

private:
    void repairPositions(const QList<Category *> &categories);

    const CatalogueConnection &m_catalogue;
    CatalogueWriter &m_writer;
};
