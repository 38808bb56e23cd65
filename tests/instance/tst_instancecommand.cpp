// SPDX-License-Identifier: GPL-3.0-or-later
#include "instance/InstanceCommand.h"

#include <QtTest>

// Checks the text form of instance commands and replies with Qt's data-driven tests, where each
// _data function fills a table and its partner runs once per row. A command encodes as its kind
// word followed by NUL-separated key=value fields, with the path before the activation token.
// roundTrip checks both directions on the same rows. decode covers lenient input that falls back
// to a plain Show and strict input that rejects the whole message. reply checks the done or failed
// status, its separator, and that valid replies encode back unchanged.
Q_DECLARE_METATYPE(InstanceCommand)
Q_DECLARE_METATYPE(std::optional<InstanceCommand>)

namespace {

// Builds a command from its three fields; an empty path or token is a field that encode leaves
// out, as the show and quit rows show.
InstanceCommand command(InstanceCommand::Kind kind, const QString &path = {}, const QByteArray &token = {})
{
    InstanceCommand result;
    result.kind = kind;
    result.path = path;
    result.activationToken = token;
    return result;
}

// Separator between the word and its fields; a QChar lets rows build strings with an embedded NUL,
// which a plain string literal would end at.
const QChar nul(0);

} // namespace

class TestInstanceCommand : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void decode_data();
    void decode();
    void reply_data();
    void reply();
};

void TestInstanceCommand::roundTrip_data()
{
    QTest::addColumn<InstanceCommand>("command");
    QTest::addColumn<QString>("text");

    using K = InstanceCommand::Kind;
    QTest::addRow("show") << command(K::Show) << "show";
    QTest::addRow("toggle with token")
        << command(K::Toggle, {}, "kwin-12_ab.c") << "toggle" + nul + "activation-token=kwin-12_ab.c";
    QTest::addRow("quit") << command(K::Quit) << "quit";
    // A blank in a path needs no quoting, since only NUL separates fields.
    QTest::addRow("export") << command(K::Export, "/home/u/cat alog.json")
                            << "export" + nul + "path=/home/u/cat alog.json";
    // Only the first '=' splits a field and a newline is ordinary text, so the path keeps both;
    // with both fields set, path comes before activation-token.
    QTest::addRow("import, path with = and newline")
        << command(K::Import, "/tmp/a=b\nc.json", "t")
        << "import" + nul + "path=/tmp/a=b\nc.json" + nul + "activation-token=t";
}

void TestInstanceCommand::roundTrip()
{
    QFETCH(InstanceCommand, command);
    QFETCH(QString, text);

    // Encoding must match the table text exactly, so field order and spelling are fixed, not
    // merely reversible.
    QCOMPARE(command.encode(), text);
    const std::optional<InstanceCommand> decoded = InstanceCommand::decode(text);
    QVERIFY(decoded);
    QCOMPARE(*decoded, command);
}

void TestInstanceCommand::decode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<InstanceCommand>>("expected");

    using K = InstanceCommand::Kind;
    // Any message brings the window forward: the plain text of older starts and unknown words alike.
    QTest::addRow("empty") << "" << std::optional(command(K::Show));
    QTest::addRow("unknown word") << "raise" << std::optional(command(K::Show));
    QTest::addRow("Show in capitals") << "SHOW" << std::optional(command(K::Show));
    // A well-formed field with an unknown key leaves the rest of the command intact, unlike a
    // field without '='.
    QTest::addRow("unknown key is ignored")
        << "toggle" + nul + "colour=red" << std::optional(command(K::Toggle));
    // A token that fails the checks is removed without failing the message: the command stays,
    // only its activationToken is empty.
    QTest::addRow("token with a blank is dropped")
        << "show" + nul + "activation-token=a b" << std::optional(command(K::Show));
    QTest::addRow("token beyond ASCII is dropped")
        << "show" + nul + QString::fromUtf8("activation-token=t\xc3\xa9") << std::optional(command(K::Show));
    QTest::addRow("token of 5000 bytes is dropped")
        << "show" + nul + "activation-token=" + QString(5000, 'x') << std::optional(command(K::Show));

    // Export and import need one absolute, non-empty path; a missing, relative, empty or repeated
    // path rejects the whole message rather than falling back to Show.
    QTest::addRow("export without path") << "export" << std::optional<InstanceCommand>();
    QTest::addRow("export with relative path")
        << "export" + nul + "path=cat.json" << std::optional<InstanceCommand>();
    QTest::addRow("import with empty path") << "import" + nul + "path=" << std::optional<InstanceCommand>();
    QTest::addRow("two paths") << "import" + nul + "path=/a" + nul + "path=/b"
                               << std::optional<InstanceCommand>();
    // A path on a kind that takes none is also a rejection.
    QTest::addRow("quit with a path") << "quit" + nul + "path=/a" << std::optional<InstanceCommand>();
    QTest::addRow("field without =") << "show" + nul + "token" << std::optional<InstanceCommand>();
}

void TestInstanceCommand::decode()
{
    QFETCH(QString, text);
    QFETCH(std::optional<InstanceCommand>, expected);

    const std::optional<InstanceCommand> decoded = InstanceCommand::decode(text);
    // Presence is compared first so that a row expecting nullopt never dereferences an empty
    // result.
    QCOMPARE(decoded.has_value(), expected.has_value());
    if (expected)
        QCOMPARE(*decoded, *expected);
}

void TestInstanceCommand::reply_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("done");
    QTest::addColumn<QString>("message");

    // A reply is a status word, a NUL, then free text.
    QTest::addRow("done") << "done" + nul + "Exported." << true << true << "Exported.";
    // Only the first NUL separates, so later NULs stay part of the message text.
    QTest::addRow("failed, text with NUL")
        << "failed" + nul + "a" + nul + "b" << true << false << "a" + nul + "b";
    QTest::addRow("done, no text") << "done" + nul << true << true << "";
    // Without the NUL even a known status word is invalid.
    QTest::addRow("no separator") << "done" << false << false << "";
    QTest::addRow("unknown status") << "maybe" + nul + "x" << false << false << "";
}

void TestInstanceCommand::reply()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(bool, done);
    QFETCH(QString, message);

    const std::optional<InstanceReply> decoded = InstanceReply::decode(text);
    QCOMPARE(decoded.has_value(), valid);
    if (!valid)
        return;
    QCOMPARE(decoded->done, done);
    QCOMPARE(decoded->text, message);
    // A valid reply re-encodes to exactly its input, so each reply has one spelling.
    QCOMPARE(decoded->encode(), text);
}

QTEST_GUILESS_MAIN(TestInstanceCommand)
#include "tst_instancecommand.moc"
