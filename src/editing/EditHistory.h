// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editing/Catalogue.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUndoStack>
#include <memory>

class CatalogueCommand;
class Category;
class MainWindow;
class QModelIndex;
class RunItem;
struct RunItemFields;

// The undo history of the catalogue: every change the user makes in the window is carried out here as
// a command (src/editing) and kept on a QUndoStack, so that Ctrl+Z and Ctrl+Shift+Z (or Ctrl+Y), and
// the window's Undo and Redo actions, take it back and bring it again. Each step is written to the
// catalogue at once; a step the catalogue refuses changes nothing, and the status bar says so.
//
// The controller hands it the changes it used to carry out itself; it answers the model's move
// requests and the tree's category moves directly.
class EditHistory : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EditHistory)

public:
    // Takes over the model's moves and wires the window's actions and the tree, when there is a window.
    EditHistory(const Catalogue &catalogue, MainWindow *window, QObject *parent = nullptr);
    ~EditHistory() override;

    const QUndoStack &stack() const { return m_stack; }

    // A new run item for the end of the category; the history owns it from now on.
    void addRunItem(RunItem *runItem, Category *category);
    // A run item that the model took out of its category (the Delete key; the model's removal handler).
    void runItemRemoved(std::unique_ptr<RunItem> runItem);
    // A category that the model took out of the tree, with its items (the model's removal handler).
    void categoryRemoved(std::unique_ptr<Category> category);
    // The new category, shown open at the end of the tree; null when the catalogue refused it.
    Category *addCategory(const QString &name);
    void renameCategory(Category *category, const QString &name);
    void editRunItem(RunItem *runItem, const RunItemFields &fields);

public slots:
    void undo();
    void redo();
    void moveRunItem(RunItem *runItem, Category *target, int index);
    void moveCategory(const QModelIndex &index, int row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool perform(std::unique_ptr<CatalogueCommand> command);
    void showMessage(const QString &text, int timeout);
    void updateActions();
    void rememberRemovedCategory(const QModelIndex &parent, int first);
    int addBatch();

    const Catalogue m_catalogue;
    QPointer<MainWindow> m_window;
    QUndoStack m_stack;

    // The category row that the model is taking out, seen before it goes.
    QPointer<Category> m_removedCategory;
    int m_removedRow = -1;
    bool m_removedExpanded = true;
    // Categories whose deletion the catalogue refused, waiting to be put back into the tree (owned
    // until then).
    struct RefusedDeletion
    {
        Category *category;
        int row;
        bool expanded;
    };
    QList<RefusedDeletion> m_toPutBack;

    int m_addBatch = 0;
    bool m_addBatchOpen = false;
};
