#pragma once

class CategoryItemModel;
class DataManager;
class QTreeView;

// What an undoable change works on: the catalogue file, the models that show it, and the tree whose
// open and closed categories a change keeps as they were (null when there is no view).
struct Catalogue
{
    DataManager *store = nullptr;
    CategoryItemModel *model = nullptr;
    QTreeView *tree = nullptr;
};
