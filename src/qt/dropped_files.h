// The local files of a drop, as the desktop gives them (text/uri-list), and
// the action the window takes them with.
#pragma once

#include <QByteArray>
#include <QList>
#include <Qt>

class QMimeData;

namespace fanjian {

// True when the drop carries at least one local file or folder. Reads the
// list only up to the first one.
bool HasLocalFiles(const QMimeData* data);

// The paths of the drop's local files in their order, as the raw bytes of the
// file system (a name need not be valid UTF-8).
QList<QByteArray> LocalFilePaths(const QMimeData* data);

// The action a drop of files is taken with, of those the source offers: a
// copy, else a link. A source may delete its files after a move, so an offer
// of a move alone gives Qt::IgnoreAction: the drop is refused.
Qt::DropAction FileDropAction(Qt::DropActions offered);

}  // namespace fanjian
