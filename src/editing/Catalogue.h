// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class CategoryItemModel;
class DataManager;
class QTreeView;

// What an undoable change works on: the catalogue file, the models that show it, and the tree whose
// open and closed categories a change keeps as they were (null when there is no view). The model's
// runItemPositionChanged and runItemMoved reach the store's slots (the controller's wiring): the
// positions and categories that a command changes through the model are written that way.
struct Catalogue
{
    DataManager *store = nullptr;
    CategoryItemModel *model = nullptr;
    QTreeView *tree = nullptr;
};
