// SPDX-License-Identifier: GPL-3.0-or-later
#include "instance/ActivationToken.h"

#include <QtGlobal>

namespace ActivationToken {

namespace {
const char kVariable[] = "XDG_ACTIVATION_TOKEN";
}

bool isPlausible(const QByteArray &token)
{
    // Admits only bytes 0x21 to 0x7E. A byte above 127 fails whether char is signed (then it is
    // negative) or unsigned (then it is above '~').
    if (token.isEmpty() || token.size() > maxBytes)
        return false;
    for (const char c : token) {
        if (c <= ' ' || c > '~')
            return false;
    }
    return true;
}

QByteArray ofThisProcess()
{
    const QByteArray token = qgetenv(kVariable);
    return isPlausible(token) ? token : QByteArray();
}

Scope::Scope(const QByteArray &token)
{
    // m_set is true only when qputenv succeeded, so the destructor never removes a variable that
    // this scope did not write.
    if (isPlausible(token))
        m_set = qputenv(kVariable, token);
}

Scope::~Scope()
{
    if (m_set)
        qunsetenv(kVariable);
}

} // namespace ActivationToken
