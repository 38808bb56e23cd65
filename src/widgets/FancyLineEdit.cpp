// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/FancyLineEdit.h"

#include "widgets/IconButton.h"

#include <QPropertyAnimation>
#include <QStyle>

namespace {
// The text margin of a visible button is its pixmap's width plus this; a 16-pixel pixmap gives a
// 24-pixel margin.
constexpr int kButtonSpacing = 8;
// Pixels by which a button's strip is wider than the text margin on its side.
constexpr int kButtonStripExtra = 4;
// Oxygen draws a wide frame; narrower margins would let the text run under the buttons.
constexpr int kOxygenMinimumMargin = 24;
// Length of the fade that shows or hides an auto-hide button as the text becomes non-empty or
// empty.
constexpr int kFadeDurationMs = 160;
} // namespace

// Holds the two buttons, indexed by Side, and whether each was last set visible.
class FancyLineEditPrivate : public QObject
{
public:
    explicit FancyLineEditPrivate(FancyLineEdit *parent);

    QWidget *edit;
    IconButton *iconButton[2];
    // What setButtonVisible was last told for each side. updateMargins and isButtonVisible read it
    // rather than the button's own visibility, which stays false while the edit itself is not yet
    // shown.
    bool buttonEnabled[2] = {false, false};
};

FancyLineEditPrivate::FancyLineEditPrivate(FancyLineEdit *parent) : QObject(parent), edit(parent)
{
    // Both buttons start hidden and without auto-hide, so a new edit has zero text margins until a
    // button is made visible.
    for (IconButton *&button : iconButton) {
        button = new IconButton(parent);
        button->hide();
        button->setAutoHide(false);
    }
}

FancyLineEdit::FancyLineEdit(QWidget *parent) : QLineEdit(parent), d(new FancyLineEditPrivate(this))
{
    // Polished first, so that style() is the final one when updateMargins checks it for Oxygen.
    ensurePolished();
    updateMargins();

    // Each text change may start the auto-hide fades.
    connect(this, &QLineEdit::textChanged, this, &FancyLineEdit::checkButtons);
    for (IconButton *button : d->iconButton)
        connect(button, &QAbstractButton::clicked, this, &FancyLineEdit::iconClicked);
}

FancyLineEdit::~FancyLineEdit() = default;

IconButton *FancyLineEdit::button(Side side) const
{
    // Side is used directly as the index: Left is 0 and Right is 1.
    return d->iconButton[side];
}

QPixmap FancyLineEdit::buttonPixmap(Side side) const
{
    return d->iconButton[side]->pixmap();
}

void FancyLineEdit::setButtonPixmap(Side side, const QPixmap &pixmap)
{
    d->iconButton[side]->setPixmap(pixmap);
    // The margin depends on the pixmap's width, so margins and button strips are recomputed from
    // the new one.
    updateMargins();
    updateButtonPositions();
    update();
}

bool FancyLineEdit::isButtonVisible(Side side) const
{
    return d->buttonEnabled[side];
}

void FancyLineEdit::setButtonVisible(Side side, bool visible)
{
    d->iconButton[side]->setVisible(visible);
    d->buttonEnabled[side] = visible;
    updateMargins();
    // The button strip follows the margin; without this a button shown after the last resize would keep
    // the narrow strip computed while its margin was still zero.
    updateButtonPositions();
}

void FancyLineEdit::setButtonToolTip(Side side, const QString &tip)
{
    d->iconButton[side]->setToolTip(tip);
}

bool FancyLineEdit::hasAutoHideButton(Side side) const
{
    return d->iconButton[side]->hasAutoHide();
}

void FancyLineEdit::setAutoHideButton(Side side, bool autoHide)
{
    IconButton *button = d->iconButton[side];
    button->setAutoHide(autoHide);
    // Takes effect at once, with no fade: under auto-hide an empty field hides the icon and any
    // text shows it.
    if (autoHide)
        button->setIconOpacity(text().isEmpty() ? 0.0f : 1.0f);
    else
        button->setIconOpacity(1.0f);
    button->update();
}

void FancyLineEdit::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    updateButtonPositions();
}

void FancyLineEdit::checkButtons(const QString &text)
{
    // Fades only when the text crosses between empty and non-empty. Typing "a" after "" fades in
    // and stores "a"; "ab" then returns here and leaves oldText at "a"; clearing fades out.
    if (!oldText.isEmpty() && !text.isEmpty())
        return;

    for (IconButton *button : d->iconButton) {
        if (!button->hasAutoHide())
            continue;
        // Parentless and self-deleting; the animation stops (and so deletes itself) if the button dies.
        auto *animation = new QPropertyAnimation(button, "iconOpacity");
        animation->setDuration(kFadeDurationMs);
        animation->setEndValue(text.isEmpty() ? 0.0 : 1.0);
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    }
    oldText = text;
}

void FancyLineEdit::iconClicked()
{
    // The sender tells which of the two buttons was clicked; any other sender is ignored.
    auto *button = qobject_cast<IconButton *>(sender());
    Side side;
    if (button == d->iconButton[Right])
        side = Right;
    else if (button == d->iconButton[Left])
        side = Left;
    else
        return;

    // The general signal comes first, then the one for the side.
    emit buttonClicked(side);
    if (side == Left)
        emit leftButtonClicked();
    else
        emit rightButtonClicked();
}

FancyLineEdit::Side FancyLineEdit::visualLeftSide() const
{
    // A logical side lies at the same visual side only in a left-to-right layout.
    return layoutDirection() == Qt::LeftToRight ? Left : Right;
}

FancyLineEdit::Side FancyLineEdit::visualRightSide() const
{
    return layoutDirection() == Qt::LeftToRight ? Right : Left;
}

void FancyLineEdit::updateMargins()
{
    const Side leftSide = visualLeftSide();
    const Side rightSide = visualRightSide();

    // The device-independent width, so a pixmap made for a high-density screen counts at its
    // logical size: 32 pixels at ratio 2 count as 16.
    const auto pixmapWidth = [this](Side side) {
        return qRound(d->iconButton[side]->pixmap().deviceIndependentSize().width());
    };
    int leftMargin = pixmapWidth(leftSide) + kButtonSpacing;
    int rightMargin = pixmapWidth(rightSide) + kButtonSpacing;

    // Under Oxygen each margin is raised to at least 24.
    if (style()->inherits("OxygenStyle")) {
        leftMargin = qMax(kOxygenMinimumMargin, leftMargin);
        rightMargin = qMax(kOxygenMinimumMargin, rightMargin);
    }

    // A hidden button's side gets no margin, whatever its pixmap.
    setTextMargins(d->buttonEnabled[leftSide] ? leftMargin : 0, 0,
                   d->buttonEnabled[rightSide] ? rightMargin : 0, 0);
}

void FancyLineEdit::updateButtonPositions()
{
    const QRect contentRect = rect();
    const int w = width();
    const QMargins margins = textMargins();

    // The right strip starts margin + 4 pixels from the right edge: with width 200 and margin 24
    // it covers x 172 to 199.
    d->iconButton[visualRightSide()]->setGeometry(
        contentRect.adjusted(w - (margins.right() + kButtonStripExtra), 0, 0, 0));
    // The left strip ends margin + 4 pixels in from the left edge: width 200 and margin 24 give x
    // 0 to 27.
    d->iconButton[visualLeftSide()]->setGeometry(
        contentRect.adjusted(0, 0, -w + margins.left() + kButtonStripExtra, 0));
}
