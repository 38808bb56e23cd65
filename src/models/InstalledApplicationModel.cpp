// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/InstalledApplicationModel.h"

#include "icons/IconReader.h"

#include <QCollator>
#include <QPixmap>
#include <algorithm>

// The resource icon stands in for every row whose own icon cannot be read.
InstalledApplicationModel::InstalledApplicationModel(QObject *parent)
    : QAbstractTableModel(parent), m_fallbackIcon(QStringLiteral(":/img/exeicon_32x32.png"))
{}

void InstalledApplicationModel::setApplications(QList<InstalledApplication> applications)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Case-insensitive numeric collation sorts "App 2" before "App 10". The stable sort keeps
    // equal names in the order given.
    collator.setNumericMode(true);
    std::stable_sort(applications.begin(), applications.end(),
                     [&collator](const InstalledApplication &a, const InstalledApplication &b) {
                         return collator.compare(a.name, b.name) < 0;
                     });

    beginResetModel();
    m_rows.clear();
    m_rows.reserve(size_t(applications.size()));
    for (InstalledApplication &application : applications) {
        Row row;
        // Name, generic name, comment and the space-joined keywords become one newline-separated
        // string that a filter can match.
        row.searchText = QStringList({application.name, application.genericName, application.comment,
                                      application.keywords.join(QLatin1Char(' '))})
                             .join(QLatin1Char('\n'));
        // The application is moved only after its texts were read into searchText.
        row.application = std::move(application);
        m_rows.push_back(std::move(row));
    }
    m_loadedIcons = 0;
    // New rows start unchecked, so the count is reset and announced only if something was checked
    // before.
    const bool hadChecked = m_checkedCount != 0;
    m_checkedCount = 0;
    endResetModel();
    if (hadChecked)
        emit checkedCountChanged(0);
}

int InstalledApplicationModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int InstalledApplicationModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant InstalledApplicationModel::data(const QModelIndex &index, int role) const
{
    // Invalid indexes and indexes with a parent get nothing.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const Row &row = m_rows.at(size_t(index.row()));
    const InstalledApplication &application = row.application;
    switch (role) {
    case Qt::DisplayRole:
        return index.column() == NameColumn ? application.name : application.comment;
    case Qt::ToolTipRole: {
        // The tooltip is the comment, else the generic name, then the file path on the next line;
        // it is the path alone when both are empty.
        const QString description =
            application.comment.isEmpty() ? application.genericName : application.comment;
        return description.isEmpty() ? application.filePath
                                     : description + QLatin1Char('\n') + application.filePath;
    }
    case Qt::DecorationRole:
        if (index.column() == NameColumn)
            return iconOf(index.row());
        return QVariant();
    case Qt::CheckStateRole:
        if (index.column() == NameColumn)
            return row.checked ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    case SearchTextRole:
        return row.searchText;
    case FilePathRole:
        return application.filePath;
    default:
        return QVariant();
    }
}

bool InstalledApplicationModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || index.column() != NameColumn ||
        !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return false;
    Row &row = m_rows.at(size_t(index.row()));
    // Every state other than Checked, partly checked included, counts as unchecked.
    const bool checked = value.value<Qt::CheckState>() == Qt::Checked;
    // An unchanged state succeeds without signals, so m_checkedCount always equals the number of
    // checked rows.
    if (row.checked == checked)
        return true;
    row.checked = checked;
    m_checkedCount += checked ? 1 : -1;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    emit checkedCountChanged(m_checkedCount);
    return true;
}

Qt::ItemFlags InstalledApplicationModel::flags(const QModelIndex &index) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    // Only the name column carries a check box.
    if (index.column() == NameColumn)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant InstalledApplicationModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case NameColumn:
        return tr("Application");
    case CommentColumn:
        return tr("Description");
    default:
        return QVariant();
    }
}

QStringList InstalledApplicationModel::checkedFiles() const
{
    QStringList files;
    // Files come back in the sorted row order.
    for (const Row &row : m_rows) {
        if (row.checked)
            files.append(row.application.filePath);
    }
    return files;
}

const QIcon &InstalledApplicationModel::iconOf(int rowNumber) const
{
    Row &row = m_rows.at(size_t(rowNumber));
    if (!row.iconLoaded) {
        // The row is marked before reading, so a failed read is not retried. m_loadedIcons counts
        // attempts, not icons found.
        row.iconLoaded = true;
        ++m_loadedIcons;
        // The same readers that give a dropped entry its icon, so the line shows what the item will.
        QImage image;
        if (!row.application.icon.isEmpty()) {
            const std::unique_ptr<IconReader> reader = IconReader::open(row.application.icon);
            // Only the first image of the reader is used.
            if (reader && reader->count() > 0)
                image = reader->read(0);
        }
        if (!image.isNull())
            row.icon = QIcon(QPixmap::fromImage(image, Qt::NoOpaqueDetection));
    }
    // A row with no readable icon shows the fallback.
    return row.icon.isNull() ? m_fallbackIcon : row.icon;
}
