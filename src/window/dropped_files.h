// The local files of a drop, as the desktop gives them (text/uri-list).
#pragma once

#include <QByteArray>
#include <QList>

class QMimeData;

namespace fanjian {

// True when the drop carries at least one local file or folder.
bool HasLocalFiles(const QMimeData* data);

// The paths of the drop's local files in their order, as the raw bytes of the
// file system (a name need not be valid UTF-8).
QList<QByteArray> LocalFilePaths(const QMimeData* data);

}  // namespace fanjian
