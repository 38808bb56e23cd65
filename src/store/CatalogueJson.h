// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/CatalogueRecords.h"

#include <QCoreApplication>

class QByteArray;

// The catalogue as a JSON text, for keeping it in a dotfiles repository or moving it to another
// machine:
//
//   {"format": "pexo-catalogue", "version": 1,
//    "categories": [{"id": 3, "position": 0, "name": "Tools",
//                    "runItems": [{"id": 7, "position": 0, "name": "Editor", "filePath": "/usr/bin/vi",
//                                  "arguments": null, "workingDirectory": "", "iconPath": "...",
//                                  "icon": "<the PNG file, base64>"}]}]}
//
// Every column of both tables is written; a NULL column is null. The reader takes bytes from outside:
// it bounds the size of the text, the number of categories and items and the length of every value,
// accepts only PNG icons of icon size, and refuses anything else with a sentence saying where and why.
class CatalogueJson
{
    Q_DECLARE_TR_FUNCTIONS(CatalogueJson)

public:
    static constexpr qint64 MaxFileBytes = 128 * 1024 * 1024;
    static constexpr int MaxCategories = 10000;
    static constexpr int MaxRunItems = 200000;
    static constexpr int MaxTextLength = 32768; // characters of any one name, path or argument list
    static constexpr int MaxIconBytes = 256 * 1024;
    static constexpr int MaxIconSide = 1024;

    static QByteArray write(const QList<CategoryRecord> &categories);
    static bool read(const QByteArray &json, QList<CategoryRecord> *categories, QString *error);
};
