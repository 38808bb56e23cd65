#include "store/DataManager.h"

// Placeholder bodies until the store implementation lands.
DataManager::DataManager(QObject *parent) : QObject(parent) {}
DataManager::~DataManager() = default;
QList<Category *> DataManager::loadCategories() { return {}; }
bool DataManager::vacuum() { return false; }
Category *DataManager::addCategory(int, const QString &) { return nullptr; }
RunItem *DataManager::addRunItem(RunItem *) { return nullptr; }
bool DataManager::deleteCategory(Category *) { return false; }
bool DataManager::deleteRunItem(RunItem *) { return false; }
void DataManager::updateCategory(Category *) {}
void DataManager::updateRunItem(RunItem *) {}
void DataManager::updateRunItemCateogry(RunItem *) {}
void DataManager::updateItemPositions(Category *) {}
void DataManager::openDatabase() {}
bool DataManager::beginTransaction() { return false; }
bool DataManager::logError(const QSqlQuery &) { return false; }
