// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/CatalogueJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <cmath>
#include <limits>

namespace {

// read() compares the "format" value with this name exactly, and the version with this number
// exactly, so a file of any other version is refused rather than read in part.
const char formatName[] = "pexo-catalogue";
constexpr int formatVersion = 1;

// A null string becomes JSON null, so a NULL column stays NULL through write and read; an empty
// but non-null string is written as "" and read back as an empty, non-null value.
QJsonValue text(const QString &value)
{
    return value.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(value);
}

// The width and height a PNG file's header declares, read from its first chunk (IHDR); false when the
// bytes do not begin like a PNG file.
bool pngSize(const QByteArray &bytes, quint32 *width, quint32 *height)
{
    static const char signature[] = "\x89PNG\r\n\x1a\n";
    // Twenty-four bytes cover the 8-byte signature, the 4-byte chunk length, the chunk type at
    // offset 12 and the width and height at offsets 16 and 20.
    if (bytes.size() < 24 || !bytes.startsWith(QByteArray::fromRawData(signature, 8)) ||
        bytes.mid(12, 4) != "IHDR")
        return false;
    // Reads four bytes big-endian: the bytes 00 00 01 00 give 256.
    const auto big = [&bytes](int offset) {
        quint32 value = 0;
        for (int i = 0; i < 4; ++i)
            value = (value << 8) | quint8(bytes.at(offset + i));
        return value;
    };
    *width = big(16);
    *height = big(20);
    return true;
}

// Reads one category or item object; every failure names the value and what is wrong with it.
class Reader
{
public:
    // `where` prefixes every message, so a failure reads like "Category 2, run item 5: \"name\" is
    // not a text".
    explicit Reader(QString where) : m_where(std::move(where)) {}

    bool fail(const QString &problem)
    {
        m_error = CatalogueJson::tr("%1: %2").arg(m_where, problem);
        return false;
    }
    const QString &error() const { return m_error; }

    // A string, or null / absent for a NULL column.
    bool textField(const QJsonObject &object, const char *key, QString *value)
    {
        const QJsonValue field = object.value(QLatin1String(key));
        // Absent and null both give a null string, which is kept as a NULL column.
        if (field.isUndefined() || field.isNull()) {
            *value = QString();
            return true;
        }
        if (!field.isString())
            return fail(CatalogueJson::tr("\"%1\" is not a text").arg(QLatin1String(key)));
        const QString string = field.toString();
        // The limit counts UTF-16 code units of the string, not bytes of the file.
        if (string.size() > CatalogueJson::MaxTextLength)
            return fail(CatalogueJson::tr("\"%1\" is longer than %2 characters")
                            .arg(QLatin1String(key))
                            .arg(CatalogueJson::MaxTextLength));
        // Read as text, the catalogue keeps an empty value apart from a missing one.
        *value = string.isNull() ? QString(QLatin1String("")) : string;
        return true;
    }

    // A whole number in the range of a position or key; absent takes `fallback`.
    bool numberField(const QJsonObject &object, const char *key, int fallback, int *value)
    {
        const QJsonValue field = object.value(QLatin1String(key));
        if (field.isUndefined()) {
            *value = fallback;
            return true;
        }
        // The NaN fallback makes a value that is not a number fail the finiteness test as well as
        // isDouble; 2.5 fails the floor test and 3e9 the range test, so the cast below always gets
        // a value an int holds.
        const double number = field.toDouble(std::nan(""));
        if (!field.isDouble() || !std::isfinite(number) || number != std::floor(number) ||
            number < double(std::numeric_limits<int>::min()) ||
            number > double(std::numeric_limits<int>::max()))
            return fail(CatalogueJson::tr("\"%1\" is not a whole number of 32 bits").arg(QLatin1String(key)));
        *value = int(number);
        return true;
    }

    bool iconField(const QJsonObject &object, QByteArray *icon)
    {
        const QJsonValue field = object.value(QLatin1String("icon"));
        // Cleared first, so an absent, null or refused icon leaves the item with no icon data.
        icon->clear();
        if (field.isUndefined() || field.isNull())
            return true;
        if (!field.isString())
            return fail(CatalogueJson::tr("\"icon\" is not a text"));
        const QString encoded = field.toString();
        // Checked before decoding: base64 of at most MaxIconBytes bytes takes at most ceil(n/3)*4
        // characters, here (262144+2)/3*4 = 349528, so a longer text is refused without being
        // decoded.
        if (encoded.size() > (CatalogueJson::MaxIconBytes + 2) / 3 * 4)
            return fail(
                CatalogueJson::tr("\"icon\" is larger than %1 KiB").arg(CatalogueJson::MaxIconBytes / 1024));
        const QByteArray::FromBase64Result result =
            QByteArray::fromBase64Encoding(encoded.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!result)
            return fail(CatalogueJson::tr("\"icon\" is not base64"));
        const QByteArray &decoded = result.decoded;
        quint32 width = 0;
        quint32 height = 0;
        // An empty string decodes to no bytes and is taken as no icon; only the PNG header is
        // checked, not the image data after it.
        if (!decoded.isEmpty()) {
            if (!pngSize(decoded, &width, &height))
                return fail(CatalogueJson::tr("\"icon\" is not a PNG image"));
            if (width == 0 || height == 0 || width > quint32(CatalogueJson::MaxIconSide) ||
                height > quint32(CatalogueJson::MaxIconSide))
                return fail(
                    CatalogueJson::tr("\"icon\" is %1 x %2 pixels, not an icon").arg(width).arg(height));
        }
        *icon = decoded;
        return true;
    }

private:
    QString m_where;
    QString m_error;
};

// An absent id reads as 0 and an absent position as the item's index in its category; the && chain
// stops at the first bad field, so the message names that one.
bool readRunItem(const QJsonValue &value, const QString &where, int index, RunItemRecord *item,
                 QString *error)
{
    Reader reader(where);
    // Runs the checks in a lambda so that the reader's error is copied out in one place, whichever
    // check failed.
    const bool ok = [&] {
        if (!value.isObject())
            return reader.fail(CatalogueJson::tr("not an object"));
        const QJsonObject object = value.toObject();
        return reader.numberField(object, "id", 0, &item->id) &&
               reader.numberField(object, "position", index, &item->position) &&
               reader.textField(object, "name", &item->name) &&
               reader.textField(object, "filePath", &item->filePath) &&
               reader.textField(object, "arguments", &item->arguments) &&
               reader.textField(object, "workingDirectory", &item->workingDirectory) &&
               reader.textField(object, "iconPath", &item->iconPath) &&
               reader.iconField(object, &item->iconData);
    }();
    if (!ok)
        *error = reader.error();
    return ok;
}

} // namespace

// Writes the categories and their items in list order, with the positions as they are stored, not
// renumbered.
QByteArray CatalogueJson::write(const QList<CategoryRecord> &categories)
{
    QJsonArray categoryArray;
    for (const CategoryRecord &category : categories) {
        QJsonArray items;
        for (const RunItemRecord &item : category.runItems) {
            QJsonObject object{
                {QStringLiteral("id"), item.id},
                {QStringLiteral("position"), item.position},
                {QStringLiteral("name"), text(item.name)},
                {QStringLiteral("filePath"), text(item.filePath)},
                {QStringLiteral("arguments"), text(item.arguments)},
                {QStringLiteral("workingDirectory"), text(item.workingDirectory)},
                {QStringLiteral("iconPath"), text(item.iconPath)},
            };
            // The icon key is left out for empty icon data, which read() takes as no icon.
            if (!item.iconData.isEmpty())
                object.insert(QStringLiteral("icon"), QString::fromLatin1(item.iconData.toBase64()));
            items.append(object);
        }
        categoryArray.append(QJsonObject{
            {QStringLiteral("id"), category.id},
            {QStringLiteral("position"), category.position},
            {QStringLiteral("name"), text(category.name)},
            {QStringLiteral("runItems"), items},
        });
    }
    const QJsonObject root{
        {QStringLiteral("format"), QLatin1String(formatName)},
        {QStringLiteral("version"), formatVersion},
        {QStringLiteral("categories"), categoryArray},
    };
    // Indented output keeps one value per line, which diffs well in a repository.
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

bool CatalogueJson::read(const QByteArray &json, QList<CategoryRecord> *categories, QString *error)
{
    // Cleared first, and filled only from `result` at the end, so on every failure the caller gets
    // an empty list.
    categories->clear();
    // The size is bounded before the text is parsed at all.
    if (json.size() > MaxFileBytes) {
        *error = tr("The file is larger than %1 MiB.").arg(MaxFileBytes / (1024 * 1024));
        return false;
    }
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        *error = tr("The file is not valid JSON (%1 at byte %2).")
                     .arg(parseError.errorString())
                     .arg(parseError.offset);
        return false;
    }
    const QJsonObject root = document.object();
    // object() of a document that is not an object is empty, so its "format" lookup fails the same
    // test.
    if (!document.isObject() || root.value(QLatin1String("format")).toString() != QLatin1String(formatName)) {
        *error = tr("The file is not a Pexo catalogue: it has no \"format\": \"%1\".")
                     .arg(QLatin1String(formatName));
        return false;
    }
    const QJsonValue version = root.value(QLatin1String("version"));
    // The version must be a JSON number equal to formatVersion; a string "1" is refused.
    if (!version.isDouble() || version.toDouble() != formatVersion) {
        *error = tr("The file is a Pexo catalogue of a version this program does not read.");
        return false;
    }
    const QJsonValue categoryList = root.value(QLatin1String("categories"));
    if (!categoryList.isArray()) {
        *error = tr("The file has no list of \"categories\".");
        return false;
    }
    const QJsonArray categoryArray = categoryList.toArray();
    // Bounded before any category is read, so an oversized list costs no per-category work.
    if (categoryArray.size() > MaxCategories) {
        *error = tr("The file holds more than %1 categories.").arg(MaxCategories);
        return false;
    }

    QList<CategoryRecord> result;
    result.reserve(categoryArray.size());
    qsizetype itemCount = 0;
    for (qsizetype i = 0; i < categoryArray.size(); ++i) {
        // Messages number categories and items from 1, as a person counts them.
        const QString where = tr("Category %1").arg(i + 1);
        Reader reader(where);
        CategoryRecord category;
        const QJsonValue value = categoryArray.at(i);
        QJsonArray items;
        const bool ok = [&] {
            if (!value.isObject())
                return reader.fail(tr("not an object"));
            const QJsonObject object = value.toObject();
            if (!reader.numberField(object, "id", 0, &category.id) ||
                !reader.numberField(object, "position", int(i), &category.position) ||
                !reader.textField(object, "name", &category.name))
                return false;
            const QJsonValue itemList = object.value(QLatin1String("runItems"));
            // An absent or null list gives an empty array from toArray(), so the category is read
            // with no items; any other non-list value is refused.
            if (!itemList.isUndefined() && !itemList.isNull() && !itemList.isArray())
                return reader.fail(tr("\"runItems\" is not a list"));
            items = itemList.toArray();
            return true;
        }();
        if (!ok) {
            *error = reader.error();
            return false;
        }
        // The count is a running total over all categories, checked before this category's items
        // are read: if the total first passes MaxRunItems in the third category, reading stops
        // there.
        itemCount += items.size();
        if (itemCount > MaxRunItems) {
            *error = tr("The file holds more than %1 run items.").arg(MaxRunItems);
            return false;
        }
        category.runItems.reserve(items.size());
        for (qsizetype j = 0; j < items.size(); ++j) {
            RunItemRecord item;
            // readRunItem writes the message into `error` itself, so a failure here returns at
            // once.
            if (!readRunItem(items.at(j), tr("Category %1, run item %2").arg(i + 1).arg(j + 1), int(j), &item,
                             error))
                return false;
            category.runItems.append(item);
        }
        result.append(category);
    }
    *categories = result;
    return true;
}
