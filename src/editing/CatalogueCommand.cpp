// SPDX-License-Identifier: GPL-3.0-or-later
#include "editing/CatalogueCommand.h"

#include "store/DataManager.h"
#include "store/FieldLengths.h"

namespace {

// Enough to recognise an item in a tool tip or the status bar; a name can be megabytes long.
constexpr int ShortNameLength = 40;

} // namespace

CatalogueCommand::CatalogueCommand(const Catalogue &catalogue) : m_catalogue(catalogue) {}

bool CatalogueCommand::runStep(void (CatalogueCommand::*change)(), void (CatalogueCommand::*putBack)())
{
    DataManager *store = m_catalogue.store;
    bool stored = false;
    {
        ChangeScope scope = store->openChange();
        (this->*change)();
        stored = scope.commit();
        // Still inside the refused change, whose writes are all skipped.
        if (!stored)
            (this->*putBack)();
    }
    m_failure = stored ? QString() : store->lastWriteError();
    return stored;
}

bool CatalogueCommand::perform()
{
    m_applied = runStep(&CatalogueCommand::firstForward, &CatalogueCommand::putBackFirst);
    return m_applied;
}

void CatalogueCommand::redo()
{
    // QUndoStack::push redoes a command that perform() has already carried out.
    if (m_applied)
        return;
    m_applied = runStep(&CatalogueCommand::forward, &CatalogueCommand::putBackForward);
}

void CatalogueCommand::undo()
{
    if (!m_applied)
        return;
    m_applied = !runStep(&CatalogueCommand::backward, &CatalogueCommand::putBackBackward);
}

QString shortName(const QString &name)
{
    return FieldLengths::elided(name.left(ShortNameLength * 4).simplified(), ShortNameLength);
}
