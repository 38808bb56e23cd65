// SPDX-License-Identifier: GPL-3.0-or-later
#include "instance/InstanceIdentity.h"

#include "system/currentUser.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLoggingCategory>
#include <QStandardPaths>

Q_DECLARE_LOGGING_CATEGORY(lcSingleInstance)

namespace {

InstanceChannel channel(const QDir &runtimeFolder, const QString &prefix, const QByteArray &identity)
{
    const QByteArray hash = QCryptographicHash::hash(identity, QCryptographicHash::Sha256).toHex().left(16);
    const QString base = runtimeFolder.absoluteFilePath(prefix + QString::fromLatin1(hash));
    return {base + QStringLiteral(".lock"), base + QStringLiteral(".socket")};
}

QByteArray userAndSession(quint64 userId, const QByteArray &sessionId)
{
    return QByteArray::number(userId) + '\0' + sessionId;
}

} // namespace

InstanceIdentity InstanceIdentity::make(const QString &runtimeFolder, const QString &programFile,
                                        const QString &catalogueFolder, quint64 userId,
                                        const QByteArray &sessionId)
{
    const QDir folder(runtimeFolder);
    InstanceIdentity identity;
    // The program's name leaves the working folder out: a start of the same program file finds the
    // running instance from any folder, and only the catalogue's name tells two folders apart.
    identity.program = channel(folder, QStringLiteral("pexo-"),
                               programFile.toUtf8() + '\0' + userAndSession(userId, sessionId));
    identity.catalogue = channel(folder, QStringLiteral("pexo-catalogue-"),
                                 catalogueFolder.toUtf8() + '\0' + userAndSession(userId, sessionId));
    identity.catalogueFolder = catalogueFolder;
    return identity;
}

std::optional<InstanceIdentity> InstanceIdentity::ofProgram(const QString &programFile)
{
    // The runtime location is a private folder of the user (XDG_RUNTIME_DIR, or a 0700 folder that Qt
    // makes in the temp folder); Qt leaves it empty when that folder belongs to someone else.
    const QString runtimeFolder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtimeFolder.isEmpty()) {
        qCWarning(lcSingleInstance) << "No private runtime folder; running without single-instance check";
        return std::nullopt;
    }
    const QString current = QDir::currentPath();
    const QString canonical = QDir(current).canonicalPath();
    return make(runtimeFolder, programFile, canonical.isEmpty() ? current : canonical, currentUserId(),
                currentSessionId());
}
