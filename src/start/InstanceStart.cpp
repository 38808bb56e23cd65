// SPDX-License-Identifier: GPL-3.0-or-later
#include "start/InstanceStart.h"

#include "instance/ActivationToken.h"
#include "instance/InstanceMessageFrame.h"
#include "instance/LocalSocketConnection.h"
#include "instance/OwnerLock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <chrono>
#include <cstdio>
#include <thread>

Q_LOGGING_CATEGORY(lcSingleInstance, "pexo.app.singleinstance")
// Moments of a start on the wall clock, for the summon benchmark
// (QT_LOGGING_RULES="pexo.app.start.debug=true").
Q_LOGGING_CATEGORY(lcStart, "pexo.app.start", QtInfoMsg)

void logStartMoment(const char *moment)
{
    // The early return keeps the clock from being read unless the debug level is switched on for
    // pexo.app.start. That category defaults to info, so by default nothing is written.
    if (!lcStart().isDebugEnabled())
        return;
    const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    // Writes the moment's name, then microseconds since the Unix epoch on the wall clock. The
    // start program and the instance program log on the same clock, so their moments can be
    // compared.
    qCDebug(lcStart, "%s %lld", moment, static_cast<long long>(now.count()));
}

namespace {

// Start, Show and every action not listed fall to Show, so a plain start summons the running
// instance. Help, Version and Invalid also land here, but decide() ends them before anything is
// delivered.
InstanceCommand::Kind commandKind(CommandLine::Action action)
{
    switch (action) {
    case CommandLine::Action::Toggle:
        return InstanceCommand::Kind::Toggle;
    case CommandLine::Action::Quit:
        return InstanceCommand::Kind::Quit;
    case CommandLine::Action::Export:
        return InstanceCommand::Kind::Export;
    case CommandLine::Action::Import:
        return InstanceCommand::Kind::Import;
    default:
        return InstanceCommand::Kind::Show;
    }
}

// Every message of this file is looked up under the translation context "InstanceStart".
QString tr(const char *text)
{
    return QCoreApplication::translate("InstanceStart", text);
}

// An empty text writes nothing. The flush puts the text out before the process ends.
void print(FILE *stream, const QString &text)
{
    if (text.isEmpty())
        return;
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

} // namespace

InstanceClaim::InstanceClaim(const InstanceIdentity &identity, std::unique_ptr<OwnerLock> programLock,
                             std::unique_ptr<OwnerLock> catalogueLock)
    : m_identity(identity), m_programLock(std::move(programLock)), m_catalogueLock(std::move(catalogueLock))
{}

// The locks are reset explicitly, so the catalogue lock is released before the program lock
// whatever order the members are declared in.
InstanceClaim::~InstanceClaim()
{
    m_catalogueLock.reset();
    m_programLock.reset();
}

// A socket is listed only for a lock that was actually acquired. After a Failed tryAcquire the
// process runs unchecked and listens on neither name. When both locks are held, the program socket
// comes first.
QStringList InstanceClaim::socketPaths() const
{
    QStringList paths;
    if (m_programLock && m_programLock->isAcquired())
        paths << m_identity.program.socketPath;
    if (m_catalogueLock && m_catalogueLock->isAcquired())
        paths << m_identity.catalogue.socketPath;
    return paths;
}

InstanceStart::InstanceStart(const CommandLine &commandLine, const std::optional<InstanceIdentity> &identity,
                             const Timing &timing, Mode mode)
    : m_commandLine(commandLine), m_identity(identity), m_timing(timing), m_mode(mode)
{
    m_command.kind = commandKind(commandLine.action);
    if (m_command.kind == InstanceCommand::Kind::Export || m_command.kind == InstanceCommand::Kind::Import)
        m_command.path = QFileInfo(commandLine.path).absoluteFilePath(); // the instance may run elsewhere
    // The activation token of this process goes with every command, Quit included.
    m_command.activationToken = ActivationToken::ofThisProcess();
}

InstanceStart::~InstanceStart() = default;

// Without an identity (no runtime folder), the catalogue folder falls back to the working folder
// of this process.
QString InstanceStart::catalogueFolder() const
{
    return m_identity ? m_identity->catalogueFolder : QDir::currentPath();
}

// Every argv entry, argv[0] included, is converted with the local 8-bit encoding before
// CommandLine::parse sees it.
std::unique_ptr<InstanceStart> InstanceStart::begin(int argc, char **argv, const QString &programFile,
                                                    Mode mode)
{
    logStartMoment("begin");
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine commandLine = CommandLine::parse(arguments);

    // Help, version and mistakes are answered without looking at anything: not even the runtime
    // folder, which might have to be created.
    std::optional<InstanceIdentity> identity;
    switch (commandLine.action) {
    case CommandLine::Action::Help:
    case CommandLine::Action::Version:
    case CommandLine::Action::Invalid:
        break;
    default:
        // ofProgram may give no identity when there is no runtime folder. decide() then goes on
        // without any single-instance check.
        identity = InstanceIdentity::ofProgram(programFile);
    }

    // Default Timing allows 5 s to answer, 10 s to quit and 120 s for a reply, with 20 ms between
    // tries.
    auto start = std::make_unique<InstanceStart>(commandLine, identity, Timing(), mode);
    start->decide();
    return start;
}

void InstanceStart::printOutput() const
{
    print(stdout, m_output);
    print(stderr, m_errorOutput);
}

// attempt() is retried every retryMs until it reports Done or answerMs has passed; with the
// defaults that is at most about 250 tries in 5 s. deliver() uses the same m_deadline for send and
// receive, so a slow connection cannot stretch the total wait.
InstanceStart::Outcome InstanceStart::decide()
{
    switch (m_commandLine.action) {
    case CommandLine::Action::Help:
    case CommandLine::Action::Version:
        m_output = m_commandLine.text;
        finish(0);
        return m_outcome;
    case CommandLine::Action::Invalid:
        m_errorOutput = m_commandLine.text;
        finish(1);
        return m_outcome;
    default:
        break;
    }

    if (!m_identity) {
        // Nobody can be found without a runtime folder: --quit has nothing to end, anything else runs.
        if (m_commandLine.action == CommandLine::Action::Quit) {
            finish(0);
        } else if (m_mode == Mode::HandOverOnly) {
            m_outcome = Outcome::LeftToInstanceProgram;
        } else {
            m_outcome = Outcome::RunInstance;
            // A command that expects a reply is kept in m_pending, for this process to carry out
            // itself once it runs unchecked.
            if (m_command.expectsReply())
                m_pending = m_command;
        }
        return m_outcome;
    }

    m_deadline = QDeadlineTimer(m_timing.answerMs);
    for (;;) {
        if (attempt() == Step::Done)
            return m_outcome;
        if (m_deadline.hasExpired()) {
            // answerMs / 1000 truncates: the default 5000 gives "within 5 seconds", and 1500 would
            // give 1.
            refuse(Outcome::NoAnswer, tr("Pexo is running already but did not answer within %1 seconds.")
                                          .arg(m_timing.answerMs / 1000));
            return m_outcome;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(m_timing.retryMs));
    }
}

InstanceStart::Step InstanceStart::attempt()
{
    const InstanceIdentity &identity = *m_identity;
    // A quit only looks: it must not leave lock files behind when nothing runs.
    if (m_commandLine.action == CommandLine::Action::Quit || m_mode == Mode::HandOverOnly)
        return lookForOwner();

    // The OwnerLock objects are made on the first try and reused on later tries.
    if (!m_programLock)
        m_programLock = std::make_unique<OwnerLock>(identity.program.lockPath);
    // HeldByOther means this program file already runs, so the command goes to it over the program
    // socket and the catalogue is not looked at.
    switch (m_programLock->tryAcquire()) {
    case OwnerLock::Result::HeldByOther:
        return deliver(identity.program.socketPath, identity.program.lockPath);
    case OwnerLock::Result::Failed:
        // m_unchecked stays set across retries, so the warning is written once. The start then
        // goes on to the catalogue lock as though it owned the program name.
        if (!m_unchecked)
            qCWarning(lcSingleInstance)
                << "Cannot take" << identity.program.lockPath << m_programLock->errorString()
                << "; running without single-instance check";
        m_unchecked = true;
        break;
    case OwnerLock::Result::Acquired:
        break;
    }

    if (!m_catalogueLock)
        m_catalogueLock = std::make_unique<OwnerLock>(identity.catalogue.lockPath);
    // Failed on the catalogue lock is treated like Acquired. This process becomes the instance
    // without knowing whether another copy uses the catalogue.
    switch (m_catalogueLock->tryAcquire()) {
    case OwnerLock::Result::Failed:
        qCWarning(lcSingleInstance) << "Cannot take" << identity.catalogue.lockPath
                                    << m_catalogueLock->errorString()
                                    << "; not checking whether another Pexo uses this catalogue";
        Q_FALLTHROUGH();
    case OwnerLock::Result::Acquired:
        m_outcome = Outcome::RunInstance;
        if (m_command.expectsReply())
            m_pending = m_command;
        return Step::Done;
    case OwnerLock::Result::HeldByOther:
        break;
    }

    // Another copy of the program works on this folder's catalogue.
    m_programLock->release();
    // The program lock was released just above, so this process holds no name while it waits or
    // refuses; the next attempt takes it again.
    if (m_commandLine.action == CommandLine::Action::Start) {
        // It answers connections unless it is ending; then this start runs once it is gone.
        LocalSocketConnection probe;
        // A refusal comes only after a successful connection. Until then Retry keeps the loop
        // going, and once the answer deadline passes, decide() reports NoAnswer.
        if (!probe.connectTo(identity.catalogue.socketPath))
            return Step::Retry;
        return refuse(Outcome::CatalogueInUse,
                      tr("The catalogue in the folder %1 is in use by another Pexo that is running.")
                          .arg(QDir::toNativeSeparators(identity.catalogueFolder)));
    }
    // Other commands go to the copy that holds the catalogue. For Quit, deliver() then waits on
    // the catalogue lock.
    return deliver(identity.catalogue.socketPath, identity.catalogue.lockPath);
}

// Tests the locks with isHeld and never takes them. The program owner is preferred to the
// catalogue owner. When neither lock is held, Quit ends with exit code 0 and anything else is left
// to the instance program. In HandOverOnly this also covers a plain start against a held
// catalogue, which the instance program then refuses.
InstanceStart::Step InstanceStart::lookForOwner()
{
    const InstanceIdentity &identity = *m_identity;
    if (OwnerLock::isHeld(identity.program.lockPath))
        return deliver(identity.program.socketPath, identity.program.lockPath);
    // A plain start is refused by another copy that holds the catalogue, and the refusal is the
    // instance program's to tell.
    if (m_commandLine.action != CommandLine::Action::Start && OwnerLock::isHeld(identity.catalogue.lockPath))
        return deliver(identity.catalogue.socketPath, identity.catalogue.lockPath);
    if (m_commandLine.action == CommandLine::Action::Quit)
        return finish(0);
    m_outcome = Outcome::LeftToInstanceProgram;
    return Step::Done;
}

// Sends one frame and waits for a single acknowledgement byte. Export and Import then wait for a
// framed reply, and Quit waits for the owner's lock to go free. Every failure after the
// acknowledgement ends the start with exit code 1 instead of Retry, so an acknowledged command is
// not sent twice.
InstanceStart::Step InstanceStart::deliver(const QString &socketPath, const QString &lockPath)
{
    const std::optional<QByteArray> frame = InstanceMessageFrame::encode(m_command.encode());
    // encode() gives nothing when the message does not fit a frame; that is reported as a file
    // name that is too long.
    if (!frame) {
        m_errorOutput = QStringLiteral("pexo: ") + tr("the file name is too long") + QLatin1Char('\n');
        return finish(1);
    }

    // Any failure before the acknowledgement is tried again: the instance may be ending, and then
    // its names become free for this start.
    LocalSocketConnection connection;
    if (!connection.connectTo(socketPath))
        return Step::Retry;
    logStartMoment("connected");
    if (!connection.send(*frame, m_deadline))
        return Step::Retry;
    QByteArray ack;
    // The receive completes as soon as any byte has arrived. Only that first byte is compared with
    // the acknowledgement value.
    const auto oneByte = [](QByteArrayView received) { return !received.isEmpty(); };
    if (!connection.receive(&ack, oneByte, 1, m_deadline) || ack.at(0) != InstanceMessageFrame::ack)
        return Step::Retry;
    logStartMoment("acknowledged");

    if (m_command.expectsReply()) {
        QByteArray bytes;
        // Reading goes on until decode no longer reports Incomplete, meaning the frame is whole or
        // known to be malformed. It is bounded by one header plus the largest message.
        const auto whole = [](QByteArrayView received) {
            return InstanceMessageFrame::decode(received).status != InstanceMessageFrame::Status::Incomplete;
        };
        // The reply gets its own replyMs deadline (120 s by default) instead of the answer
        // deadline, because an export or import can take long.
        const bool received = connection.receive(&bytes, whole,
                                                 InstanceMessageFrame::headerSize +
                                                     qsizetype(InstanceMessageFrame::maxMessageBytes),
                                                 QDeadlineTimer(m_timing.replyMs));
        const InstanceMessageFrame::Decoded decoded = InstanceMessageFrame::decode(bytes);
        // A timed-out read, a malformed frame and an undecodable reply all end as "did not say how
        // it went".
        const std::optional<InstanceReply> reply =
            received && decoded.status == InstanceMessageFrame::Status::Complete
                ? InstanceReply::decode(decoded.message)
                : std::nullopt;
        if (!reply) {
            m_errorOutput =
                QStringLiteral("pexo: ") + tr("the running Pexo did not say how it went") + QLatin1Char('\n');
            return finish(1);
        }
        // A reply that is not done carries its reason in the text, which goes to standard error
        // with exit code 1. The text of a done reply, if any, goes to standard output.
        if (!reply->done) {
            m_errorOutput = QStringLiteral("pexo: ") + reply->text + QLatin1Char('\n');
            return finish(1);
        }
        if (!reply->text.isEmpty())
            m_output = reply->text + QLatin1Char('\n');
        return finish(0);
    }

    // Quit succeeds only once the owner's lock is free. lockPath is the lock of the name the
    // command was sent to, the program's or the catalogue's.
    if (m_command.kind == InstanceCommand::Kind::Quit && !waitUntilEnded(lockPath)) {
        m_errorOutput = QStringLiteral("pexo: ") +
                        tr("the running Pexo did not end within %1 seconds").arg(m_timing.quitMs / 1000) +
                        QLatin1Char('\n');
        return finish(1);
    }
    return finish(0);
}

// Polls isHeld every retryMs until quitMs passes, which with the defaults is about 500 checks in
// 10 s.
bool InstanceStart::waitUntilEnded(const QString &lockPath)
{
    const QDeadlineTimer deadline(m_timing.quitMs);
    while (OwnerLock::isHeld(lockPath)) {
        if (deadline.hasExpired())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(m_timing.retryMs));
    }
    return true;
}

// Sets only the outcome and the exit code. Any output texts stay as the caller set them.
InstanceStart::Step InstanceStart::finish(int exitCode)
{
    m_outcome = Outcome::Finished;
    m_exitCode = exitCode;
    return Step::Done;
}

// A refusal keeps its own outcome (CatalogueInUse or NoAnswer), so a caller can tell it from
// Finished. Every refusal gives exit code 1.
InstanceStart::Step InstanceStart::refuse(Outcome outcome, const QString &text)
{
    m_outcome = outcome;
    m_exitCode = 1;
    m_errorOutput = QStringLiteral("pexo: ") + text + QLatin1Char('\n');
    return Step::Done;
}

// Only RunInstance yields a claim, and the locks move into it. Without an identity, an empty
// InstanceIdentity is used. No lock was made in that case, so the claim's socketPaths() is empty.
std::unique_ptr<InstanceClaim> InstanceStart::takeClaim()
{
    if (m_outcome != Outcome::RunInstance)
        return nullptr;
    return std::make_unique<InstanceClaim>(m_identity.value_or(InstanceIdentity()), std::move(m_programLock),
                                           std::move(m_catalogueLock));
}
