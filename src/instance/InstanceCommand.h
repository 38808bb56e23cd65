// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// What a start of the program asks of the instance that runs already, and how that travels as the
// text of one single-instance message: the command word, then "key=value" fields, all separated by
// NUL characters (which no path or token holds). A Show without a token is the plain text "show".
struct InstanceCommand
{
    enum class Kind
    {
        Show,   // bring the window to the front
        Toggle, // show it, or hide it when it is shown and active
        Quit,   // end the instance the normal way
        Export, // write the catalogue to `path`
        Import, // add the catalogue in `path`
    };

    Kind kind = Kind::Show;
    QString path;               // Export and Import: an absolute file path
    QByteArray activationToken; // the sender's Wayland activation token, if it had one

    // Whether the instance answers the command with a result (see InstanceReply) after it has
    // acknowledged the message.
    bool expectsReply() const { return kind == Kind::Export || kind == Kind::Import; }

    QString encode() const;
    // Empty when a known command comes with fields it cannot use (a relative path, a missing one).
    // Text that names no known command is a Show: any message brings the window forward.
    static std::optional<InstanceCommand> decode(const QString &message);

    friend bool operator==(const InstanceCommand &a, const InstanceCommand &b)
    {
        return a.kind == b.kind && a.path == b.path && a.activationToken == b.activationToken;
    }
};

// The instance's answer to a command that expects one: whether it was carried out, and a sentence for
// the user (the reason when it was not).
struct InstanceReply
{
    bool done = false;
    QString text;

    QString encode() const;
    static std::optional<InstanceReply> decode(const QString &message);

    friend bool operator==(const InstanceReply &a, const InstanceReply &b)
    {
        return a.done == b.done && a.text == b.text;
    }
};
