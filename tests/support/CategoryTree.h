// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The category tree as the program sets it up: a real CategoryItemModel with real Category and
// RunItem records, given to the tree with setModel, whose grid pool makes and opens the grids.
// Categories removed by the model are deleted (the model does so when no handler takes them).

#include "models/CategoryItemModel.h"
#include "store/Category.h"
#include "store/RunItem.h"
#include "widgets/GridPool.h"
#include "widgets/IconBoxTreeWidget.h"
#include "widgets/RunItemListWidget.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QTreeView>
#include <QtTest>
#include <algorithm>
#include <functional>
#include <memory>

inline Category *makeCategory(int id, const QString &name, const QStringList &itemNames)
{
    auto *category = new Category;
    category->setId(id);
    category->setName(name);
    int position = 0;
    for (const QString &itemName : itemNames) {
        auto *item = new RunItem;
        item->setId(id * 100 + position);
        item->setPosition(position++);
        item->setName(itemName);
        item->setFilePath("/usr/bin/" + itemName.toLower());
        category->addRunItem(item);
    }
    return category;
}

// Runs the event loop until everything posted before the call (queued calls, zero timers, other posted
// events) has been delivered: the proof that work deferred to the event loop has been done, before a
// check that nothing more came of it.
inline bool waitForPostedEvents()
{
    QObject context; // drops the call if the wait gives up
    bool delivered = false;
    QTimer::singleShot(0, &context, [&delivered] { delivered = true; });
    return QTest::qWaitFor([&delivered] { return delivered; });
}

// Whether a tree of grids shows what its model holds: every grid on the viewport sits in the row of an
// open category, as high as its items need and as that row. A change (a filter, a drop, a category
// opened, closed or removed) leaves grids out of place until the event loop has refitted them, laid the
// tree out again and deleted the grids given up.
inline bool gridsInPlace(const QTreeView *view)
{
    const QAbstractItemModel *model = view->model();
    const QList<RunItemListWidget *> grids =
        view->viewport()->findChildren<RunItemListWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (const RunItemListWidget *grid : grids) {
        if (grid->isHidden())
            continue;
        QModelIndex gridRow;
        for (int row = 0; model && row < model->rowCount() && !gridRow.isValid(); ++row) {
            const QModelIndex candidate = model->index(0, 0, model->index(row, 0));
            if (view->indexWidget(candidate) == grid)
                gridRow = candidate;
        }
        if (!gridRow.isValid() || !view->isExpanded(gridRow.parent()))
            return false;
        const QRect place = view->visualRect(gridRow);
        if (grid->height() != grid->sizeHint().height() || place.height() != grid->height() ||
            place.top() != grid->y())
            return false;
    }
    return true;
}

class CategoryTree
{
public:
    // Categories "Tools" (101): Notepad, Paint, Mail; "Documents" (102): Report; "Empty" (103).
    explicit CategoryTree(IconBoxTreeWidget *tree)
        : CategoryTree(tree, {makeCategory(101, "Tools", {"Notepad", "Paint", "Mail"}),
                              makeCategory(102, "Documents", {"Report"}), makeCategory(103, "Empty", {})})
    {}

    // The given categories, every one open.
    CategoryTree(IconBoxTreeWidget *tree, const QList<Category *> &categories)
        : tree(tree), model(new CategoryItemModel)
    {
        tester = std::make_unique<QAbstractItemModelTester>(
            model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        tree->setModel(model);
        model->setCategories(categories);
        tree->expandAll();
    }

    // Shows the widget that holds the tree (or the tree itself) and waits until its grids are in place.
    static bool show(QWidget *window)
    {
        window->show();
        if (!QTest::qWaitForWindowExposed(window))
            return false;
        QList<QTreeView *> trees = window->findChildren<QTreeView *>();
        if (auto *tree = qobject_cast<QTreeView *>(window))
            trees << tree;
        return QTest::qWaitFor([&trees] {
            return std::all_of(trees.cbegin(), trees.cend(),
                               [](const QTreeView *tree) { return gridsInPlace(tree); });
        });
    }

    QModelIndex categoryIndex(int row) const { return model->index(row, 0); }
    QModelIndex gridIndex(int row) const { return model->index(0, 0, categoryIndex(row)); }
    // The grid of a row, made and opened if need be.
    RunItemListWidget *grid(int row) const { return tree->grids()->gridAt(row); }

    // Points in the tree's viewport.
    QPoint onCategoryRow(int row) const { return tree->visualRect(categoryIndex(row)).center(); }
    QPoint onGridRow(int row) const { return tree->visualRect(gridIndex(row)).center(); }
    QPoint belowAllRows() const
    {
        const QRect last = tree->visualRect(gridIndex(model->rowCount() - 1));
        return QPoint(last.center().x(), (last.bottom() + tree->viewport()->height()) / 2);
    }

    IconBoxTreeWidget *tree;
    CategoryItemModel *model; // owned by the tree
    std::unique_ptr<QAbstractItemModelTester> tester;
};

// Watches for popup menus while `action` runs: each menu that opens is handed to `answer` (which must
// close it, for example by triggering one of its actions). Returns how many menus opened (-1 when the
// event loop never came round).
inline int popupsDuring(const std::function<void()> &action, const std::function<void(QMenu *)> &answer)
{
    int popups = 0;
    const auto answerOpenMenu = [&]() {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            ++popups;
            answer(menu);
        }
    };
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, answerOpenMenu);
    timer.start();
    action();
    // A menu opened without blocking, at once or from the event loop, is open once what the action
    // posted has been delivered.
    if (!waitForPostedEvents())
        return -1;
    answerOpenMenu();
    return popups;
}
