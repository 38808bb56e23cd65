// SPDX-License-Identifier: GPL-3.0-or-later
#include "editing/RunItemCommands.h"

#include "models/CategoryItemModel.h"
#include "store/Category.h"
#include "store/DataManager.h"
#include "store/RunItem.h"

#include <QCoreApplication>
#include <QImage>

namespace {

// Translates under the EditHistory context, so these commands' texts share one context with the
// history's own status messages; `n` picks the plural form for %n, and -1 means none.
QString tr(const char *text, int n = -1)
{
    return QCoreApplication::translate("EditHistory", text, nullptr, n);
}

// Decodes the picture the fields carry, from the stored bytes when there are any and from the
// pixmap otherwise, so sameAs compares pictures rather than the way they are held.
QImage pictureOf(const RunItemFields &fields)
{
    const QImage image =
        fields.encodedIcon.isNull() ? fields.icon.toImage() : QImage::fromData(fields.encodedIcon);
    // A null image stays null, so two missing icons compare equal; a decoded one is brought to the
    // single format ARGB32 before the comparison.
    return image.isNull() ? image : image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// The pixmap is taken only when the item has no encoded bytes, so at most one of icon and
// encodedIcon is filled and applyTo can tell which one to write back.
RunItemFields RunItemFields::of(const RunItem &item)
{
    RunItemFields fields;
    fields.name = item.name();
    fields.filePath = item.filePath();
    fields.arguments = item.arguments();
    fields.workingDirectory = item.workingDirectory();
    fields.iconPath = item.iconPath();
    fields.encodedIcon = item.encodedIcon();
    if (fields.encodedIcon.isNull())
        fields.icon = item.icon();
    return fields;
}

void RunItemFields::applyTo(RunItem &item) const
{
    item.setName(name);
    item.setFilePath(filePath);
    item.setArguments(arguments);
    item.setWorkingDirectory(workingDirectory);
    item.setIconPath(iconPath);
    // Stored bytes take precedence, so fields captured by of() put the item's original bytes back
    // instead of a re-encoded pixmap.
    if (encodedIcon.isNull())
        item.setIcon(icon);
    else
        item.setEncodedIcon(encodedIcon);
}

// Texts must match exactly, but icons match by decoded picture, so fields holding bytes and fields
// holding a pixmap of the same picture count as the same.
bool RunItemFields::sameAs(const RunItemFields &other) const
{
    return name == other.name && filePath == other.filePath && arguments == other.arguments &&
           workingDirectory == other.workingDirectory && iconPath == other.iconPath &&
           pictureOf(*this) == pictureOf(other);
}

// Starts with the one item and a placeholder index of -1; backward records the real place when it
// takes the item out.
AddRunItemsCommand::AddRunItemsCommand(const Catalogue &catalogue, RunItem *runItem, Category *category,
                                       int batch)
    : CatalogueCommand(catalogue), m_category(category), m_items{runItem}, m_indexes{-1}, m_batch(batch)
{
    updateText();
}

// While not applied, the items are out of the catalogue and belong to this command; once applied
// they sit in their category and are not deleted here.
AddRunItemsCommand::~AddRunItemsCommand()
{
    if (!isApplied())
        qDeleteAll(m_items);
}

// Every add command shares this id, so QUndoStack offers each newly pushed add to mergeWith on the
// top command.
int AddRunItemsCommand::id() const
{
    return 1;
}

// Merges only a command of the same batch and category, and only when both are applied, so a
// refused add never joins a step that was written. Example: one drop of three files gets one batch
// number; the second and third pushes fold into the first, which then reads "Add 3 items".
bool AddRunItemsCommand::mergeWith(const QUndoCommand *other)
{
    const auto *added = dynamic_cast<const AddRunItemsCommand *>(other);
    if (!added || added->m_batch != m_batch || added->m_category != m_category || !added->isApplied() ||
        !isApplied())
        return false;
    // Both are done, so the items belong to their category, not to the commands.
    m_items += added->m_items;
    // Appended in step with m_items, so m_indexes.at(i) stays the place of m_items.at(i).
    m_indexes += added->m_indexes;
    updateText();
    return true;
}

void AddRunItemsCommand::updateText()
{
    if (m_items.size() == 1)
        setText(tr("Add \u201c%1\u201d").arg(shortName(m_items.first()->name())));
    else
        setText(tr("Add %n items", int(m_items.size())));
}

// Only m_items.first() is stored here: each item starts in a command of its own and joins another
// only by a merge after its first run.
void AddRunItemsCommand::firstForward()
{
    RunItem *item = m_items.first();
    // With the category gone, the QPointer is null and nothing is stored or shown.
    if (!m_category)
        return;
    // Last in its category, where a new item always goes.
    item->setCategoryId(m_category->id());
    // The position is the current count. Example: a category with items at 0 to 3 gives position
    // 4.
    item->setPosition(int(m_category->runItems().count()));
    // The model gets the item only after the store has accepted it.
    if (m_catalogue.store->addRunItem(item))
        m_catalogue.model->addRunItemToCategory(item, m_category);
}

// Takes the item back out of the model and clears the key the store gave it, leaving it unstored
// like a new item.
void AddRunItemsCommand::putBackFirst()
{
    RunItem *item = m_items.first();
    m_catalogue.model->takeRunItem(item);
    item->setId(0);
}

// Inserts first to last at the indexes backward recorded, so earlier places are already filled
// when later ones go in; id 0 marks each item as unstored.
void AddRunItemsCommand::forward()
{
    // Back to where they were, with new keys: the category's position write stores each of them.
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        m_items.at(i)->setId(0);
        m_catalogue.model->insertRunItem(m_items.at(i), m_category, m_indexes.at(i));
    }
}

// Walks last to first and records each index before removing the item, so removing a later item
// never shifts an earlier one's recorded place. Example: added items at 2 and 3 are recorded as 3,
// then 2.
void AddRunItemsCommand::backward()
{
    for (qsizetype i = m_items.size() - 1; i >= 0; --i) {
        RunItem *item = m_items.at(i);
        m_indexes[i] = m_category ? int(m_category->runItems().indexOf(item)) : -1;
        m_catalogue.model->takeRunItem(item);
        m_catalogue.store->deleteRunItem(item);
    }
    // The remaining items are renumbered in the store only when some remain.
    if (m_category && !m_category->runItems().isEmpty())
        m_catalogue.store->updateItemPositions(m_category);
}

// Takes every item out of the model again, reversing the insertions forward made there.
void AddRunItemsCommand::putBackForward()
{
    for (RunItem *item : std::as_const(m_items))
        m_catalogue.model->takeRunItem(item);
}

// Reinserts the items first to last at the indexes backward recorded, reversing its removals from
// the model.
void AddRunItemsCommand::putBackBackward()
{
    // Their rows are still in the file: they come back with their keys.
    for (qsizetype i = 0; i < m_items.size(); ++i)
        m_catalogue.model->insertRunItem(m_items.at(i), m_category, m_indexes.at(i));
}

// The item is already out of the model; `index` is the place it left, which is where showAgain
// puts it.
DeleteRunItemCommand::DeleteRunItemCommand(const Catalogue &catalogue, RunItem *runItem, Category *category,
                                           int index)
    : CatalogueCommand(catalogue), m_item(runItem), m_category(category), m_index(index)
{
    setText(tr("Delete \u201c%1\u201d").arg(shortName(runItem->name())));
}

// Owns the item only while the deletion stands; after an undo the item is back in its category and
// is not deleted here.
DeleteRunItemCommand::~DeleteRunItemCommand()
{
    if (isApplied())
        delete m_item;
}

void DeleteRunItemCommand::writeDeletion()
{
    m_catalogue.store->deleteRunItem(m_item);
    // The items behind it moved up a place.
    if (m_category && !m_category->runItems().isEmpty())
        m_catalogue.store->updateItemPositions(m_category);
}

void DeleteRunItemCommand::showAgain()
{
    m_catalogue.model->insertRunItem(m_item, m_category, m_index);
}

// The model took the item out before this command was made, so the first run only writes the
// deletion.
void DeleteRunItemCommand::firstForward()
{
    writeDeletion();
}

void DeleteRunItemCommand::putBackFirst()
{
    showAgain();
}

// On redo the model gives the item up first and the deletion is written after, the same state as
// the first run reached.
void DeleteRunItemCommand::forward()
{
    m_catalogue.model->takeRunItem(m_item);
    writeDeletion();
}

// Reverses forward's removal from the model, back to the recorded index.
void DeleteRunItemCommand::putBackForward()
{
    showAgain();
}

void DeleteRunItemCommand::backward()
{
    // Keys are never handed out twice: the item comes back where it was under a new one, which the
    // category's position write gives it.
    m_item->setId(0);
    showAgain();
}

// The source and the item's index in it are read here, before any move, for backward; the index is
// -1 when the item has no category.
MoveRunItemCommand::MoveRunItemCommand(const Catalogue &catalogue, RunItem *runItem, Category *target,
                                       int index)
    : CatalogueCommand(catalogue), m_item(runItem), m_source(catalogue.model->categoryOfRunItem(runItem)),
      m_sourceIndex(m_source ? int(m_source->runItems().indexOf(runItem)) : -1), m_target(target),
      m_targetIndex(index)
{
    setText(tr("Move \u201c%1\u201d").arg(shortName(runItem->name())));
}

// After the first move, the asked-for index is replaced by the place the item actually took.
// Example: index 10 into a category that ends up with 4 items records 3.
void MoveRunItemCommand::firstForward()
{
    forward();
    // Where it really landed: a place past the end is the last one.
    if (m_target)
        m_targetIndex = int(m_target->runItems().indexOf(m_item));
}

void MoveRunItemCommand::forward()
{
    m_catalogue.model->relocateRunItem(m_item, m_target, m_targetIndex);
}

// Returns the item to the source and index recorded in the constructor.
void MoveRunItemCommand::backward()
{
    m_catalogue.model->relocateRunItem(m_item, m_source, m_sourceIndex);
}

// The current fields are captured before any change, so backward can write them back.
EditRunItemCommand::EditRunItemCommand(const Catalogue &catalogue, RunItem *runItem,
                                       const RunItemFields &after)
    : CatalogueCommand(catalogue), m_item(runItem), m_before(RunItemFields::of(*runItem)), m_after(after)
{
    setText(tr("Edit \u201c%1\u201d").arg(shortName(after.name)));
}

// Sets the fields on the item, writes the item to the store, then has the model refresh it, in
// that order.
void EditRunItemCommand::write(const RunItemFields &fields)
{
    fields.applyTo(*m_item);
    m_catalogue.store->updateRunItem(m_item);
    m_catalogue.model->refreshRunItem(m_item);
}

void EditRunItemCommand::forward()
{
    write(m_after);
}

void EditRunItemCommand::backward()
{
    write(m_before);
}
