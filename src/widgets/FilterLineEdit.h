#pragma once

#include "widgets/FancyLineEdit.h"

// The filter field: a line edit with a clear button that fades in while the field holds text, and a
// filterChanged signal that fires only when the text really changes.
class FilterLineEdit : public FancyLineEdit
{
    Q_OBJECT

public:
    explicit FilterLineEdit(QWidget *parent = nullptr);
    Q_DISABLE_COPY_MOVE(FilterLineEdit)

signals:
    void filterChanged(const QString &filter);

private slots:
    void slotTextChanged();

private:
    QString lastFilterText;
};
