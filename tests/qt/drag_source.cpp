// A window that drags files to other programs: a mouse press on it starts a
// drag of the local files named on its command line, as a file manager would
// (text/uri-list). The X11 tests drive it with xdotool for a real drop from
// another process; it is also the ordinary window that the always-on-top
// window must stay above. It offers a copy or a link, or with --move-only a
// move alone (as a source that deletes its files after the drop would).
// --files-from LIST adds the files that LIST names, one a line (for drops of
// more files than a command line holds).
// Usage: drag_source [--title TITLE] [--geometry X,Y,WIDTH,HEIGHT] [--move-only]
//                    [--files-from LIST] [FILE...]

#include <QApplication>
#include <QDrag>
#include <QFile>
#include <QList>
#include <QMimeData>
#include <QMouseEvent>
#include <QRect>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <cstdio>

namespace {

class DragSource : public QWidget {
 public:
  DragSource(QList<QUrl> urls, Qt::DropActions actions) : urls_(std::move(urls)), actions_(actions) {}

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton || urls_.isEmpty()) return;
    auto* data = new QMimeData;
    data->setUrls(urls_);
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    const Qt::DropAction action =
        drag->exec(actions_, actions_ & Qt::CopyAction ? Qt::CopyAction : Qt::MoveAction);
    std::printf("drag ended: %d\n", static_cast<int>(action));
    std::fflush(stdout);
  }

 private:
  QList<QUrl> urls_;
  Qt::DropActions actions_;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QString title = QStringLiteral("drag source");
  QRect geometry(40, 460, 320, 240);
  QList<QUrl> urls;
  Qt::DropActions actions = Qt::CopyAction | Qt::LinkAction;
  const QStringList arguments = QCoreApplication::arguments();
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    if (arguments[i] == u"--title" && i + 1 < arguments.size()) {
      title = arguments[++i];
    } else if (arguments[i] == u"--geometry" && i + 1 < arguments.size()) {
      const QStringList parts = arguments[++i].split(u',');
      if (parts.size() != 4) {
        std::fprintf(stderr, "drag_source: --geometry X,Y,WIDTH,HEIGHT\n");
        return 2;
      }
      geometry = QRect(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt());
    } else if (arguments[i] == u"--move-only") {
      actions = Qt::MoveAction;
    } else if (arguments[i] == u"--files-from" && i + 1 < arguments.size()) {
      QFile list(arguments[++i]);
      if (!list.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "drag_source: cannot read %s\n", qPrintable(list.fileName()));
        return 2;
      }
      for (const QByteArray& line : list.readAll().split('\n')) {
        if (!line.isEmpty()) urls.append(QUrl::fromLocalFile(QFile::decodeName(line)));
      }
    } else {
      urls.append(QUrl::fromLocalFile(arguments[i]));
    }
  }
  DragSource window(urls, actions);
  window.setWindowTitle(title);
  window.setGeometry(geometry);
  window.show();
  return application.exec();
}
