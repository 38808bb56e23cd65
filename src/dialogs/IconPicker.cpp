// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/IconPicker.h"

#include "icons/extractIcon.h"

#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

constexpr int IconSide = 32;
constexpr int CellSide = 44;
// How long one slice of icon reading may hold the event loop: short enough that the dialog stays
// responsive while a large file fills in.
constexpr qint64 SliceBudgetMs = 12;
constexpr int MarkWidth = 2;

// Marks the selected icon's whole cell: a tint of the selection colour under the icon and a frame
// around the cell. The icon alone, as the styles draw it, is hard to tell from the others, and a
// style sheet may draw nothing at all.
class SelectedCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (!(option.state & QStyle::State_Selected)) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const QColor mark = markColour(option.palette);
        const QRect cell = option.rect.adjusted(1, 1, -1, -1);
        painter->save();
        QColor tint = mark;
        tint.setAlphaF(0.3f);
        painter->fillRect(cell, tint);
        painter->restore();
        QStyledItemDelegate::paint(painter, option, index);
        painter->save();
        painter->setPen(QPen(mark, MarkWidth));
        painter->setBrush(Qt::NoBrush);
        // The pen is centred on the path: inset by half its width, the frame lies inside the cell.
        const qreal inset = MarkWidth / 2.0;
        painter->drawRect(QRectF(cell).adjusted(inset, inset, -inset, -inset));
        painter->restore();
    }

private:
    // The selection colour, unless it hardly differs from the list's background (as some style sheets
    // leave it), then the text colour, which is made to be read on that background.
    static QColor markColour(const QPalette &palette)
    {
        const QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);
        const QColor base = palette.color(QPalette::Active, QPalette::Base);
        if (qAbs(highlight.lightness() - base.lightness()) >= 64)
            return highlight;
        return palette.color(QPalette::Active, QPalette::Text);
    }
};

} // namespace

IconPicker::IconPicker(QWidget *parent)
    : QDialog(parent), m_pathEdit(new QLineEdit(this)), m_browseButton(new QPushButton(this)),
      m_statusLabel(new QLabel(this)), m_iconList(new QListWidget(this)),
      m_buttonBox(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this))
{
    setObjectName(QStringLiteral("IconPicker"));
    setWindowTitle(tr("Change Icon"));
    resize(420, 360);

    m_pathEdit->setObjectName(QStringLiteral("pathEdit"));
    m_browseButton->setObjectName(QStringLiteral("browseButton"));
    m_browseButton->setText(tr("Browse..."));
    // Enter in the path field must reach the field's own handling, never this button as a default.
    m_browseButton->setAutoDefault(false);
    m_statusLabel->setObjectName(QStringLiteral("statusLabel"));
    m_iconList->setObjectName(QStringLiteral("iconList"));
    m_buttonBox->setObjectName(QStringLiteral("buttonBox"));

    m_iconList->setViewMode(QListView::IconMode);
    m_iconList->setIconSize(QSize(IconSide, IconSide));
    m_iconList->setGridSize(QSize(CellSide, CellSide));
    m_iconList->setUniformItemSizes(true);
    m_iconList->setMovement(QListView::Static);
    m_iconList->setResizeMode(QListView::Adjust);
    m_iconList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_iconList->setItemDelegate(new SelectedCellDelegate(m_iconList));

    QPixmap blank(IconSide, IconSide);
    blank.fill(Qt::transparent);
    m_placeholder = QIcon(blank);

    auto *fileLabel = new QLabel(tr("Look for icons in this file:"), this);
    fileLabel->setBuddy(m_pathEdit);
    auto *listLabel = new QLabel(tr("Select an icon from the list below:"), this);
    listLabel->setBuddy(m_iconList);

    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(m_pathEdit, 1);
    pathRow->addWidget(m_browseButton);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(fileLabel);
    layout->addLayout(pathRow);
    layout->addWidget(m_statusLabel);
    layout->addWidget(listLabel);
    layout->addWidget(m_iconList, 1);
    layout->addWidget(m_buttonBox);

    m_loadTimer.setInterval(0);
    connect(&m_loadTimer, &QTimer::timeout, this, &IconPicker::loadSlice);
    connect(m_browseButton, &QPushButton::clicked, this, &IconPicker::browse);
    // Enter in the path field opens a newly typed path, and confirms the selection when the path is the
    // one shown (accept() tells the two apart).
    connect(m_pathEdit, &QLineEdit::returnPressed, this, &IconPicker::accept);
    connect(m_pathEdit, &QLineEdit::textChanged, this, &IconPicker::updateOkButton);
    connect(m_iconList, &QListWidget::itemSelectionChanged, this, &IconPicker::updateOkButton);
    connect(m_iconList, &QListWidget::itemDoubleClicked, this, &IconPicker::accept);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &IconPicker::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &IconPicker::reject);

    updateOkButton();
}

IconPicker::~IconPicker() = default;

void IconPicker::openFile(const QString &filePath, int iconIndex)
{
    m_loadTimer.stop();
    m_filePath = filePath;
    m_pathEdit->setText(filePath);
    m_iconList->clear();

    const int count = filePath.isEmpty() ? 0 : iconCount(filePath);
    m_statusLabel->setText(count == 0 && !filePath.isEmpty() ? tr("This file contains no icons.")
                                                             : QString());
    m_statusLabel->setVisible(!m_statusLabel->text().isEmpty());

    // Empty cells first, each the size of an icon, so that the grid has its final shape and the
    // selection can be shown before a single icon is read.
    m_iconList->setUpdatesEnabled(false);
    for (int row = 0; row < count; ++row) {
        auto *item = new QListWidgetItem(m_placeholder, QString());
        item->setToolTip(tr("Icon %1").arg(row));
        m_iconList->addItem(item);
    }
    m_iconList->setUpdatesEnabled(true);

    m_nextToLoad = 0;
    m_firstLoaded = -1;
    if (count > 0) {
        const int selected = iconIndex >= 0 && iconIndex < count ? iconIndex : 0;
        m_iconList->setCurrentRow(selected);
        loadIcon(selected);
        m_firstLoaded = selected;
        scrollToSelection();
        m_loadTimer.start();
    }
    updateOkButton();
}

int IconPicker::iconIndex() const
{
    const QList<QListWidgetItem *> selected = m_iconList->selectedItems();
    return selected.isEmpty() ? -1 : m_iconList->row(selected.constFirst());
}

void IconPicker::accept()
{
    // A path typed but not yet opened is opened first, as the user has not seen its icons.
    if (m_pathEdit->text() != m_filePath) {
        openTypedPath();
        return;
    }
    if (iconIndex() < 0)
        return;
    QDialog::accept();
}

void IconPicker::keyPressEvent(QKeyEvent *event)
{
    // The path field has handled Enter itself (returnPressed); keep QDialog from pressing OK again.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && m_pathEdit->hasFocus()) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void IconPicker::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Until the dialog is shown the list has no real width, so the selection's place in the grid
    // is only known now.
    scrollToSelection();
}

void IconPicker::browse()
{
    const QString current = m_pathEdit->text();
    const QString start = QFileInfo::exists(current) ? current : QString();
    const QString filters = tr("Icon files (*.ico *.exe *.dll *.icl *.cpl *.png *.svg *.svgz *.xpm *.bmp)") +
                            QStringLiteral(";;") + tr("All files (*)");
    const QString file = QFileDialog::getOpenFileName(this, tr("Change Icon"), start, filters);
    if (!file.isEmpty())
        openFile(file, 0);
}

void IconPicker::openTypedPath()
{
    openFile(m_pathEdit->text(), 0);
}

void IconPicker::loadSlice()
{
    QElapsedTimer slice;
    slice.start();
    const int count = m_iconList->count();
    while (m_nextToLoad < count) {
        if (m_nextToLoad != m_firstLoaded)
            loadIcon(m_nextToLoad);
        ++m_nextToLoad;
        if (slice.elapsed() >= SliceBudgetMs)
            break;
    }
    if (m_nextToLoad >= count) {
        m_loadTimer.stop();
        emit iconsLoaded();
    }
}

void IconPicker::loadIcon(int row)
{
    const QPixmap pixmap = extractIcon(m_filePath, row, m_iconList->devicePixelRatioF());
    if (!pixmap.isNull())
        m_iconList->item(row)->setIcon(QIcon(pixmap));
}

void IconPicker::scrollToSelection()
{
    if (QListWidgetItem *item = m_iconList->currentItem())
        m_iconList->scrollToItem(item, QAbstractItemView::PositionAtCenter);
}

void IconPicker::updateOkButton()
{
    // OK also stands for opening a newly typed path (see accept()).
    const bool typedPath = m_pathEdit->text() != m_filePath;
    m_buttonBox->button(QDialogButtonBox::Ok)->setEnabled(typedPath || iconIndex() >= 0);
}

bool pickIconFromFile(QWidget *owner, QString *filePath, int *iconIndex)
{
    IconPicker picker(owner);
    picker.openFile(*filePath, *iconIndex);
    if (picker.exec() != QDialog::Accepted)
        return false;
    *filePath = picker.filePath();
    *iconIndex = picker.iconIndex();
    return true;
}
