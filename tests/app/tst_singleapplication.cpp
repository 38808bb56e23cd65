// SPDX-License-Identifier: GPL-3.0-or-later
// The receiving side of the single-instance channel, in real processes: tests/helpers/single_instance_probe
// starts the way the instance program does and prints every message its SingleApplication receives.
// Later starts are real starts of the probe (InstanceStart hands their command over), or this test
// talking to the owner's socket directly, frame by frame.
#include "../support/LineProcess.h"
#include "instance/InstanceMessageFrame.h"
#include "instance/LocalSocketConnection.h"

#include <QtTest>
#include <memory>
#include <pwd.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kWaitMs = LineProcess::WaitMs;

// One run of tests/helpers/single_instance_probe, read line by line.
class Probe : public LineProcess
{
public:
    using LineProcess::LineProcess;

    // Ends an owner the way the tests let it end: its standard input closes.
    bool finish()
    {
        process.closeWriteChannel();
        return process.waitForFinished(kWaitMs) && process.exitStatus() == QProcess::NormalExit &&
               process.exitCode() == 0;
    }
};

// Sends `frame` to the owner listening at `socket` and says whether it acknowledged it.
bool deliver(const QString &socket, const QByteArray &frame)
{
    LocalSocketConnection connection;
    if (!connection.connectTo(socket))
        return false;
    connection.send(frame, QDeadlineTimer(kWaitMs)); // a refusing owner may hang up before the end
    QByteArray ack;
    return connection.receive(
               &ack, [](QByteArrayView received) { return !received.isEmpty(); }, 1,
               QDeadlineTimer(kWaitMs)) &&
           ack.at(0) == InstanceMessageFrame::ack;
}

// A frame as the wire format lays it out, also for a text longer than the receiver takes.
QByteArray frameOf(const QByteArray &utf8)
{
    QByteArray frame(InstanceMessageFrame::headerSize, '\0');
    qToBigEndian(quint32(utf8.size()), frame.data());
    return frame + utf8;
}

// What a start prints that hands its command over to the running instance.
const QStringList kHandedOver{"outcome finished 0"};

} // namespace

class TestSingleApplication : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void message_data();
    void message();
    void killedOwnerIsTakenOver();
    void hostilePeer_data();
    void hostilePeer();
    void identity_data();
    void identity();
    void fallbackRuntimeFolder();
    void foreignRuntimeFolder();
    void floodOfIdleConnections();
    void outOfDescriptors();

private:
    QProcessEnvironment environment(const QString &session = "7") const;
    std::unique_ptr<Probe> startOwner(const QStringList &arguments = {}, const QString &program = {});
    QStringList runtimeEntries(const QString &pattern = "*") const;
    // The socket of the program's name, which later starts of the same program file look for.
    QString programSocket() const;

    QString m_probe;
    std::unique_ptr<QTemporaryDir> m_runtime;
};

void TestSingleApplication::init()
{
    m_probe = QCoreApplication::applicationDirPath() + "/single_instance_probe";
    QVERIFY2(QFileInfo(m_probe).isExecutable(), qPrintable(m_probe));
    // A private runtime folder per test: the lock and the socket of every probe land there.
    m_runtime = std::make_unique<QTemporaryDir>();
    QVERIFY(m_runtime->isValid());
}

QProcessEnvironment TestSingleApplication::environment(const QString &session) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_RUNTIME_DIR", m_runtime->path());
    env.insert("XDG_SESSION_ID", session);
    // A show then travels as the plain text "show".
    env.remove("XDG_ACTIVATION_TOKEN");
    env.remove("DESKTOP_STARTUP_ID");
    return env;
}

std::unique_ptr<Probe> TestSingleApplication::startOwner(const QStringList &arguments, const QString &program)
{
    auto owner = std::make_unique<Probe>(program.isEmpty() ? m_probe : program, arguments, environment());
    if (!owner->waitForLine("ready")) {
        qWarning().noquote() << owner->diagnostics();
        return nullptr;
    }
    if (!owner->lines().startsWith("outcome run 0"))
        return nullptr;
    return owner;
}

QStringList TestSingleApplication::runtimeEntries(const QString &pattern) const
{
    return QDir(m_runtime->path()).entryList({pattern}, QDir::Files | QDir::System | QDir::Hidden);
}

QString TestSingleApplication::programSocket() const
{
    const QStringList sockets =
        runtimeEntries("pexo-*.socket").filter(QRegularExpression("^pexo-[0-9a-f]+\\."));
    return sockets.size() == 1 ? QDir(m_runtime->path()).filePath(sockets.first()) : QString();
}

void TestSingleApplication::message_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("delivered");

    QTest::addRow("show") << "show" << true;
    QTest::addRow("empty") << "" << true;
    QTest::addRow("unicode and spaces") << QString::fromUtf8("zeig dich \xc3\xbc \xe2\x9c\x93") << true;
    QTest::addRow("64 KiB") << QString(64 * 1024, 'x') << true;
    QTest::addRow("over 64 KiB") << QString(64 * 1024 + 1, 'x') << false;
}

void TestSingleApplication::message()
{
    QFETCH(QString, text);
    QFETCH(bool, delivered);

    auto owner = startOwner();
    QVERIFY(owner);

    QCOMPARE(deliver(programSocket(), frameOf(text.toUtf8())), delivered);

    if (delivered)
        QVERIFY(owner->waitForLine("message " + text));
    QVERIFY(owner->finish());
    const QStringList expected = delivered ? QStringList{"outcome run 0", "ready", "message " + text}
                                           : QStringList{"outcome run 0", "ready"};
    QCOMPARE(owner->lines(), expected);
    if (!delivered)
        QVERIFY2(owner->errors().contains("Refused a message of 65537 bytes"), qPrintable(owner->errors()));
    // The owner leaves neither its locks nor its sockets behind.
    QCOMPARE(runtimeEntries(), QStringList());
}

void TestSingleApplication::killedOwnerIsTakenOver()
{
    auto killed = startOwner();
    QVERIFY(killed);
    killed->process.kill(); // SIGKILL: no clean-up of locks or sockets
    QVERIFY(killed->process.waitForFinished(kWaitMs));
    // The program's name and the catalogue's.
    QCOMPARE(runtimeEntries("*.lock").size(), 2);
    QCOMPARE(runtimeEntries("*.socket").size(), 2);

    auto owner = startOwner();
    QVERIFY2(owner, "the locks of the killed instance were not taken over");

    Probe second(m_probe, {}, environment());
    QVERIFY(second.process.waitForFinished(kWaitMs));
    QCOMPARE(second.lines(), kHandedOver);
    QVERIFY(owner->waitForLine("message show"));
    QVERIFY(owner->finish());
}

void TestSingleApplication::hostilePeer_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QString>("refusal"); // the owner's warning when it refuses the frame outright

    QTest::addRow("silent") << QByteArray() << QString();
    QTest::addRow("partial header") << QByteArray("\x00\x00", 2) << QString();
    QTest::addRow("truncated frame") << QByteArray("\x00\x00\x00\x10"
                                                   "abc",
                                                   7)
                                     << QString();
    QTest::addRow("text protocol") << QByteArray("GET / HTTP/1.1\r\nHost: pexo\r\n\r\n")
                                   << "Refused a message of 1195725856 bytes";
    QTest::addRow("huge length") << QByteArray("\xff\xff\xff\xff"
                                               "abc",
                                               7)
                                 << "Refused a message of 4294967295 bytes";
    QTest::addRow("not UTF-8") << QByteArray("\x00\x00\x00\x02\xc3\x28", 6)
                               << "Refused a message that is not UTF-8";
}

void TestSingleApplication::hostilePeer()
{
    QFETCH(QByteArray, payload);
    QFETCH(QString, refusal);

    auto owner = startOwner();
    QVERIFY(owner);
    const QString socket = programSocket();
    QVERIFY(!socket.isEmpty());
    const QFile::Permissions othersAndGroup = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                              QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    for (const QString &name : runtimeEntries("*.socket"))
        QCOMPARE(QFileInfo(QDir(m_runtime->path()).filePath(name)).permissions() & othersAndGroup,
                 QFile::Permissions());

    LocalSocketConnection peer;
    QVERIFY(peer.connectTo(socket));
    if (!payload.isEmpty())
        QVERIFY(peer.send(payload, QDeadlineTimer(kWaitMs)));

    // A real second start gets through while the peer still holds its connection.
    Probe second(m_probe, {}, environment());
    QVERIFY(second.process.waitForFinished(kWaitMs));
    QCOMPARE(second.lines(), kHandedOver);
    QVERIFY(owner->waitForLine("message show"));

    // The peer is dropped without an acknowledgement: at once for a bad frame, after the per-connection
    // timeout for one that never completes.
    QByteArray received;
    QVERIFY(!peer.receive(
        &received, [](QByteArrayView r) { return !r.isEmpty(); }, 1, QDeadlineTimer(kWaitMs)));
    QCOMPARE(received, QByteArray());
    QVERIFY(peer.hasHungUp(QDeadlineTimer(0)));

    QCOMPARE(owner->process.state(), QProcess::Running);
    QVERIFY2(owner->finish(), qPrintable(owner->diagnostics()));
    QCOMPARE(owner->lines(), (QStringList{"outcome run 0", "ready", "message show"}));
    const QString errors = owner->errors();
    if (refusal.isEmpty())
        QVERIFY2(!errors.contains("Refused"), qPrintable(errors));
    else
        QVERIFY2(errors.contains(refusal), qPrintable(errors));
}

void TestSingleApplication::identity_data()
{
    QTest::addColumn<QString>("variant");
    QTest::addColumn<bool>("sameIdentity");

    QTest::addRow("same executable") << "same" << true;
    QTest::addRow("symbolic link to it") << "symlink" << true;
    QTest::addRow("copy in another folder") << "copy" << false;
    QTest::addRow("another login session") << "session" << false;
}

void TestSingleApplication::identity()
{
    QFETCH(QString, variant);
    QFETCH(bool, sameIdentity);

    // Both programs live in folders of their own, under the same file name.
    QTemporaryDir folders;
    QVERIFY(folders.isValid());
    QVERIFY(QDir(folders.path()).mkpath("a") && QDir(folders.path()).mkpath("b"));
    const QString first = folders.filePath("a/probe");
    QVERIFY(QFile::copy(m_probe, first));
    QString second = first;
    QString session = "7";
    if (variant == "symlink") {
        second = folders.filePath("b/probe");
        QVERIFY(QFile::link(first, second));
    } else if (variant == "copy") {
        second = folders.filePath("b/probe");
        QVERIFY(QFile::copy(m_probe, second));
    } else if (variant == "session") {
        session = "8";
    }

    auto owner = startOwner({}, first);
    QVERIFY(owner);

    // The second starts in a working folder of its own, so that only the program's name can bring them
    // together (a second start on the same catalogue is another matter: InstanceStart's test).
    Probe other(second, {}, environment(session), folders.filePath("b"));
    if (sameIdentity) {
        QVERIFY(other.process.waitForFinished(kWaitMs));
        QCOMPARE(other.lines(), kHandedOver);
        QVERIFY(owner->waitForLine("message show"));
    } else {
        QVERIFY2(other.waitForLine("ready"), qPrintable(other.diagnostics()));
        QCOMPARE(other.lines(), (QStringList{"outcome run 0", "ready"}));
        QVERIFY(other.finish());
    }
    QVERIFY(owner->finish());
    QCOMPARE(owner->lines().contains("message show"), sameIdentity);
}

void TestSingleApplication::fallbackRuntimeFolder()
{
    // Without XDG_RUNTIME_DIR the lock and the socket go to a private folder inside the temp folder.
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    QProcessEnvironment env = environment();
    env.remove("XDG_RUNTIME_DIR");
    env.insert("TMPDIR", temp.path());

    Probe owner(m_probe, {}, env);
    QVERIFY2(owner.waitForLine("ready"), qPrintable(owner.diagnostics()));
    QCOMPARE(owner.lines().first(), QString("outcome run 0"));
    Probe second(m_probe, {}, env);
    QVERIFY(second.process.waitForFinished(kWaitMs));
    QCOMPARE(second.lines(), kHandedOver);
    QVERIFY(owner.waitForLine("message show"));

    const QStringList folders = QDir(temp.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(folders.size(), 1);
    const QFileInfo folder(QDir(temp.path()).filePath(folders.first()));
    QCOMPARE(folder.ownerId(), uint(::getuid()));
    QCOMPARE(folder.permissions() & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                      QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
             QFile::Permissions());
    QVERIFY(owner.finish());
}

void TestSingleApplication::foreignRuntimeFolder()
{
    if (::getuid() != 0)
        QSKIP("needs root to hand a folder to another user");

    // Another user has taken the name of our fallback folder: its content cannot be trusted, so no
    // identity is claimed there and both starts run.
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QString hijacked =
        temp.filePath("runtime-" + QString::fromLocal8Bit(::getpwuid(::getuid())->pw_name));
    QVERIFY(QDir().mkpath(hijacked));
    QVERIFY(::chown(QFile::encodeName(hijacked).constData(), 65534, 65534) == 0);
    QProcessEnvironment env = environment();
    env.remove("XDG_RUNTIME_DIR");
    env.insert("TMPDIR", temp.path());

    Probe first(m_probe, {}, env);
    QVERIFY2(first.waitForLine("ready"), qPrintable(first.diagnostics()));
    Probe second(m_probe, {}, env);
    QVERIFY2(second.waitForLine("ready"), qPrintable(second.diagnostics()));
    QCOMPARE(first.lines().first(), QString("outcome run 0"));
    QCOMPARE(second.lines().first(), QString("outcome run 0"));
    QVERIFY2(second.errors().contains("running without single-instance check"), qPrintable(second.errors()));
    QVERIFY(first.finish());
    QVERIFY(second.finish());
    QCOMPARE(QDir(hijacked).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), QStringList());
}

void TestSingleApplication::floodOfIdleConnections()
{
    // A same-user process opens a thousand connections and sends nothing: the owner keeps a bounded
    // number of them, and a real start still gets through at once.
    constexpr int kFlood = 1000;
    rlimit limit = {};
    QCOMPARE(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    if (limit.rlim_cur < rlim_t(kFlood + 100)) {
        limit.rlim_cur = qMin<rlim_t>(limit.rlim_max, kFlood + 100);
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &limit), 0);
    }
    if (limit.rlim_cur < rlim_t(kFlood + 100))
        QSKIP("this process may not open enough files");

    auto owner = startOwner();
    QVERIFY(owner);
    const QString socket = programSocket();
    std::vector<std::unique_ptr<LocalSocketConnection>> flood;
    for (int i = 0; i < kFlood; ++i) {
        flood.push_back(std::make_unique<LocalSocketConnection>());
        QVERIFY2(flood.back()->connectTo(socket), qPrintable(QString::number(i)));
    }

    Probe second(m_probe, {}, environment());
    QVERIFY(second.process.waitForFinished(kWaitMs));
    QCOMPARE(second.lines(), kHandedOver);
    QVERIFY(owner->waitForLine("message show"));
    // Most of the flood was ended to make room.
    int ended = 0;
    for (const auto &connection : flood)
        ended += connection->hasHungUp(QDeadlineTimer(0)) ? 1 : 0;
    QVERIFY2(ended >= kFlood - 64, qPrintable(QString::number(ended)));
    QVERIFY(owner->finish());
}

void TestSingleApplication::outOfDescriptors()
{
    // The owner can take three more files: a flood of connections uses them up.
    auto owner = startOwner({"--max-files", "3"});
    QVERIFY(owner);
    const QString socket = programSocket();
    std::vector<std::unique_ptr<LocalSocketConnection>> flood;
    for (int i = 0; i < 20; ++i) {
        flood.push_back(std::make_unique<LocalSocketConnection>());
        QVERIFY(flood.back()->connectTo(socket));
    }
    // The connections beyond what it can take are dropped, not left waiting (the three it took end
    // only after the per-connection timeout).
    QTRY_VERIFY_WITH_TIMEOUT(owner->errors().contains("Out of file descriptors: dropping connections"),
                             kWaitMs);
    const auto ended = [&flood] {
        int count = 0;
        for (const auto &connection : flood)
            count += connection->hasHungUp(QDeadlineTimer(0)) ? 1 : 0;
        return count;
    };
    QTRY_COMPARE_WITH_TIMEOUT(ended(), 17, kWaitMs);

    // A start meanwhile either gets its command through or says that it did not: never a success
    // that the owner did not see.
    Probe meanwhile(m_probe, {"--answer-ms", "1000", "--", "--toggle"}, environment());
    QVERIFY(meanwhile.process.waitForFinished(kWaitMs));
    const bool sent = meanwhile.lines() == kHandedOver;
    QVERIFY2(sent || meanwhile.lines().startsWith("outcome no-answer 1"),
             qPrintable(meanwhile.diagnostics()));
    if (sent)
        QVERIFY(owner->waitForLine("message toggle"));

    // Once the flood is gone, the owner listens as before.
    flood.clear();
    Probe after(m_probe, {}, environment());
    QVERIFY2(after.process.waitForFinished(kWaitMs),
             qPrintable(after.diagnostics() + "\nowner " + owner->diagnostics()));
    QCOMPARE(after.lines(), kHandedOver);
    QVERIFY(owner->waitForLine("message show"));
    QVERIFY(owner->finish());
    QCOMPARE(owner->lines().contains("message toggle"), sent);
}

QTEST_GUILESS_MAIN(TestSingleApplication)
#include "tst_singleapplication.moc"
