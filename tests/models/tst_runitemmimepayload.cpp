// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/RunItemMimePayload.h"

#include <QDataStream>
#include <QIODevice>
#include <QVariant>
#include <QtTest>

using RunItemMimePayload::Record;

// Registers Record as a metatype so that it, and lists of it, can serve as data columns of the
// decode test.
Q_DECLARE_METATYPE(RunItemMimePayload::Record)

namespace {

// Writes raw stream bytes the way another program (or an attacker) could.
class PayloadWriter
{
public:
    // The stream writes straight into m_bytes, which is why m_bytes is declared before m_stream.
    // The version is pinned to Qt_4_6, like the format under test, so hand-written bytes line up
    // with what encode produces.
    PayloadWriter() : m_stream(&m_bytes, QIODevice::WriteOnly) { m_stream.setVersion(QDataStream::Qt_4_6); }

    PayloadWriter &count(quint32 n)
    {
        m_stream << n;
        return *this;
    }
    // Writes one list element field by field: a 4-byte type id, a 1-byte null flag and a 4-byte
    // value, 9 bytes in all. A nonzero isNull sets a flag that streaming a QVariant holding an int
    // would not set.
    PayloadWriter &intElement(qint32 value, qint8 isNull = 0)
    {
        m_stream << quint32(QMetaType::Int) << isNull << value;
        return *this;
    }
    // Gives the same 31 bytes that encode writes for one record: a count of 3 (4 bytes) plus three
    // 9-byte Int elements.
    PayloadWriter &record(int category, int item, int row)
    {
        return count(3).intElement(category).intElement(item).intElement(row);
    }
    // Qt chooses the type id and layout here, so an element of a type other than Int can be placed
    // in a record.
    PayloadWriter &variant(const QVariant &value)
    {
        m_stream << value;
        return *this;
    }
    // Appends bytes with no length prefix, for element headers that are cut short or chosen by
    // hand.
    PayloadWriter &raw(const QByteArray &bytes)
    {
        m_stream.writeRawData(bytes.constData(), int(bytes.size()));
        return *this;
    }
    QByteArray bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
    QDataStream m_stream;
};

} // namespace

class TestRunItemMimePayload : public QObject
{
    Q_OBJECT

private slots:
    void mimeType();
    void recordIsThirtyOneBytesInQtsListFormat();
    void roundTrip();
    void decode_data();
    void decode();
};

void TestRunItemMimePayload::mimeType()
{
    QCOMPARE(RunItemMimePayload::mimeType(), QStringLiteral("application/x-pexo-runitem"));
    QCOMPARE(RunItemMimePayload::mimeTypes(), QStringList{RunItemMimePayload::mimeType()});
}

void TestRunItemMimePayload::recordIsThirtyOneBytesInQtsListFormat()
{
    // One record takes 4 + 3 × 9 = 31 bytes.
    const QByteArray bytes = RunItemMimePayload::encode({{7, 15, 2}});
    QCOMPARE(bytes.size(), 31);
    // count 3, then three (type Int = 2, not null, value) elements, big-endian.
    QCOMPARE(bytes.toHex(), QByteArray("00000003"
                                       "000000020000000007"
                                       "00000002000000000f"
                                       "000000020000000002"));
    // What Qt itself reads back from it in the pinned stream format.
    QDataStream in(bytes);
    // Qt's own QList<QVariant> operator reads the bytes back in the same pinned version, which
    // shows the payload is a standard Qt variant list.
    in.setVersion(QDataStream::Qt_4_6);
    QList<QVariant> list;
    in >> list;
    QCOMPARE(in.status(), QDataStream::Ok);
    QCOMPARE(list, (QList<QVariant>{7, 15, 2}));
    // The elements come back typed int, not as some other integer type.
    QCOMPARE(list.at(0).metaType(), QMetaType::fromType<int>());
}

void TestRunItemMimePayload::roundTrip()
{
    // Negative values and both ends of the int range must survive unchanged.
    const QList<Record> records{{7, 15, 2}, {-1, 0, 0}, {INT_MAX, INT_MIN, 12345}};
    const QByteArray bytes = RunItemMimePayload::encode(records);
    // Three records take 93 bytes, so records are written back to back with no outer count.
    QCOMPARE(bytes.size(), 3 * 31);
    QCOMPARE(RunItemMimePayload::decode(bytes), records);
    // An empty list encodes to no bytes, and decode turns that back into an empty list, as the
    // "empty" row shows.
    QVERIFY(RunItemMimePayload::encode({}).isEmpty());
}

void TestRunItemMimePayload::decode_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QList<Record>>("expected");

    // A record whose element count is not 3, but whose elements are all Int, is kept as this
    // default value rather than dropped. The records after it therefore keep their places.
    const Record wrongShape; // {0, 0, -1}: handed on, matches no category
    // The 31-byte encoding of one record, which the rows below cut short.
    const QByteArray one = PayloadWriter().record(7, 15, 2).bytes();

    QTest::addRow("empty") << QByteArray() << QList<Record>{};
    QTest::addRow("two records") << PayloadWriter().record(7, 15, 2).record(8, 16, 0).bytes()
                                 << QList<Record>{{7, 15, 2}, {8, 16, 0}};
    // The null flag is ignored and the value is still taken.
    QTest::addRow("null flag set")
        << PayloadWriter().count(3).intElement(7, 1).intElement(15).intElement(2).bytes()
        << QList<Record>{{7, 15, 2}};
    QTest::addRow("two elements") << PayloadWriter().count(2).intElement(7).intElement(15).bytes()
                                  << QList<Record>{wrongShape};
    // The fourth element is read and thrown away, so the following record starts at the right byte
    // and decodes normally.
    QTest::addRow("four elements") << PayloadWriter()
                                          .count(4)
                                          .intElement(7)
                                          .intElement(15)
                                          .intElement(2)
                                          .intElement(9)
                                          .record(8, 16, 1)
                                          .bytes()
                                   << QList<Record>{wrongShape, {8, 16, 1}};
    // A count of 0 ends that record at once, and the bytes after it form the next record.
    QTest::addRow("zero elements") << PayloadWriter().count(0).record(8, 16, 1).bytes()
                                   << QList<Record>{wrongShape, {8, 16, 1}};
    // A huge count only bounds the loop: the record ends with the bytes.
    QTest::addRow("huge count, three elements")
        << PayloadWriter().count(0xFFFFFFFF).intElement(7).intElement(15).intElement(2).bytes()
        << QList<Record>{{7, 15, 2}};
    QTest::addRow("huge count, nothing after")
        << PayloadWriter().count(0xFFFFFFFF).bytes() << QList<Record>{wrongShape};
    // Two bytes cannot hold the 4-byte count, so nothing is decoded.
    QTest::addRow("count cut short") << QByteArray::fromHex("0000") << QList<Record>{};
    // 30 bytes lack the last byte of the third value. A record cut inside an element yields
    // nothing, not even the default.
    QTest::addRow("record cut short") << one.left(30) << QList<Record>{};
    // 13 bytes are the count plus exactly one whole element (4 + 9). The second record ends at an
    // element boundary and becomes the default.
    QTest::addRow("second record ends after an element")
        << one + one.left(13) << QList<Record>{{7, 15, 2}, wrongShape};
    // 17 bytes are the count, one element and a further 4-byte type id. The cut falls inside an
    // element, so the second record is dropped and the first is kept.
    QTest::addRow("second record cut inside an element") << one + one.left(17) << QList<Record>{{7, 15, 2}};
    QTest::addRow("type id cut short")
        << PayloadWriter().count(3).raw(QByteArray::fromHex("0000")).bytes() << QList<Record>{};
    // An element whose type is not Int ends the whole decoding, with no default record for it.
    // Records finished earlier are kept, as the next row shows.
    QTest::addRow("string element") << PayloadWriter().count(3).variant(QString("7")).intElement(15).bytes()
                                    << QList<Record>{};
    // A string or byte array that claims two gigabytes: never read, the decoding stops at its type.
    QTest::addRow("huge string element")
        << one + PayloadWriter().count(3).raw(QByteArray::fromHex("0000000a007ffffffe")).bytes()
        << QList<Record>{{7, 15, 2}};
    QTest::addRow("huge byte array element")
        << PayloadWriter().count(1).raw(QByteArray::fromHex("0000000c00fffffffe")).bytes() << QList<Record>{};
    QTest::addRow("user type element")
        << PayloadWriter().count(3).raw(QByteArray::fromHex("0000007f00000000054576696c00")).bytes()
        << QList<Record>{};
    // Only the exact Int type is accepted: a double or an unsigned number with the same value is
    // not converted.
    QTest::addRow("double element")
        << PayloadWriter().count(3).variant(7.0).intElement(15).intElement(2).bytes() << QList<Record>{};
    QTest::addRow("unsigned element")
        << PayloadWriter().count(3).variant(7u).intElement(15).intElement(2).bytes() << QList<Record>{};
}

void TestRunItemMimePayload::decode()
{
    QFETCH(QByteArray, payload);
    QFETCH(QList<Record>, expected);
    QCOMPARE(RunItemMimePayload::decode(payload), expected);
}

// Encoding and decoding need no application object.
QTEST_APPLESS_MAIN(TestRunItemMimePayload)
#include "tst_runitemmimepayload.moc"
