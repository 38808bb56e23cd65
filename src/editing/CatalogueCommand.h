// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editing/Catalogue.h"

#include <QString>
#include <QUndoCommand>

// One change of the user's that can be undone and redone. Every step of it (the first one, each undo,
// each redo) changes the models and writes the change to the catalogue as one transaction. When the
// catalogue refuses the write (a full disk, a file that became read-only), the step puts the models
// back as they were, the command stays where it was (applied or not), and failure() says why: the
// user never sees a change that is not in the file.
//
// Commands name the records they change by the objects themselves, which outlive every key: an item
// brought back after a delete gets a new key from the catalogue but stays the same object, so the
// commands before it on the stack still find it. While a record is out of the catalogue (deleted, or
// added and undone), the command that took it out owns it.
class CatalogueCommand : public QUndoCommand
{
public:
    Q_DISABLE_COPY_MOVE(CatalogueCommand)

    // Carries the change out for the first time, before the command goes on the stack; false when
    // the catalogue refused it, and nothing changed.
    bool perform();
    // Undo and redo of the stack; each does nothing when the command is already undone or done.
    void redo() final;
    void undo() final;

    bool isApplied() const { return m_applied; }
    // Why the last step was refused, in the catalogue's words; empty when it went through.
    const QString &failure() const { return m_failure; }

protected:
    explicit CatalogueCommand(const Catalogue &catalogue);

    // The change and its reverse, both made inside one transaction of the store. Each changes the
    // models and has the store write it (through the models' signals or by itself).
    virtual void forward() = 0;
    virtual void backward() = 0;
    // The first time: by default the same as forward. A change that the views made before the
    // command existed (a Delete key press) only writes it here.
    virtual void firstForward() { forward(); }

    // After a refused step, the models are put back without writing anything (the store skips every
    // write of a refused change). By default the reverse step does that.
    virtual void putBackFirst() { putBackForward(); }
    virtual void putBackForward() { backward(); }
    virtual void putBackBackward() { forward(); }

    const Catalogue m_catalogue;

private:
    bool runStep(void (CatalogueCommand::*change)(), void (CatalogueCommand::*putBack)());

    bool m_applied = false;
    QString m_failure;
};

// A name as the texts of the undo history show it: long names are cut short.
QString shortName(const QString &name);
