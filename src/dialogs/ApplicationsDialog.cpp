// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/ApplicationsDialog.h"

#include "models/InstalledApplicationModel.h"
#include "store/FieldLengths.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTreeView>
#include <QVBoxLayout>

// m_add stays null until the button box creates the Add button below. Every widget has the dialog
// as its parent.
ApplicationsDialog::ApplicationsDialog(QWidget *parent)
    : QDialog(parent), m_model(new InstalledApplicationModel(this)),
      m_filter(new QSortFilterProxyModel(this)), m_search(new QLineEdit(this)), m_list(new QTreeView(this)),
      m_categories(new QComboBox(this)), m_count(new QLabel(this)), m_buttons(new QDialogButtonBox(this)),
      m_add(nullptr)
{
    setObjectName(QStringLiteral("ApplicationsDialog"));
    setWindowTitle(tr("Add Installed Applications"));
    resize(560, 480);

    m_filter->setSourceModel(m_model);
    // The search text is matched against the model's SearchTextRole, not the shown name. The view
    // shows the proxy, so the view's indexes are proxy indexes.
    m_filter->setFilterRole(InstalledApplicationModel::SearchTextRole);
    m_filter->setFilterCaseSensitivity(Qt::CaseInsensitive);

    m_search->setObjectName(QStringLiteral("search"));
    m_search->setPlaceholderText(tr("Search applications"));
    m_search->setClearButtonEnabled(true);
    // Key presses in the search field and the list go through eventFilter first.
    m_search->installEventFilter(this);

    m_list->setObjectName(QStringLiteral("applications"));
    m_list->setModel(m_filter);
    m_list->setRootIsDecorated(false);
    m_list->setItemsExpandable(false);
    // One row height for all rows: the view then asks only the lines on screen for their data (and
    // thereby their icons).
    m_list->setUniformRowHeights(true);
    m_list->setIconSize(QSize(32, 32));
    m_list->setAlternatingRowColors(true);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setTextElideMode(Qt::ElideRight);
    m_list->header()->setStretchLastSection(true);
    m_list->header()->setSectionResizeMode(QHeaderView::Interactive);
    m_list->header()->resizeSection(InstalledApplicationModel::NameColumn, 240);
    m_list->header()->setSectionsMovable(false);
    m_list->installEventFilter(this);

    m_categories->setObjectName(QStringLiteral("category"));
    m_categories->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_categories->setMinimumContentsLength(12);
    auto *categoryLabel = new QLabel(tr("Add to:"), this);
    categoryLabel->setBuddy(m_categories);

    m_count->setObjectName(QStringLiteral("count"));

    m_add = m_buttons->addButton(tr("Add"), QDialogButtonBox::AcceptRole);
    m_add->setObjectName(QStringLiteral("add"));
    m_buttons->addButton(QDialogButtonBox::Cancel);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(categoryLabel);
    bottom->addWidget(m_categories);
    bottom->addSpacing(12);
    bottom->addWidget(m_count, 1);
    bottom->addWidget(m_buttons);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_search);
    layout->addWidget(m_list, 1);
    layout->addLayout(bottom);

    // setFilterFixedString matches the typed text literally, as a substring, not as a wildcard or
    // a regular expression.
    connect(m_search, &QLineEdit::textChanged, m_filter, &QSortFilterProxyModel::setFilterFixedString);
    // Connected after the filter, so updateState runs after the proxy has refiltered and reads the
    // new shown count.
    connect(m_search, &QLineEdit::textChanged, this, &ApplicationsDialog::updateState);
    connect(m_model, &InstalledApplicationModel::checkedCountChanged, this, &ApplicationsDialog::updateState);
    // With the editable box, typing the new category's name emits this signal too, so clearing the
    // name disables Add.
    connect(m_categories, &QComboBox::currentTextChanged, this, &ApplicationsDialog::updateState);
    // A double click anywhere on a line ticks it; the box itself and the space key work as usual.
    connect(m_list, &QAbstractItemView::doubleClicked, this, &ApplicationsDialog::toggleChecked);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Starts in the new-category state, so the dialog is consistent before the caller calls
    // setCategories.
    setCategories({});
    m_search->setFocus();
}

ApplicationsDialog::~ApplicationsDialog() = default;

void ApplicationsDialog::setApplications(QList<InstalledApplication> applications)
{
    // After the list moves into the model, the count label and the Add button are refreshed.
    m_model->setApplications(std::move(applications));
    updateState();
}

void ApplicationsDialog::setCategories(const QList<QPair<int, QString>> &categories)
{
    m_categories->clear();
    // Editability is the marker of the new-category case, and categoryId() and newCategoryName()
    // both decide by it.
    m_categories->setEditable(categories.isEmpty());
    if (categories.isEmpty()) {
        // No category yet: one is made for the applications, under a name the user may change.
        m_categories->lineEdit()->setMaxLength(FieldLengths::Name);
        // The item data 0 matches the 0 that categoryId() reports for a new category.
        m_categories->addItem(tr("Applications"), 0);
    } else {
        for (const auto &category : categories)
            m_categories->addItem(category.second, category.first);
    }
    m_categories->setCurrentIndex(0);
    updateState();
}

QStringList ApplicationsDialog::checkedFiles() const
{
    return m_model->checkedFiles();
}

int ApplicationsDialog::categoryId() const
{
    // Example: categories {(5, "Games")} make the box non-editable, and the result is 5.
    return m_categories->isEditable() ? 0 : m_categories->currentData().toInt();
}

QString ApplicationsDialog::newCategoryName() const
{
    return m_categories->isEditable() ? m_categories->currentText() : QString();
}

bool ApplicationsDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    // The down arrow in the search field goes on to the list, as in the desktop's own search.
    if (watched == m_search && key == Qt::Key_Down && m_filter->rowCount() > 0) {
        m_list->setFocus(Qt::TabFocusReason);
        // An existing current line is kept, and the first shown row is chosen only when there is
        // none.
        if (!m_list->currentIndex().isValid())
            m_list->setCurrentIndex(m_filter->index(0, 0));
        // Returning true consumes the key press, so the search field does not also handle it.
        return true;
    }
    // Space ticks the current line, whichever of its columns holds the focus.
    if (watched == m_list && (key == Qt::Key_Space || key == Qt::Key_Select) &&
        m_list->currentIndex().isValid()) {
        // Handled here so that space toggles the check box even when the focus is in a column
        // without one.
        toggleChecked(m_list->currentIndex());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void ApplicationsDialog::toggleChecked(const QModelIndex &index)
{
    // The check box lives in NameColumn, while a double click or the current index may be in
    // another column.
    const QModelIndex box = index.siblingAtColumn(InstalledApplicationModel::NameColumn);
    // Any state other than Checked, PartiallyChecked included, toggles to Checked.
    const bool checked = box.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
    // Set through the proxy, which maps the index to the source model.
    m_filter->setData(box, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

void ApplicationsDialog::updateState()
{
    const int checked = m_model->checkedCount();
    // Example: 100 applications, 7 shown by the search, 2 checked gives "7 of 100 shown, 2
    // checked". The checked count comes from the model, so rows hidden by the search count too.
    if (m_model->rowCount() == 0)
        m_count->setText(tr("No applications found"));
    else if (m_filter->rowCount() == m_model->rowCount())
        m_count->setText(tr("%1 applications, %2 checked").arg(m_model->rowCount()).arg(checked));
    else
        m_count->setText(
            tr("%1 of %2 shown, %3 checked").arg(m_filter->rowCount()).arg(m_model->rowCount()).arg(checked));
    // Add needs at least one checked application and either an existing category id above 0 or a
    // non-empty new name.
    const bool hasCategory = categoryId() > 0 || !newCategoryName().isEmpty();
    m_add->setEnabled(checked > 0 && hasCategory);
}
