// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/NoticeBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>

// The label is made here as a child of the frame, so setText and text can use m_text from the
// start, and the frame deletes it with itself.
NoticeBar::NoticeBar(QWidget *parent) : QFrame(parent), m_text(new QLabel(this))
{
    setFrameShape(QFrame::StyledPanel);
    // The colours of a tool tip stand out from the window in every theme and keep their contrast.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::ToolTipBase);
    setForegroundRole(QPalette::ToolTipText);

    auto *icon = new QLabel(this);
    const int side = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this).pixmap(side, side));
    // Top alignment keeps the icon beside the first line when the sentence wraps onto several
    // lines.
    icon->setAlignment(Qt::AlignTop);

    m_text->setWordWrap(true);
    // Plain text shows the sentence exactly as given, markup characters included.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_text->setForegroundRole(QPalette::ToolTipText);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->addWidget(icon);
    // A stretch of 1 gives the text all the spare width, while the icon keeps its pixmap's width.
    layout->addWidget(m_text, 1);
}

void NoticeBar::setText(const QString &text)
{
    m_text->setText(text);
}

QString NoticeBar::text() const
{
    return m_text->text();
}
