// SPDX-License-Identifier: GPL-3.0-or-later
#include "editing/CategoryCommands.h"

#include "models/CategoryItemModel.h"
#include "store/Category.h"
#include "store/DataManager.h"
#include "store/RunItem.h"

#include <QCoreApplication>
#include <QTreeView>

namespace {

// Gives the history texts the "EditHistory" translation context, since these free functions have
// no class of their own to supply one.
QString tr(const char *text)
{
    return QCoreApplication::translate("EditHistory", text);
}

// Every change of the order numbers the categories 0..n-1 in the model; this writes the numbers.
void writeCategoryPositions(const Catalogue &catalogue)
{
    // The positions are taken from the model's current order, so this must run after the model
    // change it records.
    catalogue.store->updateCategoryPositions(catalogue.model->categories());
}

// Takes a category out of the tree and the file; the caller owns it afterwards.
void deleteCategory(const Catalogue &catalogue, Category *category)
{
    // The model lets go of the category before the store deletes it. The positions written next
    // then no longer count it.
    catalogue.model->takeCategory(category);
    catalogue.store->deleteCategory(category);
    writeCategoryPositions(catalogue);
}

// Stores a category that is out of the file under new keys and shows it at `row`.
void restoreCategory(const Catalogue &catalogue, Category *category, int row, bool expanded)
{
    // The position is set before the store sees the category, so it is stored at `row`. If the
    // store refuses, the tree and the positions stay untouched.
    category->setPosition(row);
    if (!catalogue.store->restoreCategory(category))
        return;
    showCategory(catalogue, category, row, expanded);
    writeCategoryPositions(catalogue);
}

} // namespace

void showCategory(const Catalogue &catalogue, Category *category, int row, bool expanded)
{
    // The shown row is looked up from the model instead of taken from `row`. The tree is touched
    // only when there is one and the category was found.
    catalogue.model->insertCategory(category, row);
    const qsizetype shownRow = catalogue.model->categories().indexOf(category);
    if (catalogue.tree && shownRow >= 0)
        catalogue.tree->setExpanded(catalogue.model->index(int(shownRow), 0), expanded);
}

bool isShownOpen(const Catalogue &catalogue, Category *category)
{
    const qsizetype row = catalogue.model->categories().indexOf(category);
    // False when there is no tree or the category is not in the model.
    return catalogue.tree && row >= 0 && catalogue.tree->isExpanded(catalogue.model->index(int(row), 0));
}

AddCategoryCommand::AddCategoryCommand(const Catalogue &catalogue, const QString &name)
    : CatalogueCommand(catalogue), m_name(name)
{
    setText(tr("Add category \u201c%1\u201d").arg(shortName(name)));
}

AddCategoryCommand::~AddCategoryCommand()
{
    // When the command is not applied, the category is out of the catalogue, so the command still
    // owns it and deletes it here.
    if (!isApplied())
        delete m_category;
}

void AddCategoryCommand::firstForward()
{
    // The new category goes after the last one: with 3 categories it gets row 3.
    m_row = int(m_catalogue.model->categories().count());
    m_category = m_catalogue.store->addCategory(m_row, m_name);
    if (m_category)
        showCategory(m_catalogue, m_category, m_row, true);
}

void AddCategoryCommand::putBackFirst()
{
    m_catalogue.model->takeCategory(m_category);
    // This runs inside the refused change, so nothing is written. The category was never stored
    // and is deleted outright.
    delete m_category;
    m_category = nullptr;
}

void AddCategoryCommand::forward()
{
    restoreCategory(m_catalogue, m_category, m_row, m_expanded);
}

void AddCategoryCommand::backward()
{
    // The row and open state are recorded before removal, so a redo brings the category back where
    // and how it was.
    m_row = int(m_catalogue.model->categories().indexOf(m_category));
    m_expanded = isShownOpen(m_catalogue, m_category);
    deleteCategory(m_catalogue, m_category);
}

void AddCategoryCommand::putBackForward()
{
    m_catalogue.model->takeCategory(m_category);
}

void AddCategoryCommand::putBackBackward()
{
    showCategory(m_catalogue, m_category, m_row, m_expanded);
}

DeleteCategoryCommand::DeleteCategoryCommand(const Catalogue &catalogue, Category *category, int row,
                                             bool expanded)
    : CatalogueCommand(catalogue), m_category(category), m_row(row), m_expanded(expanded)
{
    setText(tr("Delete category \u201c%1\u201d").arg(shortName(category->name())));
}

DeleteCategoryCommand::~DeleteCategoryCommand()
{
    // An applied delete means the category is out of the catalogue and owned by the command.
    if (isApplied())
        delete m_category;
}

void DeleteCategoryCommand::writeDeletion()
{
    m_catalogue.store->deleteCategory(m_category);
    writeCategoryPositions(m_catalogue);
}

void DeleteCategoryCommand::firstForward()
{
    // The model already removed the row, so the first step only writes the deletion.
    writeDeletion();
}

void DeleteCategoryCommand::putBackFirst()
{
    // The model is still inside the removal of the row when the first step runs; the category is put
    // back by whoever runs the step, once the removal is over (see EditHistory).
}

void DeleteCategoryCommand::forward()
{
    // Later deletions record the open state again, so undo restores the state the category had at
    // that moment.
    m_expanded = isShownOpen(m_catalogue, m_category);
    deleteCategory(m_catalogue, m_category);
}

void DeleteCategoryCommand::putBackForward()
{
    showCategory(m_catalogue, m_category, m_row, m_expanded);
}

void DeleteCategoryCommand::backward()
{
    restoreCategory(m_catalogue, m_category, m_row, m_expanded);
}

void DeleteCategoryCommand::putBackBackward()
{
    m_catalogue.model->takeCategory(m_category);
}

RenameCategoryCommand::RenameCategoryCommand(const Catalogue &catalogue, Category *category,
                                             const QString &name)
    : CatalogueCommand(catalogue), m_category(category), m_before(category->name()), m_after(name)
{
    setText(tr("Rename category \u201c%1\u201d").arg(shortName(m_before)));
}

void RenameCategoryCommand::rename(const QString &name)
{
    // The pointer becomes null once the category object is destroyed, and renaming then does
    // nothing.
    if (!m_category)
        return;
    m_category->setName(name);
    m_catalogue.store->updateCategory(m_category);
}

void RenameCategoryCommand::forward()
{
    rename(m_after);
}

void RenameCategoryCommand::backward()
{
    rename(m_before);
}

MoveCategoryCommand::MoveCategoryCommand(const Catalogue &catalogue, Category *category, int row)
    : CatalogueCommand(catalogue), m_category(category),
      m_from(int(catalogue.model->categories().indexOf(category))), m_to(row)
{
    setText(tr("Move category \u201c%1\u201d").arg(shortName(category->name())));
}

void MoveCategoryCommand::moveTo(int row)
{
    // Moves the category in the model and then rewrites every category's position from the new
    // order.
    m_catalogue.model->moveCategory(m_category, row);
    writeCategoryPositions(m_catalogue);
}

void MoveCategoryCommand::forward()
{
    moveTo(m_to);
}

void MoveCategoryCommand::backward()
{
    moveTo(m_from);
}
