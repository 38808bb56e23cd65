// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/WildcardMatcher.h"

#include "models/WildcardFilterProxyModel.h"

namespace {

// True only when the pattern has no "?", no "[" and no surrogate half, so "*" is its one special
// character and the text between stars can be searched literally; an empty pattern also qualifies.
bool searchableByPieces(const QString &pattern)
{
    for (const QChar c : pattern) {
        if (c == u'?' || c == u'[' || c.isSurrogate())
            return false;
    }
    return true;
}

} // namespace

WildcardMatcher::WildcardMatcher(const QString &pattern, Qt::CaseSensitivity sensitivity)
    : m_pattern(pattern), m_sensitivity(sensitivity)
{
    QRegularExpression::PatternOptions options = QRegularExpression::DotMatchesEverythingOption;
    if (sensitivity == Qt::CaseInsensitive)
        options |= QRegularExpression::CaseInsensitiveOption;
    m_expression =
        QRegularExpression(WildcardFilterProxyModel::wildcardToRegularExpression(pattern), options);
    m_byPieces = searchableByPieces(pattern);
    if (m_byPieces) {
        // Empty parts go, so "ab**c*" gives the pieces "ab" and "c", and "" or "***" gives none,
        // which matches every name; patterns that use the expression leave matchesEverything
        // false.
        m_pieces = pattern.split(u'*', Qt::SkipEmptyParts);
        m_matchesEverything = m_pieces.isEmpty();
    }
}

std::shared_ptr<const WildcardMatcher> WildcardMatcher::shared(const QString &pattern,
                                                               Qt::CaseSensitivity sensitivity)
{
    // One matcher for the whole process: a new one is built only when the pattern or the case
    // sensitivity changes, and holders of an older one keep it alive through their own pointer.
    static std::shared_ptr<const WildcardMatcher> last;
    if (!last || last->pattern() != pattern || last->caseSensitivity() != sensitivity)
        last = std::make_shared<const WildcardMatcher>(pattern, sensitivity);
    return last;
}

bool WildcardMatcher::matches(QStringView name) const
{
    if (!m_byPieces)
        return m_expression.match(name).hasMatch();
    // Each piece found as early as possible after the one before: a star takes whatever lies between.
    qsizetype from = 0;
    for (const QString &piece : m_pieces) {
        // Taking the earliest hit leaves the most room for later pieces: "ab*cd" in "xabycd" finds
        // "ab" at 1, so the search resumes at 3 and finds "cd" at 4.
        const qsizetype at = name.indexOf(piece, from, m_sensitivity);
        if (at < 0)
            return false;
        from = at + piece.size();
    }
    return true;
}
