// SPDX-License-Identifier: GPL-3.0-or-later
#include "instance/LocalSocketConnection.h"
#include "instance/LocalSocketListener.h"
#include "instance/LocalSocketPeer.h"

#include <QtTest>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

// Exercises the Unix-domain socket listener against client connections made in the same thread.
// The listener acts only while this thread's event loop runs, so waits for it go through QTRY_
// macros, which process events while polling. The tests cover echoing, owner-only permissions,
// shutdown and file removal, unusable paths, and eviction of the oldest connections beyond a
// maximum. They also cover recovery when the process runs out of file descriptors, which FileLimit
// brings about by lowering the soft descriptor limit while one object lives.
bool anyByte(QByteArrayView received)
{
    return !received.isEmpty();
}

// Whether the listener has ended this connection (it did so before this is asked).
bool hungUp(LocalSocketConnection &connection)
{
    // A zero deadline only checks the present state, so this never waits for a hang-up still to
    // come.
    return connection.hasHungUp(QDeadlineTimer(0));
}

// Lets this process open only `more` further files for as long as it lives. The limit bounds the
// numbers of descriptors: it is set just above the `more` lowest free ones.
class FileLimit
{
public:
    explicit FileLimit(int more)
    {
        std::vector<int> free;
        // dup returns the lowest free descriptor and each copy stays open until the loop ends, so
        // the copies take the `more` lowest free numbers.
        for (int i = 0; i < more; ++i)
            free.push_back(::dup(STDIN_FILENO));
        const int highest = *std::max_element(free.begin(), free.end());
        // Closing them frees those numbers again; with the limit at highest + 1, only they and any
        // lower numbers freed later can be opened.
        for (const int fd : free)
            ::close(fd);
        ::getrlimit(RLIMIT_NOFILE, &m_saved);
        rlimit lowered = m_saved;
        // Only the soft limit drops; the hard limit stays, which lets the destructor raise it
        // again. Example: with descriptors 0 to 14 busy and more = 3, the copies are 15, 16 and
        // 17, so the limit becomes 18.
        lowered.rlim_cur = rlim_t(highest + 1);
        // ok() is false when every dup failed (highest is -1) or setrlimit refused the new limit.
        m_ok = highest >= 0 && ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
    }
    ~FileLimit() { ::setrlimit(RLIMIT_NOFILE, &m_saved); }
    bool ok() const { return m_ok; }

private:
    rlimit m_saved = {};
    bool m_ok = false;
};

} // namespace

class TestLocalSocketListener : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void echo();
    void onlyTheOwnerMayConnect();
    void closeRemovesTheSocketAndEndsConnections();
    void replacesALeftOverFile();
    void unusablePaths_data();
    void unusablePaths();
    void noListenerIsUnreachable();
    void oldestConnectionsGiveWay();
    void survivesRunningOutOfDescriptors();

private:
    QString socketPath() const { return m_folder->filePath("s.socket"); }
    // Replaced by init before each test, which removes the previous folder and gives every test a
    // fresh socket path.
    std::unique_ptr<QTemporaryDir> m_folder;
};

void TestLocalSocketListener::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
}

void TestLocalSocketListener::echo()
{
    LocalSocketListener listener;
    QVERIFY2(listener.listen(socketPath()), qPrintable(listener.errorString()));
    QVERIFY(listener.isListening());
    // Each accepted peer answers its first read in capitals and closes once the answer is written,
    // which the client then sees as a hang-up.
    connect(&listener, &LocalSocketListener::connectionAccepted, this, [](LocalSocketPeer *peer) {
        connect(peer, &LocalSocketPeer::readyRead, peer, [peer] {
            peer->write(peer->read(100).toUpper());
            peer->closeWhenWritten();
        });
    });

    LocalSocketConnection connection;
    QVERIFY(connection.connectTo(socketPath()));
    QVERIFY(connection.send("hello", QDeadlineTimer(5000)));
    QByteArray answer;
    // receive is polled with a zero deadline inside QTRY_VERIFY, so events keep reaching the peer
    // that must answer; the predicate accepts once all five letters are in.
    QTRY_VERIFY(connection.receive(
        &answer, [](QByteArrayView r) { return r.size() == 5; }, 5, QDeadlineTimer(0)));
    QCOMPARE(answer, QByteArray("HELLO"));
    QVERIFY(connection.hasHungUp(QDeadlineTimer(5000)));
}

void TestLocalSocketListener::onlyTheOwnerMayConnect()
{
    LocalSocketListener listener;
    QVERIFY(listener.listen(socketPath()));
    const QFileInfo info(socketPath());
    QCOMPARE(info.ownerId(), uint(::getuid()));
    // Owner bits are masked out: no group or other permission may be set on the socket file.
    QCOMPARE(info.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                   QFile::WriteOther | QFile::ExeOther),
             QFile::Permissions());
}

void TestLocalSocketListener::closeRemovesTheSocketAndEndsConnections()
{
    LocalSocketListener listener;
    QVERIFY(listener.listen(socketPath()));
    QList<LocalSocketPeer *> accepted;
    connect(&listener, &LocalSocketListener::connectionAccepted, this,
            [&](LocalSocketPeer *p) { accepted << p; });
    LocalSocketConnection connection;
    QVERIFY(connection.connectTo(socketPath()));
    // Waiting for the accept means close must end an established connection, not just a queued
    // one.
    QTRY_COMPARE(accepted.size(), 1);

    listener.close();
    QVERIFY(!listener.isListening());
    QVERIFY(!QFileInfo::exists(socketPath()));
    QVERIFY(hungUp(connection));
    LocalSocketConnection late;
    QVERIFY(!late.connectTo(socketPath()));
}

void TestLocalSocketListener::replacesALeftOverFile()
{
    {
        // A regular file already at the socket path must not stop listen.
        QFile leftOver(socketPath());
        QVERIFY(leftOver.open(QIODevice::WriteOnly));
    }
    LocalSocketListener listener;
    QVERIFY2(listener.listen(socketPath()), qPrintable(listener.errorString()));
    LocalSocketConnection connection;
    QVERIFY(connection.connectTo(socketPath()));
}

void TestLocalSocketListener::unusablePaths_data()
{
    QTest::addColumn<QString>("path");
    QTest::addRow("empty") << QString();
    // 205 characters, more than the path field of a Unix socket address holds (108 bytes on
    // Linux).
    QTest::addRow("longer than a socket address") << "/tmp/" + QString(200, 'x');
    QTest::addRow("folder that does not exist") << "/nonexistent-folder/s.socket";
}

void TestLocalSocketListener::unusablePaths()
{
    QFETCH(QString, path);
    LocalSocketListener listener;
    QVERIFY(!listener.listen(path));
    QVERIFY(!listener.isListening());
    QVERIFY(!listener.errorString().isEmpty());
    LocalSocketConnection connection;
    // The client side refuses the same paths.
    QVERIFY(!connection.connectTo(path));
}

void TestLocalSocketListener::noListenerIsUnreachable()
{
    LocalSocketConnection connection;
    QVERIFY(!connection.connectTo(socketPath())); // no file
    {
        LocalSocketListener listener;
        QVERIFY(listener.listen(socketPath()));
    }
    // Destroying the listener takes its socket with it, so the path stops answering.
    QVERIFY(!connection.connectTo(socketPath())); // gone with its listener
}

void TestLocalSocketListener::oldestConnectionsGiveWay()
{
    LocalSocketListener listener;
    // With at most four open, each new connection past that ends the oldest one.
    listener.setMaxConnections(4);
    QVERIFY(listener.listen(socketPath()));
    int accepted = 0;
    connect(&listener, &LocalSocketListener::connectionAccepted, this, [&] { ++accepted; });

    std::vector<std::unique_ptr<LocalSocketConnection>> connections;
    for (int i = 0; i < 10; ++i) {
        connections.push_back(std::make_unique<LocalSocketConnection>());
        QVERIFY(connections.back()->connectTo(socketPath()));
        QTRY_COMPARE(accepted, i + 1); // one at a time, so that the order is known
    }
    // After ten connections with a maximum of four, connections 0 to 5 have ended and 6 to 9
    // remain.
    for (int i = 0; i < 10; ++i)
        QCOMPARE(hungUp(*connections[i]), i < 6);
    // Evictions are not counted as dropped connections.
    QCOMPARE(listener.droppedConnections(), 0);
}

void TestLocalSocketListener::survivesRunningOutOfDescriptors()
{
    LocalSocketListener listener;
    QVERIFY(listener.listen(socketPath()));
    std::vector<LocalSocketPeer *> accepted;
    connect(&listener, &LocalSocketListener::connectionAccepted, this,
            [&](LocalSocketPeer *p) { accepted.push_back(p); });

    // Twelve peers wait in the queue; the listener can take only three of them.
    std::vector<std::unique_ptr<LocalSocketConnection>> peers;
    for (int i = 0; i < 12; ++i) {
        peers.push_back(std::make_unique<LocalSocketConnection>());
        // connectTo succeeds while the client waits in the listen backlog; none is accepted until
        // the event loop runs under the limit.
        QVERIFY(peers.back()->connectTo(socketPath()));
    }
    {
        // The limit is set after the twelve client descriptors are open, so the three free numbers
        // lie above them and the listener can accept exactly three.
        FileLimit limit(3);
        QVERIFY(limit.ok());
        // Registered before QTRY_COMPARE runs the event loop, during which the listener emits the
        // warning.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^Out of file descriptors: dropping connections"));
        QTRY_COMPARE(listener.droppedConnections(), 9);
        QCOMPARE(accepted.size(), size_t(3));
        QVERIFY(listener.isListening());
    }
    // Leaving the scope has restored the limit before peers are checked and a new client connects.
    int ended = 0;
    for (const auto &peer : peers)
        ended += hungUp(*peer) ? 1 : 0;
    // The nine dropped clients see a hang-up; the three accepted ones stay open.
    QCOMPARE(ended, 9);

    // Descriptors are free again: the next peer is taken as if nothing happened.
    LocalSocketConnection next;
    QVERIFY(next.connectTo(socketPath()));
    QTRY_COMPARE(accepted.size(), size_t(4));
    // Data written by the fourth accepted peer reaching the new client shows that connection
    // works.
    QVERIFY(accepted.back()->write("x"));
    QByteArray received;
    QVERIFY(next.receive(&received, anyByte, 1, QDeadlineTimer(5000)));
    QCOMPARE(received, QByteArray("x"));
}

QTEST_GUILESS_MAIN(TestLocalSocketListener)
#include "tst_localsocketlistener.moc"
