// SPDX-License-Identifier: GPL-3.0-or-later
#include "instance/InstanceMessageFrame.h"

#include <QtTest>

using InstanceMessageFrame::Status;

// Checks the byte framing of instance messages: a four-byte big-endian length followed by that
// many bytes of UTF-8, with at most 64 KiB of payload. roundTrip encodes and decodes the same text
// and checks that a frame short of one byte reads as Incomplete. encodeRefusesOversize probes the
// limit in UTF-8 bytes. decode feeds hand-built byte strings and checks the Status, with the
// message empty on every status but Complete.
Q_DECLARE_METATYPE(InstanceMessageFrame::Status)

class TestInstanceMessageFrame : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void encodeRefusesOversize();
    void decode_data();
    void decode();
};

void TestInstanceMessageFrame::roundTrip_data()
{
    QTest::addColumn<QString>("message");

    QTest::addRow("empty") << QString();
    QTest::addRow("show") << "show";
    QTest::addRow("non-ASCII") << QString::fromUtf8("\xc3\xbc \xe2\x9c\x93 \xf0\x9f\x98\x80");
    // Exactly 65,536 payload bytes, the most encode accepts, giving a 65,540-byte frame.
    QTest::addRow("largest") << QString(64 * 1024, 'x');
}

void TestInstanceMessageFrame::roundTrip()
{
    QFETCH(QString, message);
    const std::optional<QByteArray> frame = InstanceMessageFrame::encode(message);
    QVERIFY(frame);
    // The frame adds only the four-byte header to the UTF-8 payload, with no terminator.
    QCOMPARE(frame->size(), 4 + message.toUtf8().size());

    const InstanceMessageFrame::Decoded decoded = InstanceMessageFrame::decode(*frame);
    QCOMPARE(decoded.status, Status::Complete);
    QCOMPARE(decoded.message, message);
    // A frame short of its last byte is still on its way.
    QCOMPARE(InstanceMessageFrame::decode(QByteArrayView(*frame).chopped(1)).status, Status::Incomplete);
}

void TestInstanceMessageFrame::encodeRefusesOversize()
{
    QVERIFY(!InstanceMessageFrame::encode(QString(64 * 1024 + 1, 'x')));
    // The limit counts UTF-8 bytes, not characters: 16,385 four-byte characters are too long.
    QVERIFY(!InstanceMessageFrame::encode(QString::fromUtf8("\xf0\x9f\x98\x80").repeated(16385)));
    // 16,384 × 4 = 65,536 bytes, exactly the limit, so the limit is inclusive.
    QVERIFY(InstanceMessageFrame::encode(QString::fromUtf8("\xf0\x9f\x98\x80").repeated(16384)));
}

void TestInstanceMessageFrame::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Status>("status");
    QTest::addColumn<QString>("message");

    QTest::addRow("nothing") << QByteArray() << Status::Incomplete << QString();
    QTest::addRow("partial header") << QByteArray("\x00\x00\x00", 3) << Status::Incomplete << QString();
    // The header announces 4 bytes but only 2 have arrived.
    QTest::addRow("partial body") << QByteArray("\x00\x00\x00\x04sh", 6) << Status::Incomplete << QString();
    // Decode takes one frame and leaves whatever follows it alone.
    QTest::addRow("trailing bytes ignored")
        << QByteArray("\x00\x00\x00\x02okmore", 10) << Status::Complete << "ok";
    // The header declares 0x00010001 = 65,537 bytes, one over the limit; TooLong comes from the
    // header alone rather than Incomplete, though no body follows.
    QTest::addRow("one byte over the limit")
        << QByteArray("\x00\x01\x00\x01", 4) << Status::TooLong << QString();
    QTest::addRow("largest length") << QByteArray("\xff\xff\xff\xff", 4) << Status::TooLong << QString();
    QTest::addRow("invalid sequence")
        << QByteArray("\x00\x00\x00\x02\xc3\x28", 6) << Status::NotUtf8 << QString();
    // The length counts only the lead byte of a two-byte sequence, and only the counted bytes are
    // checked, so the sequence is invalid even though the next byte would complete it.
    QTest::addRow("sequence cut by the length")
        << QByteArray("\x00\x00\x00\x01\xc3\xbc", 6) << Status::NotUtf8 << QString();
    QTest::addRow("encoded surrogate")
        << QByteArray("\x00\x00\x00\x03\xed\xa0\x80", 7) << Status::NotUtf8 << QString();
}

void TestInstanceMessageFrame::decode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Status, status);
    QFETCH(QString, message);

    const InstanceMessageFrame::Decoded decoded = InstanceMessageFrame::decode(bytes);
    QCOMPARE(decoded.status, status);
    QCOMPARE(decoded.message, message);
}

QTEST_GUILESS_MAIN(TestInstanceMessageFrame)
#include "tst_instancemessageframe.moc"
