#include "qt/dropped_files.h"

#include <QByteArrayView>
#include <QMimeData>
#include <QUrl>

namespace fanjian {
namespace {

constexpr char kUriList[] = "text/uri-list";

// The lines of a text/uri-list that name local files: "file:" URLs whose
// host is empty or "localhost". Comments start with '#'. Stops when `visit`
// gives false.
template <class Visit>
void ForEachLocalFile(const QMimeData* data, Visit visit) {
  if (!data || !data->hasFormat(kUriList)) return;
  const QByteArray list = data->data(kUriList);
  for (qsizetype start = 0; start < list.size();) {
    qsizetype end = list.indexOf('\n', start);
    if (end < 0) end = list.size();
    const QByteArrayView line = QByteArrayView(list).sliced(start, end - start).trimmed();
    start = end + 1;
    if (line.isEmpty() || line.startsWith('#')) continue;
    const QUrl url = QUrl::fromEncoded(line.toByteArray(), QUrl::TolerantMode);
    const bool local_host = url.host().isEmpty() || url.host() == QLatin1String("localhost");
    if (url.scheme() != QLatin1String("file") || !local_host) continue;
    // The percent-encoded path decodes to the file system's own bytes.
    if (!visit(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()))) return;
  }
}

}  // namespace

bool HasLocalFiles(const QMimeData* data) {
  bool found = false;
  ForEachLocalFile(data, [&](const QByteArray&) {
    found = true;
    return false;
  });
  return found;
}

QList<QByteArray> LocalFilePaths(const QMimeData* data) {
  QList<QByteArray> paths;
  ForEachLocalFile(data, [&](QByteArray path) {
    paths.append(std::move(path));
    return true;
  });
  return paths;
}

Qt::DropAction FileDropAction(Qt::DropActions offered) {
  if (offered & Qt::CopyAction) return Qt::CopyAction;
  if (offered & Qt::LinkAction) return Qt::LinkAction;
  return Qt::IgnoreAction;
}

}  // namespace fanjian
