// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <memory>

// One compiled filter pattern, matched against run-item names. The meaning is the one of
// WildcardFilterProxyModel::wildcardToRegularExpression: "*" any run of characters, "?" one character,
// "[...]" a set, found anywhere in the name. A pattern of plain text and "*" alone is matched by
// searching its pieces in turn, which gives the expression's answer some fifty times faster; every
// other pattern goes through the expression itself.
class WildcardMatcher
{
public:
    explicit WildcardMatcher(const QString &pattern = QString(),
                             Qt::CaseSensitivity sensitivity = Qt::CaseInsensitive);

    // The matcher of the last pattern asked for is kept: every grid and every category count of one
    // keystroke shares it, so the pattern is converted and compiled once.
    static std::shared_ptr<const WildcardMatcher> shared(const QString &pattern,
                                                         Qt::CaseSensitivity sensitivity);

    const QString &pattern() const { return m_pattern; }
    Qt::CaseSensitivity caseSensitivity() const { return m_sensitivity; }
    const QRegularExpression &regularExpression() const { return m_expression; }
    bool matchesEverything() const { return m_matchesEverything; }
    bool matches(QStringView name) const;

private:
    QString m_pattern;
    Qt::CaseSensitivity m_sensitivity;
    QRegularExpression m_expression;
    // The pieces between the stars, when the pattern has no "?" and no "[" (and no surrogate halves,
    // which the expression treats by code point).
    QStringList m_pieces;
    bool m_byPieces = false;
    bool m_matchesEverything = false;
};
