// SPDX-License-Identifier: GPL-3.0-or-later
#include "instance/OwnerLock.h"

#include <QtTest>
#include <sys/stat.h>

namespace {

// Another process that holds the lock the way an owner does (util-linux flock takes an exclusive
// flock on the file), until it is killed or its time is up.
class ForeignHolder
{
public:
    // Tests the single-owner lock file: acquisition, contents, permissions and release, clashes
    // with a second holder in this or another process, takeover of files left behind, and refusal
    // of paths that are not regular files. ForeignHolder runs util-linux flock with --no-fork, so
    // the started process itself holds the exclusive lock while it sleeps. It prints held only
    // after the lock is taken, and killing it frees the lock but leaves the file. init skips every
    // test when flock is not installed and gives each test a fresh temporary folder.
    ForeignHolder(const QString &path, const QString &seconds = "60")
    {
        m_process.start("flock", {"--exclusive", "--nonblock", "--no-fork", path, "sh", "-c",
                                  "echo held; exec sleep " + seconds});
    }
    ~ForeignHolder()
    {
        // Waiting after the kill reaps the process, so its lock is gone before the object is.
        m_process.kill();
        m_process.waitForFinished();
    }
    bool waitUntilHeld()
    {
        // The echo runs only once flock holds the lock, so reading exactly held and a newline
        // within 20 seconds proves it; a refused lock produces no such output.
        return m_process.waitForReadyRead(20000) && m_process.readAllStandardOutput() == "held\n";
    }
    // Public so that tests can kill the holder themselves and wait for it.
    QProcess m_process;
};

} // namespace

class TestOwnerLock : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void acquireAndRelease();
    void heldByAnotherProcess();
    void takenOverWhateverWasLeft_data();
    void takenOverWhateverWasLeft();
    void killedOwnerIsTakenOver();
    void notARegularFile();
    void isHeldCreatesNothing();

private:
    QString lockPath() const { return m_folder->filePath("name.lock"); }
    std::unique_ptr<QTemporaryDir> m_folder;
};

void TestOwnerLock::init()
{
    if (QStandardPaths::findExecutable("flock").isEmpty())
        QSKIP("needs util-linux flock");
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
}

void TestOwnerLock::acquireAndRelease()
{
    OwnerLock first(lockPath());
    QCOMPARE(first.tryAcquire(), OwnerLock::Result::Acquired);
    QVERIFY(first.isAcquired());
    QCOMPARE(first.tryAcquire(), OwnerLock::Result::Acquired); // once more: still ours
    QVERIFY(OwnerLock::isHeld(lockPath()));
    QFile file(lockPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The lock file holds the owner's process id and a newline.
    QCOMPARE(file.readAll(), QByteArray::number(QCoreApplication::applicationPid()) + '\n');
    QCOMPARE(file.permissions() &
                 (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
             QFile::Permissions());

    // A second lock object, even in the same process, is another owner (flock is per open file).
    OwnerLock second(lockPath());
    QCOMPARE(second.tryAcquire(), OwnerLock::Result::HeldByOther);
    QVERIFY(!second.isAcquired());

    first.release();
    // release deletes the file, so isHeld then finds nothing and the second object can take over.
    QVERIFY(!QFile::exists(lockPath()));
    QVERIFY(!OwnerLock::isHeld(lockPath()));
    QCOMPARE(second.tryAcquire(), OwnerLock::Result::Acquired);
}

void TestOwnerLock::heldByAnotherProcess()
{
    ForeignHolder holder(lockPath());
    QVERIFY(holder.waitUntilHeld());
    OwnerLock lock(lockPath());
    QCOMPARE(lock.tryAcquire(), OwnerLock::Result::HeldByOther);
    QVERIFY(OwnerLock::isHeld(lockPath()));
    // Once the killed holder has finished, both isHeld and tryAcquire see the lock as free.
    holder.m_process.kill();
    QVERIFY(holder.m_process.waitForFinished());
    QVERIFY(!OwnerLock::isHeld(lockPath()));
    QCOMPARE(lock.tryAcquire(), OwnerLock::Result::Acquired);
}

void TestOwnerLock::takenOverWhateverWasLeft_data()
{
    QTest::addColumn<QByteArray>("content");

    // A start killed between creating the file and writing it leaves it empty.
    QTest::addRow("empty") << QByteArray();
    // Content never decides: a file that no one has locked is taken over whatever it holds.
    QTest::addRow("pid of a process that is gone") << QByteArray("999999\n");
    QTest::addRow("a lock file of another kind") << QByteArray("4242\npexo\nhost\n");
    QTest::addRow("garbage") << QByteArray("\xff\x00\x01 not a number", 17);
}

void TestOwnerLock::takenOverWhateverWasLeft()
{
    QFETCH(QByteArray, content);

    QFile file(lockPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    // isHeld reports on the lock, not the content, so every row reads as free.
    QVERIFY(!OwnerLock::isHeld(lockPath()));

    OwnerLock lock(lockPath());
    QCOMPARE(lock.tryAcquire(), OwnerLock::Result::Acquired);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The old content is replaced entirely by this process's id, with no leftover bytes after it.
    QCOMPARE(file.readAll(), QByteArray::number(QCoreApplication::applicationPid()) + '\n');
}

void TestOwnerLock::killedOwnerIsTakenOver()
{
    ForeignHolder holder(lockPath());
    QVERIFY(holder.waitUntilHeld());
    holder.m_process.kill(); // SIGKILL: the file stays, the lock goes with the process
    QVERIFY(holder.m_process.waitForFinished());
    QVERIFY(QFile::exists(lockPath()));
    OwnerLock lock(lockPath());
    QCOMPARE(lock.tryAcquire(), OwnerLock::Result::Acquired);
}

void TestOwnerLock::notARegularFile()
{
    // mkpath puts a folder at the lock path itself.
    QVERIFY(QDir().mkpath(lockPath()));
    OwnerLock folder(lockPath());
    QCOMPARE(folder.tryAcquire(), OwnerLock::Result::Failed);
    QVERIFY(!folder.errorString().isEmpty());
    QVERIFY(QDir().rmdir(lockPath()));

    // Opening a FIFO normally waits for its other end, so this row also checks that tryAcquire
    // returns at once.
    QCOMPARE(::mkfifo(QFile::encodeName(lockPath()).constData(), 0600), 0);
    OwnerLock fifo(lockPath());
    QCOMPARE(fifo.tryAcquire(), OwnerLock::Result::Failed); // and does not block
    QVERIFY(!OwnerLock::isHeld(lockPath()));
    QVERIFY(QFile::remove(lockPath()));

    // A symbolic link is not followed: whatever it points to stays untouched.
    const QString target = m_folder->filePath("target");
    // The link points at a file that does not exist, so writing through the link would make target
    // appear.
    QVERIFY(QFile::link(target, lockPath()));
    OwnerLock link(lockPath());
    QCOMPARE(link.tryAcquire(), OwnerLock::Result::Failed);
    QVERIFY(!QFile::exists(target));

    // Missing parent folders are not created.
    OwnerLock missingFolder(m_folder->filePath("no/such/folder.lock"));
    QCOMPARE(missingFolder.tryAcquire(), OwnerLock::Result::Failed);
}

void TestOwnerLock::isHeldCreatesNothing()
{
    QVERIFY(!OwnerLock::isHeld(lockPath()));
    // A query alone leaves no file behind.
    QVERIFY(!QFile::exists(lockPath()));
}

QTEST_GUILESS_MAIN(TestOwnerLock)
#include "tst_ownerlock.moc"
