// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/CatalogueRecords.h"

#include <QCoreApplication>
#include <QList>
#include <QString>

class CatalogueConnection;
class CatalogueWriter;
class Category;

// The whole catalogue in and out as plain records, for export and import (CatalogueTransfer): no objects
// for the views on the way out, and an import that is stored completely or not at all.
class CatalogueRecordStore
{
    Q_DECLARE_TR_FUNCTIONS(CatalogueRecordStore)
    Q_DISABLE_COPY_MOVE(CatalogueRecordStore)

public:
    CatalogueRecordStore(const CatalogueConnection &catalogue, CatalogueWriter &writer);

    // The whole catalogue as plain records, in the order a load gives. False when it cannot be read.
    bool readRecords(QList<CategoryRecord> *records, QString *error);
    // Stores the records as new categories after the existing ones, each with new keys, the items
    // numbered 0..n-1 in the order given, in one transaction: all of them or none. Returns the new
    // categories (owned by the caller) holding their items; false with a reason when nothing was stored.
    bool addRecords(const QList<CategoryRecord> &records, QList<Category *> *added, QString *error);

private:
    const CatalogueConnection &m_catalogue;
    CatalogueWriter &m_writer;
};
