// How long the window takes to list a large drop: 70,000 local file URLs read
// from the drop's data and listed in the text box, on the real widget.

#include "window/Unit1.h"
#include "window/application.h"
#include "window/create_form.h"
#include "window/dropped_files.h"

#include <QMimeData>

#include <benchmark/benchmark.h>

namespace fanjian {
namespace {

void BM_ListDroppedNames(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  QByteArray uri_list;
  for (int i = 0; i < count; ++i) uri_list += "file:///home/user/%E8%B3%87%E6%96%99/file-" + QByteArray::number(i) + ".txt\r\n";
  QMimeData data;
  data.setData(QStringLiteral("text/uri-list"), uri_list);

  std::unique_ptr<TForm1> form = CreateForm(Form1);
  Application::instance()->setMainWindow(form.get());
  form->show();
  for (auto _ : state) {
    form->WMDropFiles(LocalFilePaths(&data));
    benchmark::DoNotOptimize(form->Memo1->blockCount());
  }
  state.SetItemsProcessed(state.iterations() * count);
  form.reset();
  Form1 = nullptr;
}
BENCHMARK(BM_ListDroppedNames)->Arg(70000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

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
