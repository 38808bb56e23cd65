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
#include <QtTest>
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

    // Shows the widget that holds the tree and lets the grids lay out their icons (from a timer).
    static bool show(QWidget *window)
    {
        window->show();
        if (!QTest::qWaitForWindowExposed(window))
            return false;
        QTest::qWait(150);
        return true;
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
// close it, for example by triggering one of its actions). Returns how many menus opened.
inline int popupsDuring(const std::function<void()> &action, const std::function<void(QMenu *)> &answer)
{
    int popups = 0;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&]() {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            ++popups;
            answer(menu);
        }
    });
    timer.start();
    action();
    // A menu opened without blocking would show up here.
    QTest::qWait(20);
    return popups;
}
