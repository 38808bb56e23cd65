// SPDX-License-Identifier: GPL-3.0-or-later
// A drag source for the end-to-end tests: files dragged from another program, the way a file manager
// offers them ("text/uri-list"), so that the program under test receives a real drop over XDND.
//
//   file_drag [--title TITLE] FILE...
//
// It shows a small window (titled "File Drag" unless --title says otherwise). A left press on it and a
// move of the pointer start a drag of the given files, in the given order, offering copy, move and
// link with copy proposed; the drop itself is wherever the pointer is released (driven by xdotool).
// Lines written on stdout: "ready" once the window is shown, "drag started" when the drag begins,
// "drag action: ACTION" whenever the target under the pointer changes its answer (copy, move, link, or
// none for a refusal; a drop is only carried out once the target has accepted, so a test waits for
// this before it releases the button) and "drag ended: ACTION" once the button is released. The
// program then keeps running until it is ended: the target asks for the dropped data only after the
// release, and a source that has gone by then leaves it an empty list. Files are passed on as given,
// existing or not.

#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <cstdio>

namespace {

void say(const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

QString actionName(Qt::DropAction action)
{
    switch (action) {
    case Qt::CopyAction:
        return "copy";
    case Qt::MoveAction:
        return "move";
    case Qt::LinkAction:
        return "link";
    default:
        return "none";
    }
}

class DragSource : public QWidget
{
public:
    explicit DragSource(const QList<QUrl> &urls) : m_urls(urls) {}

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            m_pressedAt = event->position().toPoint();
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (m_dragged || !(event->buttons() & Qt::LeftButton) || m_pressedAt.isNull())
            return;
        if ((event->position().toPoint() - m_pressedAt).manhattanLength() < QApplication::startDragDistance())
            return;
        m_dragged = true;
        auto *mime = new QMimeData;
        mime->setUrls(m_urls);
        auto *drag = new QDrag(this);
        drag->setMimeData(mime);
        connect(drag, &QDrag::actionChanged, this,
                [](Qt::DropAction action) { say("drag action: " + actionName(action)); });
        say("drag started");
        const Qt::DropAction action =
            drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
        say("drag ended: " + actionName(action));
    }

private:
    QList<QUrl> m_urls;
    QPoint m_pressedAt;
    bool m_dragged = false;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString title = "File Drag";
    if (args.size() >= 2 && args.first() == "--title") {
        title = args.at(1);
        args = args.mid(2);
    }
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: file_drag [--title TITLE] FILE...\n");
        return 2;
    }
    QList<QUrl> urls;
    for (const QString &file : std::as_const(args))
        urls.append(QUrl::fromLocalFile(QDir::current().absoluteFilePath(file)));

    DragSource source(urls);
    source.setWindowTitle(title);
    source.resize(120, 80);
    source.show();
    QTimer::singleShot(0, &source, [] { say("ready"); });
    return app.exec();
}
