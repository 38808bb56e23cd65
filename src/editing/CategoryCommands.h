// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editing/CatalogueCommand.h"

#include <QPointer>
#include <QString>

class Category;

// A new, empty category at the end of the tree, shown open.
class AddCategoryCommand : public CatalogueCommand
{
public:
    AddCategoryCommand(const Catalogue &catalogue, const QString &name);
    ~AddCategoryCommand() override;
    Q_DISABLE_COPY_MOVE(AddCategoryCommand)

    // The category it added (also while it is undone), or null when the catalogue refused it.
    Category *category() const { return m_category; }

protected:
    void firstForward() override;
    void putBackFirst() override;
    void forward() override;
    void backward() override;
    void putBackForward() override;
    void putBackBackward() override;

private:
    QString m_name;
    Category *m_category = nullptr; // owned while it is out of the catalogue
    int m_row = -1;
    bool m_expanded = true;
};

// A category deleted from the tree's context menu, with its run items: the model has taken its row
// out already. Undone, it comes back at its row with its items in their order, their fields and icon
// bytes, under new keys.
class DeleteCategoryCommand : public CatalogueCommand
{
public:
    DeleteCategoryCommand(const Catalogue &catalogue, Category *category, int row, bool expanded);
    ~DeleteCategoryCommand() override;
    Q_DISABLE_COPY_MOVE(DeleteCategoryCommand)

protected:
    void firstForward() override;
    void putBackFirst() override;
    void forward() override;
    void backward() override;
    void putBackForward() override;
    void putBackBackward() override;

private:
    void writeDeletion();

    Category *m_category; // owned while deleted
    int m_row;
    bool m_expanded;
};

class RenameCategoryCommand : public CatalogueCommand
{
public:
    RenameCategoryCommand(const Catalogue &catalogue, Category *category, const QString &name);
    Q_DISABLE_COPY_MOVE(RenameCategoryCommand)

protected:
    void forward() override;
    void backward() override;

private:
    void rename(const QString &name);

    QPointer<Category> m_category;
    QString m_before;
    QString m_after;
};

// A category moved to another row of the tree.
class MoveCategoryCommand : public CatalogueCommand
{
public:
    MoveCategoryCommand(const Catalogue &catalogue, Category *category, int row);
    Q_DISABLE_COPY_MOVE(MoveCategoryCommand)

protected:
    void forward() override;
    void backward() override;

private:
    void moveTo(int row);

    QPointer<Category> m_category;
    int m_from;
    int m_to;
};

// Puts a category that is out of the catalogue into the tree at `row` and gives its row the open
// state it had; shared by the category commands.
void showCategory(const Catalogue &catalogue, Category *category, int row, bool expanded);
// Whether the category's row is open in the tree.
bool isShownOpen(const Catalogue &catalogue, Category *category);
