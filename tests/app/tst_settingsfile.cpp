// SPDX-License-Identifier: GPL-3.0-or-later
// What "config.ini" may be before QSettings opens it by name: only a regular file of at most 1 MiB is
// read; anything else is treated as missing, and saving puts a settings file in its place.

#include "app/SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

class TestSettingsFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void kinds_data();
    void kinds();

private:
    QTemporaryDir *m_dir = nullptr;
    QString m_startDir;
};

void TestSettingsFile::init()
{
    m_startDir = QDir::currentPath();
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir::setCurrent(m_dir->path()));
}

void TestSettingsFile::cleanup()
{
    QDir::setCurrent(m_startDir);
    delete m_dir;
}

void TestSettingsFile::kinds_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<bool>("writable"); // QSettings can then write a settings file there
    QTest::addRow("missing") << "missing" << false << true;
    QTest::addRow("settings file") << "file" << true << true;
    QTest::addRow("exactly 1 MiB") << "full" << true << true;
    QTest::addRow("over 1 MiB") << "oversize" << false << true;
    QTest::addRow("FIFO") << "fifo" << false << true;
    QTest::addRow("link to a FIFO") << "link" << false << true;
    QTest::addRow("folder") << "folder" << false << false;
}

void TestSettingsFile::kinds()
{
    QFETCH(QString, kind);
    QFETCH(bool, readable);
    QFETCH(bool, writable);
    const QString name = "config.ini";
    if (kind == "file" || kind == "full" || kind == "oversize") {
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[General]\nkept=1\n");
        if (kind != "file")
            QVERIFY(file.resize(SettingsFile::MaxBytes + (kind == "oversize" ? 1 : 0)));
    }
    if (kind == "fifo")
        QCOMPARE(::mkfifo("config.ini", 0600), 0);
    if (kind == "link") {
        QCOMPARE(::mkfifo("pipe", 0600), 0);
        QVERIFY(QFile::link("pipe", name));
    }
    if (kind == "folder")
        QVERIFY(QDir().mkdir(name));

    QCOMPARE(SettingsFile::isReadable(name), readable);
    QCOMPARE(SettingsFile::prepareForWriting(name), writable);
    if (!writable) {
        QVERIFY(QFileInfo(name).isDir());
        return;
    }
    // What was readable is left alone; anything else gave way.
    QCOMPARE(QFileInfo::exists(name), readable);
    {
        QSettings settings(name, QSettings::IniFormat);
        settings.setValue("geometry", QByteArray("saved"));
    }
    QVERIFY(SettingsFile::isReadable(name));
    QSettings settings(name, QSettings::IniFormat);
    QCOMPARE(settings.value("geometry").toByteArray(), QByteArray("saved"));
    if (kind == "link")
        QVERIFY(QFileInfo("pipe").exists()); // only the link was replaced
}

QTEST_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
