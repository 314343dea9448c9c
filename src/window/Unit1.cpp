/*
 * Runs the Qt main window, whose work starts from two actions or from a file drop. Each of these
 * goes through RunHandler, so a std::exception ends in the error box and does not travel on into
 * Qt. File drops over the text box are caught by eventFilter and handed to the same dropEvent that
 * serves the rest of the form. The frame's size is known only after the window is shown, so the
 * outer size is corrected later, from event().
 */
#include "window/Unit1.h"

#include "ui_Unit1.h"

#include "conversion/conversion_command.h"
#include "conversion/dropped_path.h"
#include "conversion/file_names.h"
#include "window/application.h"
#include "window/busy_cursor.h"
#include "window/dropped_files.h"

#include <QDragEnterEvent>
#include <QDropEvent>

namespace fanjian {

// FormCreate and FormDestroy work through this pointer, not through `this`, so it must hold the
// form's address before the constructor runs and until the destructor is done. CreateForm sets
// such a global before construction for this reason.
TForm1* Form1 = nullptr;

namespace {

// The view borrows the QString's buffer: it is valid only while that string lives unchanged.
std::u16string_view View(const QString& text) {
  return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

QString FromWide(std::u16string_view text) {
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

// Runs a handler so that an exception it raises ends it and shows the error box.
template <class Handler>
void RunHandler(Handler handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    Application::instance()->showException(error);
  }
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::TForm1>()) {
  ui_->setupUi(this);
  Memo1 = ui_->Memo1;
  ActBig5GB = ui_->ActBig5GB;
  ActSelectAll = ui_->ActSelectAll;
  ActionList1 = new TActionList(this);
  ActionList1->setObjectName(QStringLiteral("ActionList1"));
  ActionList1->add(ActBig5GB);
  ActionList1->add(ActSelectAll);
  connect(ActBig5GB, &QAction::triggered, this, [this] { RunHandler([this] { ActBig5GBExecute(); }); });
  connect(ActSelectAll, &QAction::triggered, this, [this] { RunHandler([this] { ActSelectAllExecute(); }); });

  // The description's 11-pixel face, in the desktop's own family.
  QFont face = font();
  face.setPixelSize(11);
  setFont(face);
  setFocusProxy(Memo1);
  // A scroll area's drag and drop events arrive at its viewport, not at the widget itself, so the
  // filter has to sit there.
  Memo1->viewport()->installEventFilter(this);
  // Only the position is set here; correctFrameSize sees to the size.
  move(kFormFrame.topLeft());

  RunHandler([this] { FormCreate(); });
}

TForm1::~TForm1() {
  FormDestroy();
}

void TForm1::FormCreate() {
  Form1->setWindowFlag(Qt::WindowStaysOnTopHint, true);
  Form1->setAcceptDrops(true);
}

void TForm1::FormDestroy() {
  Form1->setAcceptDrops(false);
}

void TForm1::ActSelectAllExecute() {
  Memo1->selectAll();
}

void TForm1::ActBig5GBExecute() {
  CommandResult result;
  QString text;
  {
    // The inner block ends the busy cursor before a message box can open, while `text` outlives it
    // for the comparison in replaceText.
    BusyCursor busy;
    text = Memo1->text();
    result = RunConversionCommand(Application::instance()->executableDirectory(), View(text));
  }
  if (result.missing_table_message) {
    ShowMessage(QString::fromUtf8(*result.missing_table_message));
    return;
  }
  BusyCursor busy;
  Memo1->replaceText(text, QStringView(result.text));  // only the lines that changed, if any
}

// The count goes into the title and the names into the box: three paths give the title "3" and
// three lines, the last one ended by CR LF too.
void TForm1::WMDropFiles(const QList<QByteArray>& paths) {
  setWindowTitle(QString::number(paths.size()));
  QString names;
  for (const QByteArray& path : paths) {
    // The name is cut off while it is still bytes, so the folders before it are never decoded.
    names += FromWide(DecodeDroppedPath(ExtractFileName(std::string_view(path.data(), path.size()))));
    names += QStringLiteral("\r\n");
  }
  Memo1->setText(names);
}

bool TForm1::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowActivate:
      correctFrameSize();
      break;
    default:
      break;
  }
  return QWidget::event(event);
}

// The window manager adds the frame around the client area; once it has
// told its size, the client area is made to fit the outer size.
void TForm1::correctFrameSize() {
  if (frame_corrected_ || !isVisible()) return;
  const QSize frame = frameGeometry().size();
  const QSize client = size();
  // Equal sizes mean that no frame has been reported yet; the flag stays clear and a later event
  // tries again.
  if (frame == client) return;
  // Set before resize(), whose own Resize event leads back here. With a frame 10 pixels wider and
  // 30 higher than the client area, the client area becomes kFormFrame less 10 and 30.
  frame_corrected_ = true;
  resize(kFormFrame.width() - (frame.width() - client.width()),
         kFormFrame.height() - (frame.height() - client.height()));
}

// File drops over the text box are the window's; its own text drops stay its own.
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Memo1->viewport()) {
    switch (event->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove:
        // Qt's drag enter and drag move events both derive from QDropEvent, so one cast serves
        // both. Returning true keeps the event from the text box.
        if (acceptDrops() && HasLocalFiles(static_cast<QDropEvent*>(event)->mimeData())) {
          static_cast<QDropEvent*>(event)->acceptProposedAction();
          return true;
        }
        break;
      case QEvent::Drop:
        if (acceptDrops() && HasLocalFiles(static_cast<QDropEvent*>(event)->mimeData())) {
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
  if (HasLocalFiles(event->mimeData())) event->acceptProposedAction();
}

void TForm1::dragMoveEvent(QDragMoveEvent* event) {
  if (HasLocalFiles(event->mimeData())) event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
  QList<QByteArray> paths = LocalFilePaths(event->mimeData());
  if (paths.isEmpty()) return;
  // Accepted before the handler runs, so a listing that raises does not change the answer to the
  // drag's source.
  event->acceptProposedAction();
  RunHandler([&] { WMDropFiles(paths); });
}

}  // namespace fanjian
