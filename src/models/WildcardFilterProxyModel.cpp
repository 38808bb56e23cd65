// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/WildcardFilterProxyModel.h"

#include "models/WildcardMatcher.h"

#include <QRegularExpression>

WildcardFilterProxyModel::WildcardFilterProxyModel(QObject *parent) : QSortFilterProxyModel(parent) {}

QString WildcardFilterProxyModel::wildcardToRegularExpression(const QString &pattern)
{
    QString rx;
    rx.reserve(pattern.size() * 2);
    // Literal text is escaped a run at a time, which keeps surrogate pairs together.
    QString literal;
    const auto flushLiteral = [&rx, &literal] {
        rx += QRegularExpression::escape(literal);
        literal.clear();
    };
    const qsizetype length = pattern.size();
    qsizetype i = 0;
    while (i < length) {
        const QChar c = pattern.at(i++);
        if (c != u'*' && c != u'?' && c != u'[') {
            literal += c;
            continue;
        }
        flushLiteral();
        if (c == u'*') {
            rx += QLatin1String(".*");
        } else if (c == u'?') {
            rx += u'.';
        } else if (c == u'[') {
            // Find the end of the set first: a "]" right after the opening (or after the negation)
            // belongs to the set.
            qsizetype j = i;
            const bool negated = j < length && (pattern.at(j) == u'!' || pattern.at(j) == u'^');
            if (negated)
                ++j;
            const qsizetype first = j;
            if (j < length && pattern.at(j) == u']')
                ++j;
            while (j < length && pattern.at(j) != u']')
                ++j;
            if (j >= length) {
                literal += c;
                continue;
            }
            rx += u'[';
            if (negated)
                rx += u'^';
            for (qsizetype k = first; k < j; ++k) {
                const QChar member = pattern.at(k);
                // Inside a set only "-" keeps a meaning (ranges); everything else is the character itself.
                if (member == u'\\' || member == u'[' || member == u']' || member == u'^')
                    rx += u'\\';
                rx += member;
            }
            rx += u']';
            i = j + 1;
        }
    }
    flushLiteral();
    if (!QRegularExpression(rx).isValid())
        return QRegularExpression::escape(pattern);
    return rx;
}

void WildcardFilterProxyModel::setFilterWildcard(const QString &pattern)
{
    // Every category's grid receives the same pattern in turn; they share one compiled matcher.
    m_matcher = WildcardMatcher::shared(pattern, filterCaseSensitivity());
    setFilterRegularExpression(m_matcher->regularExpression());
}

bool WildcardFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const QAbstractItemModel *source = sourceModel();
    if (!m_matcher || !source || filterKeyColumn() < 0 ||
        m_matcher->regularExpression() != filterRegularExpression())
        return QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent);
    if (m_matcher->matchesEverything())
        return true;
    const QModelIndex index = source->index(sourceRow, filterKeyColumn(), sourceParent);
    return m_matcher->matches(source->data(index, filterRole()).toString());
}
