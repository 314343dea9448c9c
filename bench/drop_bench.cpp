// How the window handles a large drop on the real widget: 70,000 local file
// URLs read from the drop's data and listed in the text box, and the drag
// feedback while such a drag passes over the window (one drag-enter and many
// drag-moves, as the pointer sends them).

#include "qt/Unit1.h"
#include "qt/application.h"
#include "qt/create_form.h"
#include "qt/dropped_files.h"

#include <QDragEnterEvent>
#include <QMimeData>

#include <benchmark/benchmark.h>

namespace fanjian {
namespace {

QByteArray UriList(int count) {
  QByteArray uri_list;
  for (int i = 0; i < count; ++i) uri_list += "file:///home/user/%E8%B3%87%E6%96%99/file-" + QByteArray::number(i) + ".txt\r\n";
  return uri_list;
}

void BM_ListDroppedNames(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  QMimeData data;
  data.setData(QStringLiteral("text/uri-list"), UriList(count));

  std::unique_ptr<TForm1> form = CreateForm(Form1);
  Application::instance()->setMainWindow(form.get());
  form->show();
  for (auto _ : state) {
    form->WMDropFiles(LocalFilePaths(&data));
    benchmark::DoNotOptimize(form->Memo1->blockCount());
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ListDroppedNames)->Arg(70000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A drag of `count` files over the text box: the drag-enter and drag-leave
// of one pass (BM_DragEnter), and one pointer move while it is over the box
// (BM_DragMove), which the desktop sends many times a second.
class DragOver {
 public:
  explicit DragOver(int count) : form_(CreateForm(Form1)) {
    data_.setData(QStringLiteral("text/uri-list"), UriList(count));
    Application::instance()->setMainWindow(form_.get());
    form_->show();
  }

  bool enter() { return send<QDragEnterEvent>(); }
  bool move() { return send<QDragMoveEvent>(); }
  void leave() {
    QDragLeaveEvent leave;
    QApplication::sendEvent(target(), &leave);
  }

 private:
  QWidget* target() const { return form_->Memo1->viewport(); }

  template <class Event>
  bool send() {
    Event event(target()->rect().center(), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &data_, Qt::LeftButton,
                Qt::NoModifier);
    QApplication::sendEvent(target(), &event);
    return event.isAccepted();
  }

  QMimeData data_;
  std::unique_ptr<TForm1> form_;
};

void BM_DragEnter(benchmark::State& state) {
  DragOver drag(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(drag.enter());
    drag.leave();
  }
}
BENCHMARK(BM_DragEnter)->Arg(70000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_DragMove(benchmark::State& state) {
  DragOver drag(static_cast<int>(state.range(0)));
  if (!drag.enter()) state.SkipWithError("the drag was refused");
  for (auto _ : state) benchmark::DoNotOptimize(drag.move());
  drag.leave();
}
BENCHMARK(BM_DragMove)->Arg(70000)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
}  // namespace fanjian

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  fanjian::Application application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
