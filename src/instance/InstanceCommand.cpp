// SPDX-License-Identifier: GPL-3.0-or-later
#include "instance/InstanceCommand.h"

#include "instance/ActivationToken.h"

#include <QDir>
#include <QList>
#include <QStringView>
#include <algorithm>

namespace {

constexpr QChar kSeparator = QChar(0);

struct Word
{
    InstanceCommand::Kind kind;
    QStringView text;
};

constexpr Word kWords[] = {
    {InstanceCommand::Kind::Show, u"show"},     {InstanceCommand::Kind::Toggle, u"toggle"},
    {InstanceCommand::Kind::Quit, u"quit"},     {InstanceCommand::Kind::Export, u"export"},
    {InstanceCommand::Kind::Import, u"import"},
};

const QString kPathKey = QStringLiteral("path");
const QString kTokenKey = QStringLiteral("activation-token");

QStringView wordOf(InstanceCommand::Kind kind)
{
    for (const Word &word : kWords) {
        if (word.kind == kind)
            return word.text;
    }
    // Reached only for a Kind value outside the five in kWords; such a value then travels as a
    // Show.
    return u"show";
}

} // namespace

QString InstanceCommand::encode() const
{
    QString text = wordOf(kind).toString();
    // Only Export and Import carry a path. For example, an Export of /tmp/a gives "export", NUL,
    // "path=/tmp/a".
    if (kind == Kind::Export || kind == Kind::Import)
        text += kSeparator + kPathKey + QLatin1Char('=') + path;
    // An implausible token is left out rather than sent, so the receiver never gets one it would
    // reject.
    if (ActivationToken::isPlausible(activationToken))
        text += kSeparator + kTokenKey + QLatin1Char('=') + QString::fromLatin1(activationToken);
    return text;
}

std::optional<InstanceCommand> InstanceCommand::decode(const QString &message)
{
    // split keeps empty parts, so even an empty message yields one field and first() is safe.
    const QList<QStringView> fields = QStringView(message).split(kSeparator);
    InstanceCommand command;
    bool known = false;
    for (const Word &word : kWords) {
        if (fields.first() == word.text) {
            command.kind = word.kind;
            known = true;
        }
    }
    // Unknown command text still becomes a plain Show, and all its fields, a token included, are
    // ignored.
    if (!known)
        return InstanceCommand();

    bool hasPath = false;
    for (qsizetype i = 1; i < fields.size(); ++i) {
        const QStringView field = fields.at(i);
        const qsizetype equals = field.indexOf(QLatin1Char('='));
        // A field without '=' makes the whole known command invalid, unlike an unknown key.
        if (equals < 0)
            return std::nullopt;
        const QStringView key = field.left(equals);
        const QStringView value = field.mid(equals + 1);
        if (key == kPathKey) {
            if (hasPath)
                return std::nullopt;
            hasPath = true;
            command.path = value.toString();
        } else if (key == kTokenKey) {
            // A token that could not be handed on is dropped; the window is shown all the same.
            const bool ascii =
                std::all_of(value.begin(), value.end(), [](QChar c) { return c.unicode() < 128; });
            // toLatin1 would turn non-ASCII characters into other bytes, so such tokens become
            // empty and fail isPlausible. Overlong tokens become empty too.
            const QByteArray token =
                ascii && value.size() <= ActivationToken::maxBytes ? value.toLatin1() : QByteArray();
            if (ActivationToken::isPlausible(token))
                command.activationToken = token;
        }
        // Other keys belong to later versions and are left alone.
    }

    // The path is checked only after all fields are read, so field order does not matter. Show,
    // Toggle or Quit carrying a path is refused.
    if (command.kind == Kind::Export || command.kind == Kind::Import) {
        if (!hasPath || command.path.isEmpty() || !QDir::isAbsolutePath(command.path))
            return std::nullopt;
    } else if (hasPath) {
        return std::nullopt;
    }
    return command;
}

QString InstanceReply::encode() const
{
    // decode needs the NUL even when the text is empty: "done" alone decodes to nothing.
    return (done ? QStringLiteral("done") : QStringLiteral("failed")) + kSeparator + text;
}

std::optional<InstanceReply> InstanceReply::decode(const QString &message)
{
    const qsizetype separator = message.indexOf(kSeparator);
    if (separator < 0)
        return std::nullopt;
    const QStringView status = QStringView(message).left(separator);
    InstanceReply reply;
    if (status == u"done")
        reply.done = true;
    else if (status != u"failed")
        return std::nullopt;
    // Everything after the first NUL is the text, so the text itself may hold further NULs.
    reply.text = message.mid(separator + 1);
    return reply;
}
