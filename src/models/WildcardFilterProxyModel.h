// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSortFilterProxyModel>
#include <memory>

class WildcardMatcher;

// The filter between a category's run-item model and its icon grid. Qt 6's own wildcard conversion
// treats "/" as a path separator that "*" and "?" never cross and warns on sets it cannot convert;
// names of run items are not paths, so this proxy converts the pattern itself: "*" is any run of
// characters, "?" one character, "[...]" a set ("[!...]" or "[^...]" its complement), matched anywhere
// in the name, with the proxy's case sensitivity.
class WildcardFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WildcardFilterProxyModel)

public:
    explicit WildcardFilterProxyModel(QObject *parent = nullptr);

    // The unanchored regular expression for a wildcard pattern. A set without its closing bracket is
    // taken as a literal "["; a pattern that still gives no valid expression (such as the reversed
    // range "[z-a]") is matched literally as a whole.
    static QString wildcardToRegularExpression(const QString &pattern);

public slots:
    // Hides the base class's slot of the same name (which is not virtual): connections made to this
    // class reach this one.
    void setFilterWildcard(const QString &pattern);

protected:
    // The same answer as the base class's expression match, from the shared matcher (see
    // WildcardMatcher), so that a grid and its category's count of matches never disagree.
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    std::shared_ptr<const WildcardMatcher> m_matcher;
};
