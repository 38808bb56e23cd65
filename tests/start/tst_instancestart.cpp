// SPDX-License-Identifier: GPL-3.0-or-later
// What a start of the program decides before it builds anything: run as the instance, hand its command
// to the instance that runs (the same program file, or another copy that holds the catalogue of the
// folder), or be refused. The instances are real processes (tests/helpers/single_instance_probe
// --instance, which starts the way the program does and carries commands out with stand-ins); the
// start under test runs in this process.

#include "../support/LineProcess.h"
#include "instance/LocalSocketListener.h"
#include "start/InstanceStart.h"

#include <QtTest>
#include <memory>
#include <unistd.h>

namespace {

// A shared upper bound for waits on child processes in these tests.
constexpr int kWaitMs = LineProcess::WaitMs;

// One instance process, read line by line.
class Instance : public LineProcess
{
public:
    // The probe's own options come before "--" and the program's command line after it, so the two
    // never mix. The folder is the catalogue folder the instance holds.
    Instance(const QString &program, const QString &folder, const QStringList &probeOptions,
             const QStringList &arguments, const QProcessEnvironment &environment)
        : LineProcess(program, QStringList{"--instance"} + probeOptions + QStringList{"--"} + arguments,
                      environment, folder)
    {}
};

// Holds a lock file the way an owner does, without listening anywhere: an instance that is ending,
// or one that hangs.
class LockHolder
{
public:
    LockHolder(const QString &path, const QString &seconds)
    {
        // flock takes the lock on path without waiting and without forking, so the process that
        // QProcess starts is the one holding it. "held" is printed only once the lock is taken,
        // and sleep keeps the lock for the given seconds until it goes with the process.
        process.start("flock", {"--exclusive", "--nonblock", "--no-fork", path, "sh", "-c",
                                "echo held; exec sleep " + seconds});
    }
    ~LockHolder()
    {
        // Killing and reaping the holder releases the lock even if the test failed before the
        // holder ended.
        process.kill();
        process.waitForFinished();
    }
    bool waitUntilHeld()
    {
        // True only when "held" arrived within kWaitMs, so the start under test never runs before
        // the lock is taken.
        return process.waitForReadyRead(kWaitMs) && process.readAllStandardOutput() == "held\n";
    }
    QProcess process;
};

// Whether a child process has ended (it may wait as a zombie until QProcess reaps it).
bool hasEnded(const QProcess &process)
{
    // /proc/<pid>/stat gives the process state. A process that QProcess no longer runs, or whose
    // entry is gone, counts as ended.
    QFile stat(QString("/proc/%1/stat").arg(process.processId()));
    if (process.state() == QProcess::NotRunning || !stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    // The state letter follows the last ')' and one space, since the command name in parentheses
    // can itself contain spaces or parentheses. Z means the process has exited but has not yet
    // been reaped.
    return line.mid(line.lastIndexOf(')') + 2, 1) == "Z";
}

// Default timing with only the answer wait changed, so a start facing a silent owner gives up
// quickly.
InstanceStart::Timing quickTiming(int answerMs = 5000)
{
    InstanceStart::Timing timing;
    timing.answerMs = answerMs;
    return timing;
}

} // namespace

class TestInstanceStart : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void nothingRuns_data();
    void nothingRuns();
    void quitWithNothingRunningCreatesNothing();
    void commandsReachTheRunningProgram_data();
    void commandsReachTheRunningProgram();
    void quitEndsTheInstance();
    void anotherCopyHoldsTheCatalogue_data();
    void anotherCopyHoldsTheCatalogue();
    void handOverOnlyTakesNoNames_data();
    void handOverOnlyTakesNoNames();
    void refusedStartOfARealCopy();
    void leftOverLockFilesAreTakenOver_data();
    void leftOverLockFilesAreTakenOver();
    void startWaitsForAnEndingOwner();
    void ownerThatNeverAnswers_data();
    void ownerThatNeverAnswers();

private:
    QProcessEnvironment environment() const;
    InstanceIdentity identity(const QString &program, const QString &folder) const;
    std::unique_ptr<InstanceStart> start(const QStringList &arguments, const QString &program = {},
                                         const QString &folder = {}, const InstanceStart::Timing &timing = {},
                                         InstanceStart::Mode mode = InstanceStart::Mode::Decide);
    std::unique_ptr<Instance> runInstance(const QStringList &probeOptions = {}, const QString &program = {},
                                          const QString &folder = {});
    QStringList runtimeEntries() const;
    bool everythingEarlierWasRead(Instance &instance, const QString &program);

    QString m_probe;
    std::unique_ptr<QTemporaryDir> m_runtime;
    std::unique_ptr<QTemporaryDir> m_folder;
};

void TestInstanceStart::init()
{
    // The probe lies beside this test binary. Its canonical path is what identity() and the
    // instances both use.
    m_probe =
        QFileInfo(QCoreApplication::applicationDirPath() + "/single_instance_probe").canonicalFilePath();
    QVERIFY2(QFileInfo(m_probe).isExecutable(), qPrintable(m_probe));
    // A fresh runtime folder and catalogue folder for each test, so lock and socket files from one
    // test never meet the next.
    m_runtime = std::make_unique<QTemporaryDir>();
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_runtime->isValid() && m_folder->isValid());
    // Only the token row sets this variable; clearing it here and in cleanup keeps it from
    // reaching later tests.
    qunsetenv("XDG_ACTIVATION_TOKEN");
}

void TestInstanceStart::cleanup()
{
    qunsetenv("XDG_ACTIVATION_TOKEN");
}

QProcessEnvironment TestInstanceStart::environment() const
{
    // The instances find their names under XDG_RUNTIME_DIR and the session id. Both match what
    // identity() uses, and no activation token comes in from the test's own environment.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_RUNTIME_DIR", m_runtime->path());
    env.insert("XDG_SESSION_ID", "7");
    env.remove("XDG_ACTIVATION_TOKEN");
    return env;
}

InstanceIdentity TestInstanceStart::identity(const QString &program, const QString &folder) const
{
    // Computes the same names the probe derives: runtime folder, canonical program file, canonical
    // catalogue folder, user id and session "7". A non-canonical path would give different names.
    return InstanceIdentity::make(m_runtime->path(), QFileInfo(program).canonicalFilePath(),
                                  QDir(folder).canonicalPath(), ::getuid(), "7");
}

std::unique_ptr<InstanceStart> TestInstanceStart::start(const QStringList &arguments, const QString &program,
                                                        const QString &folder,
                                                        const InstanceStart::Timing &timing,
                                                        InstanceStart::Mode mode)
{
    // Program and folder default to the probe and the shared catalogue folder, so the start counts
    // as the same program as runInstance's instance.
    auto result = std::make_unique<InstanceStart>(
        CommandLine::parse(QStringList{"pexo"} + arguments),
        identity(program.isEmpty() ? m_probe : program, folder.isEmpty() ? m_folder->path() : folder), timing,
        mode);
    // decide() runs in this thread and returns with the outcome, so the caller can check it right
    // away.
    result->decide();
    return result;
}

std::unique_ptr<Instance> TestInstanceStart::runInstance(const QStringList &probeOptions,
                                                         const QString &program, const QString &folder)
{
    auto instance = std::make_unique<Instance>(program.isEmpty() ? m_probe : program,
                                               folder.isEmpty() ? m_folder->path() : folder, probeOptions,
                                               QStringList(), environment());
    // The instance counts as ready only after it printed "ready". Its first line must be "outcome
    // run 0", meaning it won the names; that is why later checks skip two lines with mid(2).
    if (!instance->waitForLine("ready")) {
        qWarning().noquote() << instance->diagnostics();
        return nullptr;
    }
    if (!instance->lines().startsWith("outcome run 0"))
        return nullptr;
    return instance;
}

QStringList TestInstanceStart::runtimeEntries() const
{
    // QDir::System is what lists socket files, which are not regular files. Sorting by name makes
    // the lists comparable.
    return QDir(m_runtime->path()).entryList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
}

// A command that waits for its reply, sent after everything else: once the instance has carried it
// out it has read every message sent before it, so whatever it has not said by then never came.
bool TestInstanceStart::everythingEarlierWasRead(Instance &instance, const QString &program)
{
    // The closing export is sent as the given program: the probe, or another copy.
    const std::unique_ptr<InstanceStart> last = start({"--export", "/last.json"}, program);
    return last->outcome() == InstanceStart::Outcome::Finished && instance.waitForLine("export /last.json");
}

void TestInstanceStart::nothingRuns_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("pending"); // this start carries the command out itself, without a window

    QTest::addRow("plain start") << QStringList() << false;
    QTest::addRow("--show") << QStringList{"--show"} << false;
    QTest::addRow("--toggle") << QStringList{"--toggle"} << false;
    // Of these starts, only an import is left as a pending command for this start to carry out
    // once it runs as the instance.
    QTest::addRow("--import") << QStringList{"--import", "in.json"} << true;
}

void TestInstanceStart::nothingRuns()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, pending);

    const std::unique_ptr<InstanceStart> decided = start(arguments);
    QCOMPARE(decided->outcome(), InstanceStart::Outcome::RunInstance);
    QCOMPARE(decided->pendingCommand().has_value(), pending);
    // The import path is made absolute against this process's current directory.
    if (pending)
        QCOMPARE(decided->pendingCommand()->path, QDir::current().absoluteFilePath("in.json"));

    const InstanceIdentity names = identity(m_probe, m_folder->path());
    {
        // The claim holds both names, program and catalogue, until it is destroyed at the end of
        // this block.
        const std::unique_ptr<InstanceClaim> claim = decided->takeClaim();
        QVERIFY(claim);
        QCOMPARE(claim->socketPaths(), (QStringList{names.program.socketPath, names.catalogue.socketPath}));
        QVERIFY(QFile::exists(names.program.lockPath) && QFile::exists(names.catalogue.lockPath));
        // Meanwhile another start finds both names taken.
        const std::unique_ptr<InstanceStart> other = start({}, m_probe, m_folder->path(), quickTiming(200));
        QCOMPARE(other->outcome(), InstanceStart::Outcome::NoAnswer); // nobody listens in this test
        QCOMPARE(other->exitCode(), 1);
    }
    // Destroying the claim removed every lock and socket file.
    QCOMPARE(runtimeEntries(), QStringList());
}

void TestInstanceStart::quitWithNothingRunningCreatesNothing()
{
    // A quit with nothing to end finishes at once with code 0, prints nothing and creates no lock
    // file.
    const std::unique_ptr<InstanceStart> decided = start({"--quit"});
    QCOMPARE(decided->outcome(), InstanceStart::Outcome::Finished);
    QCOMPARE(decided->exitCode(), 0);
    QCOMPARE(decided->output() + decided->errorOutput(), QString());
    QCOMPARE(runtimeEntries(), QStringList());
}

void TestInstanceStart::commandsReachTheRunningProgram_data()
{
    QTest::addColumn<QStringList>("probeOptions");
    QTest::addColumn<QString>("folder"); // where the start runs: "same" or "other" than the instance
    QTest::addColumn<QByteArray>("token");
    QTest::addColumn<QList<QStringList>>("starts");
    QTest::addColumn<QStringList>("carriedOut"); // the instance's lines, in order
    QTest::addColumn<int>("exitCode");           // of the last start
    QTest::addColumn<QString>("printed");        // by the last start, stdout then stderr

    // Relative paths are resolved against this process's directory, where the start runs, not
    // against the instance's.
    const QString cwd = QDir::currentPath();
    // A plain start that reaches a running instance is carried out as show. The text after "show "
    // is the activation token, empty here.
    QTest::addRow("plain start") << QStringList() << "same" << QByteArray() << QList<QStringList>{{}}
                                 << QStringList{"show "} << 0 << "";
    // A start from another folder still reaches the instance of the same program file, and it
    // passes along the token taken from XDG_ACTIVATION_TOKEN with the show.
    QTest::addRow("--show from another folder, with the compositor's token")
        << QStringList() << "other" << QByteArray("kwin-7_tok.en") << QList<QStringList>{{"--show"}}
        << QStringList{"show kwin-7_tok.en"} << 0 << "";
    // The first toggle shows the window and the second hides it.
    QTest::addRow("--toggle twice") << QStringList() << "same" << QByteArray()
                                    << QList<QStringList>{{"--toggle"}, {"--toggle"}}
                                    << QStringList{"show ", "hide"} << 0 << "";
    QTest::addRow("--export, path made absolute")
        << QStringList() << "same" << QByteArray() << QList<QStringList>{{"--export", "out/cat.json"}}
        << QStringList{"export " + cwd + "/out/cat.json"} << 0
        << "Exported the catalogue to " + cwd + "/out/cat.json.\n";
    // --transfer-fails makes the probe's import fail with this text. The start prints it after
    // "pexo: " and exits with code 1.
    QTest::addRow("--import that fails")
        << QStringList{"--transfer-fails", "Not a catalogue: /in.json"} << "same" << QByteArray()
        << QList<QStringList>{{"--import", "/in.json"}} << QStringList{"import /in.json"} << 1
        << "pexo: Not a catalogue: /in.json\n";
}

void TestInstanceStart::commandsReachTheRunningProgram()
{
    QFETCH(QStringList, probeOptions);
    QFETCH(QString, folder);
    QFETCH(QByteArray, token);
    QFETCH(QList<QStringList>, starts);
    QFETCH(QStringList, carriedOut);
    QFETCH(int, exitCode);
    QFETCH(QString, printed);

    const std::unique_ptr<Instance> instance = runInstance(probeOptions);
    QVERIFY(instance);
    QTemporaryDir otherFolder;
    if (!token.isEmpty())
        qputenv("XDG_ACTIVATION_TOKEN", token);

    for (const QStringList &arguments : starts) {
        const std::unique_ptr<InstanceStart> decided =
            start(arguments, m_probe, folder == "same" ? m_folder->path() : otherFolder.path());
        QCOMPARE(decided->outcome(), InstanceStart::Outcome::Finished);
        // Only the last start's exit code and output are checked against the row; every earlier
        // start must exit with 0.
        QCOMPARE(decided->exitCode(), arguments == starts.last() ? exitCode : 0);
        if (arguments == starts.last())
            QCOMPARE(decided->output() + decided->errorOutput(), printed);
    }
    for (const QString &line : carriedOut)
        QVERIFY2(instance->waitForLine(line), qPrintable(instance->diagnostics()));
    // Waiting for each line and then comparing the whole list proves that no further command
    // arrived.
    QCOMPARE(instance->lines().mid(2), carriedOut);
    // None of these commands ends the instance.
    QCOMPARE(instance->process.state(), QProcess::Running);
}

void TestInstanceStart::quitEndsTheInstance()
{
    const std::unique_ptr<Instance> instance = runInstance();
    QVERIFY(instance);

    // The start returns once the instance has given up its names, the last thing it does.
    const std::unique_ptr<InstanceStart> decided = start({"--quit"});
    QCOMPARE(decided->outcome(), InstanceStart::Outcome::Finished);
    QCOMPARE(decided->exitCode(), 0);
    // By the time the quit returns, every lock and socket file is already gone.
    QCOMPARE(runtimeEntries(), QStringList());
    QVERIFY(instance->process.waitForFinished(kWaitMs));
    QCOMPARE(instance->process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(instance->process.exitCode(), 0);
    // Its channels were closed before the quit began.
    QCOMPARE(instance->lines().mid(2), QStringList{"quit listening 0"});
}

void TestInstanceStart::anotherCopyHoldsTheCatalogue_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<InstanceStart::Outcome>("outcome");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("carriedOut"); // by the copy that runs; empty: nothing

    // Two different program files share the catalogue folder. A plain start is refused with exit
    // code 1, while commands are handed to the copy that runs.
    QTest::addRow("plain start is refused")
        << QStringList() << InstanceStart::Outcome::CatalogueInUse << 1 << "";
    QTest::addRow("--show goes to the other copy")
        << QStringList{"--show"} << InstanceStart::Outcome::Finished << 0 << "show ";
    // A toggle that reaches the other copy is carried out there as show.
    QTest::addRow("--toggle goes to the other copy")
        << QStringList{"--toggle"} << InstanceStart::Outcome::Finished << 0 << "show ";
    QTest::addRow("--export goes to the other copy")
        << QStringList{"--export", "/tmp/c.json"} << InstanceStart::Outcome::Finished << 0
        << "export /tmp/c.json";
}

void TestInstanceStart::anotherCopyHoldsTheCatalogue()
{
    QFETCH(QStringList, arguments);
    QFETCH(InstanceStart::Outcome, outcome);
    QFETCH(int, exitCode);
    QFETCH(QString, carriedOut);

    // Two copies of the program file in folders of their own; the first runs in the catalogue folder.
    QTemporaryDir copies;
    QVERIFY(QDir(copies.path()).mkpath("a") && QDir(copies.path()).mkpath("b"));
    const QString first = copies.filePath("a/pexo");
    const QString second = copies.filePath("b/pexo");
    // Distinct program files give distinct program names, but both starts use m_folder and so
    // share the catalogue name.
    QVERIFY(QFile::copy(m_probe, first) && QFile::copy(m_probe, second));
    const std::unique_ptr<Instance> instance = runInstance({}, first);
    QVERIFY(instance);
    const QStringList namesOfTheFirst = runtimeEntries();
    QCOMPARE(namesOfTheFirst.size(), 4); // program and catalogue: lock and socket each

    const std::unique_ptr<InstanceStart> decided = start(arguments, second);
    QCOMPARE(decided->outcome(), outcome);
    QCOMPARE(decided->exitCode(), exitCode);
    if (outcome == InstanceStart::Outcome::CatalogueInUse) {
        QCOMPARE(decided->errorOutput(), "pexo: The catalogue in the folder " +
                                             QDir(m_folder->path()).canonicalPath() +
                                             " is in use by another Pexo that is running.\n");
        // The refusal must also be shown in a message box, and it names the canonical catalogue
        // folder.
        QVERIFY(decided->refusalNeedsMessageBox());
        QCOMPARE(decided->catalogueFolder(), QDir(m_folder->path()).canonicalPath());
    }
    if (!carriedOut.isEmpty())
        QVERIFY2(instance->waitForLine(carriedOut), qPrintable(instance->diagnostics()));
    // The closing export is also sent by the second copy's start, so it reaches the first copy
    // through the catalogue name.
    QVERIFY2(everythingEarlierWasRead(*instance, second), qPrintable(instance->diagnostics()));
    QCOMPARE(instance->lines().mid(2), (carriedOut.isEmpty() ? QStringList() : QStringList{carriedOut})
                                           << "export /last.json");
    // The second copy keeps no name of its own behind.
    QCOMPARE(runtimeEntries(), namesOfTheFirst);
}

void TestInstanceStart::handOverOnlyTakesNoNames_data()
{
    QTest::addColumn<QString>("running"); // "nothing", "this program", "another copy" (on the catalogue)
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<InstanceStart::Outcome>("outcome");
    QTest::addColumn<QString>("carriedOut"); // by the program that runs; empty: nothing

    // In HandOverOnly mode the start only hands commands over. Where it would otherwise run as the
    // instance, it reports LeftToInstanceProgram, and it never takes a name.
    const auto left = InstanceStart::Outcome::LeftToInstanceProgram;
    const auto finished = InstanceStart::Outcome::Finished;
    QTest::addRow("nothing runs: plain start") << "nothing" << QStringList() << left << "";
    QTest::addRow("nothing runs: --toggle") << "nothing" << QStringList{"--toggle"} << left << "";
    QTest::addRow("nothing runs: --import") << "nothing" << QStringList{"--import", "/in.json"} << left << "";
    // A quit with nothing running needs no instance and simply finishes.
    QTest::addRow("nothing runs: --quit") << "nothing" << QStringList{"--quit"} << finished << "";
    // With this program running, a plain start and a toggle are both handed over as show.
    QTest::addRow("this program runs: plain start") << "this program" << QStringList() << finished << "show ";
    QTest::addRow("this program runs: --toggle")
        << "this program" << QStringList{"--toggle"} << finished << "show ";
    // The refusal of a plain start is the instance program's to show.
    QTest::addRow("another copy runs: plain start") << "another copy" << QStringList() << left << "";
    QTest::addRow("another copy runs: --show")
        << "another copy" << QStringList{"--show"} << finished << "show ";
}

void TestInstanceStart::handOverOnlyTakesNoNames()
{
    QFETCH(QString, running);
    QFETCH(QStringList, arguments);
    QFETCH(InstanceStart::Outcome, outcome);
    QFETCH(QString, carriedOut);

    QTemporaryDir copies;
    const QString other = copies.filePath("pexo");
    QVERIFY(QFile::copy(m_probe, other));
    std::unique_ptr<Instance> instance;
    if (running != "nothing") {
        instance = runInstance({}, running == "this program" ? m_probe : other);
        QVERIFY(instance);
    }
    const QStringList namesBefore = runtimeEntries();

    const std::unique_ptr<InstanceStart> decided =
        start(arguments, m_probe, m_folder->path(), quickTiming(2000), InstanceStart::Mode::HandOverOnly);
    QCOMPARE(decided->outcome(), outcome);
    // Every row exits with code 0 and prints nothing, including the refusal case.
    QCOMPARE(decided->exitCode(), 0);
    // No claim exists in this mode.
    QVERIFY(!decided->takeClaim());
    QCOMPARE(decided->output() + decided->errorOutput(), QString());
    if (instance) {
        if (!carriedOut.isEmpty())
            QVERIFY2(instance->waitForLine(carriedOut), qPrintable(instance->diagnostics()));
        QVERIFY2(everythingEarlierWasRead(*instance, m_probe), qPrintable(instance->diagnostics()));
        QCOMPARE(instance->lines().mid(2), (carriedOut.isEmpty() ? QStringList() : QStringList{carriedOut})
                                               << "export /last.json");
    }
    // The runtime folder is exactly as before: nothing created and nothing removed.
    QCOMPARE(runtimeEntries(), namesBefore);
}

void TestInstanceStart::refusedStartOfARealCopy()
{
    QTemporaryDir copies;
    const QString second = copies.filePath("pexo");
    QVERIFY(QFile::copy(m_probe, second));
    const std::unique_ptr<Instance> instance = runInstance();
    QVERIFY(instance);

    // The second copy runs as a separate probe process through its real start. It ends by itself
    // with exit code 1, printing its outcome and the refusal on an error line.
    Instance refused(second, m_folder->path(), {}, {}, environment());
    QVERIFY(refused.process.waitForFinished(kWaitMs));
    QCOMPARE(refused.process.exitCode(), 1);
    QCOMPARE(refused.lines(),
             (QStringList{"outcome catalogue-in-use 1", "err pexo: The catalogue in the folder " +
                                                            QDir(m_folder->path()).canonicalPath() +
                                                            " is in use by another Pexo that is running."}));
    QCOMPARE(instance->process.state(), QProcess::Running);
    QCOMPARE(instance->lines().size(), 2); // "outcome run 0", "ready": nothing reached it
}

void TestInstanceStart::leftOverLockFilesAreTakenOver_data()
{
    QTest::addColumn<QByteArray>("content");
    // A start killed between creating its lock file and writing it leaves it empty.
    QTest::addRow("empty") << QByteArray();
    // A lock file that names a process which no longer runs must not block the start either.
    QTest::addRow("pid of a process that is gone") << QByteArray("999999\n");
}

void TestInstanceStart::leftOverLockFilesAreTakenOver()
{
    QFETCH(QByteArray, content);
    const InstanceIdentity names = identity(m_probe, m_folder->path());
    // Both lock files are left with the row's content, as a start that died would leave them.
    for (const QString &path : {names.program.lockPath, names.catalogue.lockPath}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QFile socket(names.program.socketPath); // and a socket file nobody listens on
    QVERIFY(socket.open(QIODevice::WriteOnly));
    socket.close();

    // The instance must take over these files and listen on the program name, as the following
    // --show proves.
    const std::unique_ptr<Instance> instance = runInstance();
    QVERIFY2(instance, "left-over lock files kept the program from starting");
    const std::unique_ptr<InstanceStart> decided = start({"--show"});
    QCOMPARE(decided->exitCode(), 0);
    QVERIFY(instance->waitForLine("show "));
}

void TestInstanceStart::startWaitsForAnEndingOwner()
{
    // An instance that is ending has closed its channel but still holds its name for a moment.
    const InstanceIdentity names = identity(m_probe, m_folder->path());
    // The holder releases the lock after 0.4 seconds by ending.
    LockHolder ending(names.program.lockPath, "0.4");
    QVERIFY(ending.waitUntilHeld());

    const std::unique_ptr<InstanceStart> decided = start({});
    // The start waited until the lock was free and then became the instance instead of reporting
    // NoAnswer; hasEnded shows the holder had gone by then.
    QCOMPARE(decided->outcome(), InstanceStart::Outcome::RunInstance);
    QVERIFY(hasEnded(ending.process));
    QVERIFY(decided->takeClaim());
}

void TestInstanceStart::ownerThatNeverAnswers_data()
{
    QTest::addColumn<bool>("listening"); // it takes connections but never acknowledges
    QTest::addRow("nothing listens") << false;
    QTest::addRow("connections are taken, never answered") << true;
}

void TestInstanceStart::ownerThatNeverAnswers()
{
    QFETCH(bool, listening);

    const InstanceIdentity names = identity(m_probe, m_folder->path());
    // This holder keeps the lock for 60 seconds, longer than the test waits.
    LockHolder hung(names.program.lockPath, "60");
    QVERIFY(hung.waitUntilHeld());
    // A socket whose queue takes the connection while nobody reads it (this thread waits in the start).
    LocalSocketListener listener;
    // In the listening row, connections queue on the socket, but this thread is busy in decide()
    // and never reads them.
    if (listening)
        QVERIFY(listener.listen(names.program.socketPath));

    const std::unique_ptr<InstanceStart> decided =
        start({"--show"}, m_probe, m_folder->path(), quickTiming(300));
    // In both rows the start waits 300 ms and then gives up with NoAnswer and exit code 1. The
    // message shows those 300 ms as 0 whole seconds.
    QCOMPARE(decided->outcome(), InstanceStart::Outcome::NoAnswer);
    QCOMPARE(decided->exitCode(), 1);
    QCOMPARE(decided->errorOutput(),
             QString("pexo: Pexo is running already but did not answer within 0 seconds.\n"));
    // A start that got no answer holds no name.
    QVERIFY(!decided->takeClaim());
}

// The start under test and these checks need no GUI application object.
QTEST_GUILESS_MAIN(TestInstanceStart)
#include "tst_instancestart.moc"
