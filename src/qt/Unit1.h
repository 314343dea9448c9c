// The main window: an always-on-top window filled by one text box, with the
// keyboard commands Ctrl+T (convert), Ctrl+A (select all) and Ctrl+R
// (rename the dropped items to the box's lines), the listing of dropped file
// names, and the text box's context menu, which also converts the dropped
// files' contents.
#pragma once

#include "app/form.h"
#include "app/rename_plan.h"
#include "qt/action_list.h"
#include "qt/memo.h"

#include <QByteArray>
#include <QList>
#include <QWidget>

#include <memory>

namespace Ui {
class TForm1;
}

namespace fanjian {

class TForm1 : public QWidget {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  TMemo* Memo1;
  TActionList* ActionList1;
  QAction* ActBig5GB;
  QAction* ActSelectAll;
  QAction* ActRename;
  QAction* ActConvertContents;  // the menu's only: no shortcut

  void FormCreate();
  void FormDestroy();
  void ActBig5GBExecute();
  void ActSelectAllExecute();
  // Gives each dropped item the name on its line of the box, once the user
  // has seen what changes and said OK; nothing without a drop.
  void ActRenameExecute();
  // Converts the contents of the dropped files (those under dropped folders
  // too) in place, once the user has said OK, and reports what came of it;
  // nothing without a drop.
  void ActConvertContentsExecute();
  // Lists the names of one drop's items, given as paths in file-system bytes.
  void WMDropFiles(const QList<QByteArray>& paths);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // The text box's context menu at `position` (the viewport's): its own
  // editing entries, then the window's commands.
  void showMemoMenu(const QPoint& position);

  std::unique_ptr<Ui::TForm1> ui_;
  // Whether the drag over the window carries local files; set as it enters.
  bool drag_has_files_ = false;
  // The items of the last drop, which Ctrl+R renames.
  DroppedItems dropped_items_;
};

// The one main window: set as its construction begins (the handlers that the
// constructor runs may use it), cleared if the construction fails and when
// the window is destroyed.
extern TForm1* Form1;

// The outer frame the window opens with, title bar and borders included.
inline constexpr QRect kFormFrame(form::kFrame.left, form::kFrame.top, form::kFrame.width, form::kFrame.height);

}  // namespace fanjian
