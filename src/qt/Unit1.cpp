#include "qt/Unit1.h"

#include "ui_Unit1.h"

#include "app/conversion_command.h"
#include "app/drop_conversion.h"
#include "app/dropped_path.h"
#include "app/form.h"
#include "qt/application.h"
#include "qt/busy_cursor.h"
#include "qt/dropped_files.h"
#include "qt/frame_keeper.h"
#include "qt/input_method.h"
#include "qt/wide_text.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeySequence>
#include <QMenu>

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace fanjian {

TForm1* Form1 = nullptr;

namespace {

// Answers a drag of local files: taken as a copy, or a link where the source
// offers no copy; refused when it offers only a move.
void AnswerFileDrag(QDropEvent* event) {
  const Qt::DropAction action = FileDropAction(event->possibleActions());
  if (action == Qt::IgnoreAction) {
    event->ignore();
    return;
  }
  event->setDropAction(action);
  event->accept();
}

// A menu entry's shortcut as the menu shows it, from the shortcut value.
QKeySequence MenuShortCut(int shortcut) {
  return QKeySequence(Qt::CTRL | static_cast<Qt::Key>(shortcut & ~form::kCtrl));
}

}  // namespace

// Form1 names the window from the start of the constructor's body until the
// destructor; a construction that fails leaves it empty.
TForm1::TForm1(QWidget* parent) try : QWidget(parent), ui_(std::make_unique<Ui::TForm1>()) {
  Form1 = this;
  ui_->setupUi(this);
  Memo1 = ui_->Memo1;
  ActBig5GB = ui_->ActBig5GB;
  ActSelectAll = ui_->ActSelectAll;
  ActRename = ui_->ActRename;
  ActConvertContents = ui_->ActConvertContents;
  ActionList1 = new TActionList(this);
  ActionList1->setObjectName(QStringLiteral("ActionList1"));
  ActionList1->add(ActBig5GB);
  ActionList1->add(ActSelectAll);
  ActionList1->add(ActRename);
  connect(ActBig5GB, &QAction::triggered, this, [this] { RunHandler([this] { ActBig5GBExecute(); }); });
  connect(ActSelectAll, &QAction::triggered, this, [this] { RunHandler([this] { ActSelectAllExecute(); }); });
  connect(ActRename, &QAction::triggered, this, [this] { RunHandler([this] { ActRenameExecute(); }); });
  connect(ActConvertContents, &QAction::triggered, this,
          [this] { RunHandler([this] { ActConvertContentsExecute(); }); });
  // The menu entries of the commands. The key path is the action list's:
  // the shortcuts are shown in the menu and serve only while it is open.
  ActBig5GB->setText(FromWide(form::kBig5GBMenuText));
  ActRename->setText(FromWide(form::kRenameMenuText));
  ActConvertContents->setText(FromWide(form::kConvertContentsMenuText));
  ActBig5GB->setShortcut(MenuShortCut(form::kActBig5GBShortCut));
  ActRename->setShortcut(MenuShortCut(form::kActRenameShortCut));
  for (QAction* action : {ActBig5GB, ActRename}) action->setShortcutVisibleInContextMenu(true);
  Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(Memo1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& position) { RunHandler([&] { showMemoMenu(position); }); });

  // The form's 11-pixel face. Simplified-Chinese families come first:
  // left to the locale, fontconfig draws Chinese with Japanese or Taiwanese
  // glyph forms. Then the desktop's own family.
  QFont face = font();
  face.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Source Han Sans SC"),
                    QStringLiteral("WenQuanYi Micro Hei"), face.family()});
  face.setPixelSize(11);
  setFont(face);
  setFocusProxy(Memo1);
  Memo1->viewport()->installEventFilter(this);
  resize(form::kClientWidth, form::kClientHeight);
  new FrameKeeper(this, kFormFrame);
  setWindowTitle(FromWide(form::kCaption));
  ActBig5GB->setProperty("ShortCut", form::kActBig5GBShortCut);
  ActSelectAll->setProperty("ShortCut", form::kActSelectAllShortCut);
  ActRename->setProperty("ShortCut", form::kActRenameShortCut);

  RunHandler([this] { FormCreate(); });
} catch (...) {
  if (Form1 == this) Form1 = nullptr;
}

TForm1::~TForm1() {
  FormDestroy();
  if (Form1 == this) Form1 = nullptr;
}

void TForm1::FormCreate() {
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
  setAcceptDrops(true);
}

void TForm1::FormDestroy() {
  setAcceptDrops(false);
}

void TForm1::ActSelectAllExecute() {
  Memo1->selectAll();
}

void TForm1::ActBig5GBExecute() {
  CommitInputMethod(*Memo1);
  CommandResult result;
  QString text;
  {
    BusyCursor busy;
    text = Memo1->text();
    result = RunConversionCommand(Application::instance()->executableDirectory(), View(text));
  }
  if (result.missing_table_message) {
    ShowMessage(MissingTableBoxText(*result.missing_table_message));
    return;
  }
  if (!result.changed) return;  // caret, selection and undo stay
  BusyCursor busy;
  Memo1->replaceText(text, QStringView(result.text));  // only the lines that changed
}

void TForm1::ActRenameExecute() {
  if (dropped_items_.empty()) return;
  CommitInputMethod(*Memo1);
  const QString text = Memo1->text();
  const RenamePlan plan = dropped_items_.Plan(View(text));
  if (!plan.refusal.empty()) {
    ShowMessage(FromWide(plan.refusal));
    return;
  }
  if (!AskOkCancel(FromWide(kRenameCaption), FromWide(ConfirmationText(plan)))) return;
  const std::u16string failures = dropped_items_.CarryOut(plan);
  if (!failures.empty()) ShowMessage(FromWide(failures));
}

void TForm1::ActConvertContentsExecute() {
  if (dropped_items_.empty()) return;
  std::optional<DropConversion> conversion;
  {
    BusyCursor busy;
    conversion.emplace(dropped_items_.paths());
  }
  if (conversion->FileCount() == 0) {
    ShowMessage(FromWide(kNoDroppedFilesText));
    return;
  }
  if (!AskOkCancel(FromWide(kDropConversionCaption), FromWide(conversion->Question()))) return;
  DropConversionResult result;
  {
    BusyCursor busy;
    result = conversion->Convert(Application::instance()->executableDirectory());
  }
  if (result.missing_table_message) {
    ShowMessage(MissingTableBoxText(*result.missing_table_message));
    return;
  }
  ShowMessage(FromWide(result.report));  // the box's text stays: no name changed
}

void TForm1::showMemoMenu(const QPoint& position) {
  std::unique_ptr<QMenu> menu(Memo1->createStandardContextMenu(position));
  menu->setObjectName(QStringLiteral("MemoMenu"));
  menu->addSeparator();
  menu->addAction(ActBig5GB);
  if (!dropped_items_.empty()) {
    menu->addAction(ActRename);
    // The drop's further commands come here, after the rename.
    menu->addAction(ActConvertContents);
  }
  menu->exec(Memo1->viewport()->mapToGlobal(position));
}

void TForm1::WMDropFiles(const QList<QByteArray>& paths) {
  CommitInputMethod(*Memo1);
  DropListing listing;
  std::vector<std::filesystem::path> items;
  items.reserve(static_cast<std::size_t>(paths.size()));
  for (const QByteArray& path : paths) {
    const std::string_view bytes(path.data(), static_cast<std::size_t>(path.size()));
    listing.Add(DecodeDroppedPath(DroppedItemName(bytes)));
    items.emplace_back(bytes);
  }
  dropped_items_ = DroppedItems(std::move(items));
  setWindowTitle(FromWide(listing.Caption()));
  Memo1->setText(FromWide(listing.Text()));
}

// File drops over the text box are the window's; its own text drops stay its
// own. Whether a drag carries local files is decided once, as it enters: the
// list of a large drag is long, and the pointer moves often.
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Memo1->viewport()) {
    switch (event->type()) {
      case QEvent::DragEnter:
        drag_has_files_ = acceptDrops() && HasLocalFiles(static_cast<QDropEvent*>(event)->mimeData());
        [[fallthrough]];
      case QEvent::DragMove:
        if (drag_has_files_) {
          AnswerFileDrag(static_cast<QDropEvent*>(event));
          return true;
        }
        break;
      case QEvent::DragLeave:
        drag_has_files_ = false;
        break;
      case QEvent::Drop:
        if (drag_has_files_) {
          dropEvent(static_cast<QDropEvent*>(event));
          return true;
        }
        break;
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
  drag_has_files_ = HasLocalFiles(event->mimeData());
  if (drag_has_files_) AnswerFileDrag(event);
}

void TForm1::dragMoveEvent(QDragMoveEvent* event) {
  if (drag_has_files_) AnswerFileDrag(event);
}

void TForm1::dragLeaveEvent(QDragLeaveEvent*) {
  drag_has_files_ = false;
}

void TForm1::dropEvent(QDropEvent* event) {
  drag_has_files_ = false;
  AnswerFileDrag(event);
  if (!event->isAccepted()) return;
  QList<QByteArray> paths = LocalFilePaths(event->mimeData());
  if (paths.isEmpty()) {
    event->ignore();
    return;
  }
  RunHandler([&] { WMDropFiles(paths); });
}

}  // namespace fanjian
