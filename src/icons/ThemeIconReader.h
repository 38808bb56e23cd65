// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "icons/IconReader.h"

#include <QString>

// A bare icon-theme name, as a desktop entry's Icon= gives it: one icon when the current theme (or its
// fallbacks) has it.
class ThemeIconReader final : public IconReader
{
public:
    explicit ThemeIconReader(const QString &name);
    ~ThemeIconReader() override;

    int count() override;
    QImage read(int index) override;

private:
    QString m_name;
};
