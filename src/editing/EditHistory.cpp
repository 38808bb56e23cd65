// SPDX-License-Identifier: GPL-3.0-or-later
#include "editing/EditHistory.h"

#include "editing/CategoryCommands.h"
#include "editing/RunItemCommands.h"
#include "models/CategoryItemModel.h"
#include "store/Category.h"
#include "store/RunItem.h"
#include "widgets/FilterLineEdit.h"
#include "widgets/IconBoxTreeWidget.h"
#include "widgets/MainWindow.h"

#include <QAction>
#include <QKeyEvent>
#include <QStatusBar>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace {

// How long the status bar shows a note; a refused change stays until something else is shown.
constexpr int DeletedNoteMs = 15000;
constexpr int StepNoteMs = 5000;

} // namespace

EditHistory::EditHistory(const Catalogue &catalogue, MainWindow *window, QObject *parent)
    : QObject(parent), m_catalogue(catalogue), m_window(window)
{
    // A deleted category holds all its items and icons; the history keeps the last steps only.
    m_stack.setUndoLimit(100);

    CategoryItemModel *model = m_catalogue.model;
    model->setMovesRequested(true);
    connect(model, &CategoryItemModel::runItemMoveRequested, this, &EditHistory::moveRunItem);
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, &EditHistory::rememberRemovedCategory);

    if (!window)
        return;
    connect(window->treeWidget(), &IconBoxTreeWidget::moveCategoryRequested, this,
            &EditHistory::moveCategory);
    connect(window->undoAction(), &QAction::triggered, this, &EditHistory::undo);
    connect(window->redoAction(), &QAction::triggered, this, &EditHistory::redo);
    for (auto signal : {&QUndoStack::canUndoChanged, &QUndoStack::canRedoChanged})
        connect(&m_stack, signal, this, &EditHistory::updateActions);
    for (auto signal : {&QUndoStack::undoTextChanged, &QUndoStack::redoTextChanged})
        connect(&m_stack, signal, this, &EditHistory::updateActions);
    updateActions();
    // The filter field undoes its own typing; with nothing of its own to undo, the keys are the window's.
    window->lineEdit()->installEventFilter(this);
}

EditHistory::~EditHistory()
{
    // The stack announces its clearing as it goes; nobody here is listening any more.
    disconnect(&m_stack, nullptr, this, nullptr);
    for (const RefusedDeletion &refused : std::as_const(m_toPutBack))
        delete refused.category;
}

bool EditHistory::perform(std::unique_ptr<CatalogueCommand> command)
{
    if (!command->perform()) {
        showMessage(tr("Not saved: %1 (%2). Nothing was changed.").arg(command->text(), command->failure()),
                    0);
        return false;
    }
    m_stack.push(command.release());
    return true;
}

void EditHistory::showMessage(const QString &text, int timeout)
{
    if (m_window)
        m_window->statusBar()->showMessage(text, timeout);
}

void EditHistory::updateActions()
{
    if (!m_window)
        return;
    QAction *undo = m_window->undoAction();
    const QString undoText = m_stack.canUndo() ? tr("Undo %1").arg(m_stack.undoText()) : tr("Undo");
    undo->setEnabled(m_stack.canUndo());
    undo->setText(undoText);
    undo->setToolTip(undoText);
    undo->setStatusTip(undoText);
    QAction *redo = m_window->redoAction();
    const QString redoText = m_stack.canRedo() ? tr("Redo %1").arg(m_stack.redoText()) : tr("Redo");
    redo->setEnabled(m_stack.canRedo());
    redo->setText(redoText);
    redo->setToolTip(redoText);
    redo->setStatusTip(redoText);
}

void EditHistory::undo()
{
    if (!m_stack.canUndo())
        return;
    const int index = m_stack.index();
    const auto *command = static_cast<const CatalogueCommand *>(m_stack.command(index - 1));
    const QString text = command->text();
    m_stack.undo();
    if (command->isApplied()) {
        // The catalogue refused: the stack went back, the catalogue did not. Redoing a command that is
        // still done does nothing, so this only puts the stack where the catalogue is.
        m_stack.setIndex(index);
        showMessage(tr("Not saved: undo of %1 (%2). Nothing was changed.").arg(text, command->failure()), 0);
        return;
    }
    showMessage(tr("Undone: %1").arg(text), StepNoteMs);
}

void EditHistory::redo()
{
    if (!m_stack.canRedo())
        return;
    const int index = m_stack.index();
    const auto *command = static_cast<const CatalogueCommand *>(m_stack.command(index));
    const QString text = command->text();
    m_stack.redo();
    if (!command->isApplied()) {
        m_stack.setIndex(index);
        showMessage(tr("Not saved: redo of %1 (%2). Nothing was changed.").arg(text, command->failure()), 0);
        return;
    }
    showMessage(tr("Redone: %1").arg(text), StepNoteMs);
}

int EditHistory::addBatch()
{
    // Items added in one pass of the event loop (the files of one drop) are one step.
    if (!m_addBatchOpen) {
        m_addBatchOpen = true;
        ++m_addBatch;
        QTimer::singleShot(0, this, [this] { m_addBatchOpen = false; });
    }
    return m_addBatch;
}

void EditHistory::addRunItem(RunItem *runItem, Category *category)
{
    if (!runItem)
        return;
    if (!runItem->isValid() || !category) {
        delete runItem;
        return;
    }
    perform(std::make_unique<AddRunItemsCommand>(m_catalogue, runItem, category, addBatch()));
}

void EditHistory::runItemRemoved(std::unique_ptr<RunItem> removed)
{
    if (!removed)
        return;
    Category *category = m_catalogue.model->categoryById(removed->categoryId());
    // Never stored: there is nothing to write and nothing to bring back.
    if (!category || removed->id() <= 0)
        return;
    // Owned by the command from here.
    RunItem *runItem = removed.release();
    const QString name = shortName(runItem->name());
    // The item keeps its position when it leaves: the place it comes back to.
    if (perform(std::make_unique<DeleteRunItemCommand>(m_catalogue, runItem, category, runItem->position())))
        showMessage(tr("Deleted \u201c%1\u201d. Press Ctrl+Z to bring it back.").arg(name), DeletedNoteMs);
}

void EditHistory::rememberRemovedCategory(const QModelIndex &parent, int first)
{
    if (parent.isValid())
        return;
    m_removedCategory = m_catalogue.model->categories().value(first);
    m_removedRow = first;
    m_removedExpanded = isShownOpen(m_catalogue, m_removedCategory);
}

void EditHistory::categoryRemoved(std::unique_ptr<Category> removed)
{
    if (!removed)
        return;
    // Owned by the command from here, or, when the catalogue refuses, until it is back in the tree.
    Category *category = removed.release();
    const bool seen = category == m_removedCategory;
    const int row = seen ? m_removedRow : category->position();
    const bool expanded = seen ? m_removedExpanded : true;
    m_removedCategory = nullptr;
    const QString name = shortName(category->name());
    const int items = int(category->runItems().count());
    if (perform(std::make_unique<DeleteCategoryCommand>(m_catalogue, category, row, expanded))) {
        showMessage(tr("Deleted the category \u201c%1\u201d with %n item(s). Press Ctrl+Z to bring it back.",
                       nullptr, items)
                        .arg(name),
                    DeletedNoteMs);
        return;
    }
    // The model is still taking the row out: the category goes back once that is over.
    m_toPutBack.append({category, row, expanded});
    QTimer::singleShot(0, this, [this] {
        for (const RefusedDeletion &refused : std::exchange(m_toPutBack, {}))
            showCategory(m_catalogue, refused.category, refused.row, refused.expanded);
    });
}

Category *EditHistory::addCategory(const QString &name)
{
    auto command = std::make_unique<AddCategoryCommand>(m_catalogue, name);
    AddCategoryCommand *added = command.get();
    // The stack owns the command once it is pushed; the newest command is never dropped at its push.
    return perform(std::move(command)) ? added->category() : nullptr;
}

void EditHistory::renameCategory(Category *category, const QString &name)
{
    if (!category || name.isEmpty() || name == category->name())
        return;
    perform(std::make_unique<RenameCategoryCommand>(m_catalogue, category, name));
}

void EditHistory::editRunItem(RunItem *runItem, const RunItemFields &fields)
{
    if (!runItem || fields.sameAs(RunItemFields::of(*runItem)))
        return;
    perform(std::make_unique<EditRunItemCommand>(m_catalogue, runItem, fields));
}

void EditHistory::moveRunItem(RunItem *runItem, Category *target, int index)
{
    Category *source = m_catalogue.model->categoryOfRunItem(runItem);
    if (!source || !target || !m_catalogue.model->categories().contains(target))
        return;
    if (source == target) {
        const int from = int(source->runItems().indexOf(runItem));
        if (std::clamp(index, 0, int(source->runItems().count()) - 1) == from)
            return;
    }
    perform(std::make_unique<MoveRunItemCommand>(m_catalogue, runItem, target, index));
}

void EditHistory::moveCategory(const QModelIndex &index, int row)
{
    const QList<Category *> &categories = m_catalogue.model->categories();
    if (!index.isValid() || index.model() != m_catalogue.model || index.parent().isValid())
        return;
    Category *category = categories.value(index.row());
    const int to = std::clamp(row, 0, int(categories.count()) - 1);
    if (!category || to == index.row())
        return;
    perform(std::make_unique<MoveCategoryCommand>(m_catalogue, category, to));
}

bool EditHistory::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride && m_window) {
        auto *edit = qobject_cast<QLineEdit *>(watched);
        const QKeySequence keys(static_cast<QKeyEvent *>(event)->keyCombination());
        const bool undoKey = m_window->undoAction()->shortcuts().contains(keys);
        const bool redoKey = m_window->redoAction()->shortcuts().contains(keys);
        if (edit && ((undoKey && !edit->isUndoAvailable()) || (redoKey && !edit->isRedoAvailable()))) {
            event->ignore();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
