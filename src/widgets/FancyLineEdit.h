// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLineEdit>

class FancyLineEditPrivate;
class IconButton;

// A line edit that can show an icon button inside each of its ends. The sides are logical: under a
// right-to-left layout the Left button sits at the right edge and the Right button at the left edge.
class FancyLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    enum Side
    {
        Left = 0,
        Right = 1
    };
    Q_ENUM(Side)

    explicit FancyLineEdit(QWidget *parent = nullptr);
    ~FancyLineEdit() override;
    Q_DISABLE_COPY_MOVE(FancyLineEdit)

    IconButton *button(Side side) const;

    QPixmap buttonPixmap(Side side) const;
    void setButtonPixmap(Side side, const QPixmap &pixmap);

    bool isButtonVisible(Side side) const;
    void setButtonVisible(Side side, bool visible);

    void setButtonToolTip(Side side, const QString &tip);

    bool hasAutoHideButton(Side side) const;
    void setAutoHideButton(Side side, bool autoHide);

signals:
    void buttonClicked(FancyLineEdit::Side side);
    void leftButtonClicked();
    void rightButtonClicked();

protected:
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void checkButtons(const QString &text);
    void iconClicked();

private:
    void updateMargins();
    void updateButtonPositions();
    Side visualLeftSide() const;
    Side visualRightSide() const;

    FancyLineEditPrivate *d;
    QString oldText;
};
