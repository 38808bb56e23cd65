// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editing/CatalogueCommand.h"

#include <QByteArray>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QString>

class Category;
class RunItem;

// The fields of a run item that the edit dialog changes, with its icon (as the catalogue's bytes when
// the item still has them, so that they go back unchanged).
struct RunItemFields
{
    QString name;
    QString filePath;
    QString arguments;
    QString workingDirectory;
    QString iconPath;
    QPixmap icon;
    QByteArray encodedIcon;

    static RunItemFields of(const RunItem &item);
    void applyTo(RunItem &item) const;
    // Same texts and the same picture.
    bool sameAs(const RunItemFields &other) const;
};

// New run items added to the end of a category (a drop of files, the applications dialog). Items
// added in one go (one drop) merge into one command, so one undo takes them all back.
class AddRunItemsCommand : public CatalogueCommand
{
public:
    // Takes the item, which is not stored yet. `batch` names the go it belongs to.
    AddRunItemsCommand(const Catalogue &catalogue, RunItem *runItem, Category *category, int batch);
    ~AddRunItemsCommand() override;
    Q_DISABLE_COPY_MOVE(AddRunItemsCommand)

    int id() const override;
    bool mergeWith(const QUndoCommand *other) override;

protected:
    void firstForward() override;
    void putBackFirst() override;
    void forward() override;
    void backward() override;
    void putBackForward() override;
    void putBackBackward() override;

private:
    void updateText();

    QPointer<Category> m_category;
    QList<RunItem *> m_items; // in the order they were added; owned while they are out
    QList<int> m_indexes;     // where each was when it was taken out, for bringing it back there
    int m_batch;
};

// A run item deleted with the Delete key: the model has taken it out of its category already.
class DeleteRunItemCommand : public CatalogueCommand
{
public:
    DeleteRunItemCommand(const Catalogue &catalogue, RunItem *runItem, Category *category, int index);
    ~DeleteRunItemCommand() override;
    Q_DISABLE_COPY_MOVE(DeleteRunItemCommand)

protected:
    void firstForward() override;
    void putBackFirst() override;
    void forward() override;
    void backward() override;
    void putBackForward() override;

private:
    void writeDeletion();
    void showAgain();

    RunItem *m_item; // owned while deleted
    QPointer<Category> m_category;
    int m_index;
};

// A run item dragged to another place of its category or into another category.
class MoveRunItemCommand : public CatalogueCommand
{
public:
    MoveRunItemCommand(const Catalogue &catalogue, RunItem *runItem, Category *target, int index);
    Q_DISABLE_COPY_MOVE(MoveRunItemCommand)

protected:
    void firstForward() override;
    void forward() override;
    void backward() override;

private:
    RunItem *m_item;
    QPointer<Category> m_source;
    int m_sourceIndex;
    QPointer<Category> m_target;
    int m_targetIndex;
};

// The edit dialog's changes to a run item.
class EditRunItemCommand : public CatalogueCommand
{
public:
    EditRunItemCommand(const Catalogue &catalogue, RunItem *runItem, const RunItemFields &after);
    Q_DISABLE_COPY_MOVE(EditRunItemCommand)

protected:
    void forward() override;
    void backward() override;

private:
    void write(const RunItemFields &fields);

    RunItem *m_item;
    RunItemFields m_before;
    RunItemFields m_after;
};
