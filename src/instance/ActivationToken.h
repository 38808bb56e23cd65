// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

// The token a Wayland compositor gives a process it starts (xdg-activation, in the environment
// variable XDG_ACTIVATION_TOKEN), which lets a window of that process take the focus. A second start
// passes its token to the running instance, which activates its window with it.
namespace ActivationToken {

constexpr qsizetype maxBytes = 4096;

// This process's token; empty when there is none or it is not a plausible token.
QByteArray ofThisProcess();

// Offers `token` to the next window activation of this process for as long as the scope lives (Qt's
// Wayland plugin takes it from the environment when a window asks to be activated). The variable is
// removed again afterwards, so that programs started later never inherit a used token.
class Scope
{
public:
    explicit Scope(const QByteArray &token);
    ~Scope();
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;

private:
    bool m_set = false;
};

// Whether `token` may be handed to the environment: not empty, at most maxBytes, printable ASCII.
bool isPlausible(const QByteArray &token);

} // namespace ActivationToken
