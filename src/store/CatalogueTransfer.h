// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QList>
#include <QString>

class Category;
class DataManager;

// Moving a whole catalogue in and out as a JSON file (CatalogueJson), so that it can live in a dotfiles
// repository or move to another machine. Every failure comes back as a sentence for the user.
class CatalogueTransfer
{
    Q_DECLARE_TR_FUNCTIONS(CatalogueTransfer)

public:
    // Writes every category and run item of the store's catalogue, icons included, to `path`. The file
    // is replaced only once it is complete; a path that is a folder, a FIFO or a device is refused.
    // `categoryCount`, when given, receives the number of categories written.
    static bool exportCatalogue(DataManager &store, const QString &path, QString *error,
                                int *categoryCount = nullptr);

    // Adds the categories of the file at `path` to the store's catalogue as new categories after the
    // existing ones (new keys, the items' positions as in the file), all of them or none. Nothing that
    // exists is changed. `imported` receives the new categories with their items, owned by the caller,
    // for a running program to show.
    static bool importCatalogue(DataManager &store, const QString &path, QList<Category *> *imported,
                                QString *error);

    // The same on the catalogue in the current folder, for a start without a window: opens it, does the
    // job and closes it. Needs a QCoreApplication (the database driver is a plugin) and no other
    // DataManager in the process. `categoryCount` receives the number of categories written or added.
    static bool exportCurrentCatalogue(const QString &path, int *categoryCount, QString *error);
    static bool importIntoCurrentCatalogue(const QString &path, int *categoryCount, QString *error);
};
