// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/DataManager.h"

#include <QDate>

// Members are built in their declaration order, so the backups, writer, loader and record store
// each get a connection that already exists.
DataManager::DataManager(QObject *parent)
    : QObject(parent), m_backups(m_connection, QDate::currentDate()), m_writer(m_connection, m_backups),
      m_loader(m_connection, m_writer), m_records(m_connection, m_writer)
{
    connect(&m_writer, &CatalogueWriter::writeRefused, this, &DataManager::writeRefused);
}

DataManager::~DataManager() = default;
