// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMainWindow>
#include <memory>

class FilterLineEdit;
class QAction;
class IconBoxTreeWidget;
class KeyboardNavigator;
class MainWindowForm;
class NoticeBar;

// The program's one tool window. It has no logic of its own: its actions become signals, its
// keyboard road belongs to a KeyboardNavigator, and the controller wires the filter field and the
// category tree it hands out.
class MainWindow : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainWindow)

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    IconBoxTreeWidget *treeWidget() const;
    FilterLineEdit *lineEdit() const;
    // The tool bar's undo and redo actions (with Ctrl+Z, Ctrl+Shift+Z and Ctrl+Y), wired by the controller.
    QAction *undoAction() const;
    QAction *redoAction() const;

    // Shows `text` in a warning strip below the category tree until it is called with an empty text.
    void setNotice(const QString &text);
    QString notice() const;

    // The state of the "Show names" toggle of the tool bar; setting it reports the change as a click.
    bool namesShown() const;
    void setNamesShown(bool shown);

public slots:
    // The filter field takes the focus with its text selected: what a summoned window offers.
    void focusFilter();

signals:
    void addCategoryRequested();
    void quitRequested();
    void addApplicationsRequested();
    void namesShownChanged(bool shown);

protected:
    // Closing only hides the window; the program lives on in the tray.
    void closeEvent(QCloseEvent *event) override;

private:
    std::unique_ptr<MainWindowForm> ui;
    NoticeBar *m_notice = nullptr;
    KeyboardNavigator *m_keyboard;
};
