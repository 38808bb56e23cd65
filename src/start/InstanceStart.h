// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "instance/InstanceCommand.h"
#include "instance/InstanceIdentity.h"
#include "start/CommandLine.h"

#include <QDeadlineTimer>
#include <QStringList>
#include <memory>
#include <optional>

class OwnerLock;

// Writes the moment on the wall clock (microseconds) when the logging category pexo.app.start is
// enabled for debug messages; the summon benchmark reads them.
void logStartMoment(const char *moment);

// The names this process owns once it runs as the instance: the lock of its program file and the
// lock of its catalogue folder, with the sockets to listen on. The catalogue's name is given up
// first, so that a start waiting for both never finds the program free and the catalogue taken.
class InstanceClaim
{
public:
    InstanceClaim(const InstanceIdentity &identity, std::unique_ptr<OwnerLock> programLock,
                  std::unique_ptr<OwnerLock> catalogueLock);
    ~InstanceClaim();
    InstanceClaim(const InstanceClaim &) = delete;
    InstanceClaim &operator=(const InstanceClaim &) = delete;

    // The sockets of the names this process owns; nothing when it could not check (no runtime folder).
    QStringList socketPaths() const;
    QString catalogueFolder() const { return m_identity.catalogueFolder; }

private:
    InstanceIdentity m_identity;
    std::unique_ptr<OwnerLock> m_programLock;
    std::unique_ptr<OwnerLock> m_catalogueLock;
};

// What one start of the program does, decided before any Qt application object or display connection
// exists, so that a start that hands over to a running instance costs little more than the process
// start itself:
// - --help and --version print and end; nothing is opened or created;
// - when this program file already runs (same user and login session), the command goes to it (a
//   plain start is --show) and this process ends;
// - when another Pexo (any copy of the program) holds the catalogue of the working folder, a command
//   goes to that one instead, and a plain start is refused: a message box names the folder and the
//   exit code is 1;
// - --quit with nothing running does nothing;
// - otherwise this process owns both names and runs as the instance (see takeClaim), or, for an
//   --export or --import, does that itself without a window (see pendingCommand).
// A running instance that does not answer is tried again until the deadline: one that is ending
// closes its channel first and gives up its names when it is gone, and then this start runs afresh.
//
// The start program (app/StartProgram), which links no GUI library so that a summon costs little,
// only hands over (Mode::HandOverOnly): whatever it cannot hand to a running instance it leaves to the
// instance program, which decides again in full.
class InstanceStart
{
public:
    enum class Mode
    {
        Decide,       // decide everything; this process may become the instance
        HandOverOnly, // only look for a running instance to take the command; take no names
    };

    struct Timing
    {
        int answerMs = 5000;  // for the running instance to take the command
        int quitMs = 10000;   // for it to end after --quit
        int replyMs = 120000; // for the outcome of --export and --import
        int retryMs = 20;     // pause between two tries
    };

    InstanceStart(const CommandLine &commandLine, const std::optional<InstanceIdentity> &identity,
                  const Timing &timing, Mode mode = Mode::Decide);
    ~InstanceStart();
    InstanceStart(const InstanceStart &) = delete;
    InstanceStart &operator=(const InstanceStart &) = delete;

    // Reads the command line and decides for `programFile`, the instance program whose running
    // instance is looked for (see InstanceIdentity::ofProgram). Prints nothing: see printOutput().
    static std::unique_ptr<InstanceStart> begin(int argc, char **argv, const QString &programFile, Mode mode);

    enum class Outcome
    {
        RunInstance,           // this process owns the names: takeClaim(), then pendingCommand()
        Finished,              // end with exitCode()
        CatalogueInUse,        // another Pexo holds the catalogue of this folder: refuse (exit code 1)
        NoAnswer,              // a Pexo runs but did not take the command in time (exit code 1)
        LeftToInstanceProgram, // HandOverOnly found nobody to take the command
    };
    // Decides once; output for the user is in output() and errorOutput().
    Outcome decide();
    Outcome outcome() const { return m_outcome; }

    int exitCode() const { return m_exitCode; }
    QString output() const { return m_output; }
    QString errorOutput() const { return m_errorOutput; }
    // Writes output() to the standard output and errorOutput() to the standard error.
    void printOutput() const;
    std::unique_ptr<InstanceClaim> takeClaim();
    // The command this process carries out itself, without a window, while it owns the names (an
    // --export or --import given when no Pexo held them); empty when it runs as the instance.
    std::optional<InstanceCommand> pendingCommand() const { return m_pending; }
    QString catalogueFolder() const;
    // Whether a refusal is told in a message box: a plain start comes from a menu or a click, where
    // nobody reads the terminal.
    bool refusalNeedsMessageBox() const { return m_commandLine.action == CommandLine::Action::Start; }

private:
    enum class Step
    {
        Done,
        Retry,
    };
    Step attempt();
    Step lookForOwner();
    Step deliver(const QString &socketPath, const QString &lockPath);
    Step finish(int exitCode);
    Step refuse(Outcome outcome, const QString &text);
    bool waitUntilEnded(const QString &lockPath);

    CommandLine m_commandLine;
    std::optional<InstanceIdentity> m_identity;
    Timing m_timing;
    Mode m_mode;
    QDeadlineTimer m_deadline;
    InstanceCommand m_command;
    std::unique_ptr<OwnerLock> m_programLock;
    std::unique_ptr<OwnerLock> m_catalogueLock;
    Outcome m_outcome = Outcome::Finished;
    int m_exitCode = 0;
    QString m_output;
    QString m_errorOutput;
    std::optional<InstanceCommand> m_pending;
    bool m_unchecked = false;
};
