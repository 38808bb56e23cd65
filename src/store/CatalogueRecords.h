// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The rows of the catalogue as plain values, for moving a whole catalogue in and out of the store
// (export, import) without building the objects the views use. A null string stands for NULL.

struct RunItemRecord
{
    int id = 0;
    int position = 0;
    QString name;
    QString filePath;
    QString arguments;
    QString workingDirectory;
    QString iconPath;
    QByteArray iconData; // the bytes of a PNG file; empty when the item has no icon
};

struct CategoryRecord
{
    int id = 0;
    int position = 0;
    QString name;
    QList<RunItemRecord> runItems; // in position order
};
