// The window on large text, through its real key path: Ctrl+T, the Ctrl+Z
// right after it, and select all and copy (Ctrl+A, Ctrl+C, until the
// clipboard holds the text) on freshly pasted text and right after a Ctrl+T;
// and the window's memory before and after a Ctrl+T.
//
// The texts, each repeated to 1, 10 and 20 MB of UTF-8: Debian's
// traditional Chinese man pages (manpages-zh, under /usr/share/man/zh_TW)
// one after another, where a quarter of the lines change (where they are
// missing, generated text of the same kind); and real prose where most lines
// change, the Traditional-Chinese Debian Reference (debian-reference-zh-tw),
// the benchmarks whose second argument (prose) is 1. The text is pasted into
// the box with Ctrl+V before each run. The table is the
// Big5_GB.txt next to this program, found the way the window finds its own
// (`make bench` makes one with src/tools/fanjian-make-table).

#include "qt/Unit1.h"
#include "qt/application.h"
#include "qt/create_form.h"

#include "bench_texts.h"

#include <QClipboard>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryFile>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace fanjian {
namespace {

constexpr auto kManPages = "/usr/share/man/zh_TW";

QByteArray Gunzip(const QByteArray& data, const QString& path) {
  return QByteArray::fromStdString(
      bench::Gunzip(std::string_view(data.constData(), static_cast<std::size_t>(data.size())), path.toStdString()));
}

// The man pages' text, each page ending in a line break; empty without them.
QByteArray ManPageText() {
  QStringList paths;
  QDirIterator it(QString::fromLatin1(kManPages), QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
  while (it.hasNext()) paths.append(it.next());
  paths.sort();
  QByteArray text;
  for (const QString& path : paths) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) continue;
    QByteArray page = path.endsWith(QStringLiteral(".gz")) ? Gunzip(file.readAll(), path) : file.readAll();
    if (!page.isEmpty() && !page.endsWith('\n')) page += '\n';
    text += page;
  }
  return text;
}

// Lines of traditional words, ASCII words and punctuation, for a machine
// without the man pages.
QByteArray GeneratedText() {
  static const char* const kWords[] = {"這個", "們", "說明", "檔案", "選項", "顯示", "設定", "程式", "輸出",
                                       "應該", "與", "預設", "參數", "執行", "資料", "-v", "file", "the", "of",
                                       "。", "，", "使用者", "目錄", "時間", "開啟", "關閉", "libc", "\\fB"};
  constexpr std::size_t kCount = sizeof kWords / sizeof kWords[0];
  std::uint64_t state = 1;
  QByteArray text;
  while (text.size() < (8 << 20)) {
    const int words = 2 + static_cast<int>((state >> 33) % 18);
    for (int i = 0; i < words; ++i) {
      state = state * 6364136223846793005ULL + 1442695040888963407ULL;
      text += kWords[(state >> 33) % kCount];
      if ((state >> 40) % 3 == 0) text += ' ';
    }
    text += '\n';
  }
  return text;
}

// About `bytes` of UTF-8, the source repeated and cut after a line break:
// the prose with `prose`, else the man pages.
QString BenchText(qsizetype bytes, bool prose) {
  if (prose) {
    static const std::string text = bench::ProseText();  // empty without the package
    return QString::fromStdString(bench::Repeated(text, static_cast<std::size_t>(bytes)));
  }
  QByteArray source = ManPageText();
  if (source.isEmpty()) {
    static bool warned = false;
    if (!warned) std::fprintf(stderr, "window_bench: no man pages in %s; using generated text\n", kManPages);
    warned = true;
    source = GeneratedText();
  }
  QByteArray text;
  text.reserve(bytes + source.size());
  while (text.size() < bytes) text += source;
  text.truncate(text.lastIndexOf('\n', bytes - 1) + 1);
  return QString::fromUtf8(text);
}

double ResidentMegabytes() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return -1;
  long kilobytes = -1;
  char line[256];
  while (std::fgets(line, sizeof line, status)) {
    if (std::sscanf(line, "VmRSS: %ld", &kilobytes) == 1) break;
  }
  std::fclose(status);
  return static_cast<double>(kilobytes) / 1024.0;
}

// The main window, shown and focused, with its paint events counted.
class Window : public QObject {
 public:
  Window() : form_(CreateForm(Form1)) {
    Application::instance()->setMainWindow(form_.get());
    form_->show();
    form_->activateWindow();
    if (!QTest::qWaitForWindowExposed(form_.get())) throw std::runtime_error("the window was not exposed");
    memo().setFocus();
    memo().viewport()->installEventFilter(this);
  }
  ~Window() override {
    memo().viewport()->removeEventFilter(this);
    form_.reset();
  }

  TMemo& memo() { return *form_->Memo1; }

  // Empties the box and pastes `text` with Ctrl+V, as a user would.
  void paste(const QString& text) {
    memo().clear();
    QGuiApplication::clipboard()->setText(text);
    press(Qt::Key_V);
    QGuiApplication::clipboard()->clear();
    if (memo().document()->characterCount() != text.size() + 1) throw std::runtime_error("the paste failed");
  }

  // Ctrl+`key` at the text box, then every event it left for later: the
  // box is repainted before this returns.
  void press(Qt::Key key) {
    paints_ = 0;
    QTest::keyClick(&memo(), key, Qt::ControlModifier);
    QCoreApplication::processEvents();
    if (paints_ == 0) memo().viewport()->repaint();
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints_;
    return false;
  }

 private:
  std::unique_ptr<TForm1> form_;
  int paints_ = 0;
};

void CountMegabytes(benchmark::State& state, const QString& text) {
  state.counters["MB"] = static_cast<double>(text.toUtf8().size()) / 1e6;
}

// The box's text with the line breaks it was pasted with.
QString PastedForm(const TMemo& memo) {
  return memo.text().replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

void Expect(benchmark::State& state, bool condition, const char* what) {
  if (!condition) state.SkipWithError(what);
}

void BM_CtrlT(benchmark::State& state) {
  const QString text = BenchText(state.range(0) * 1'000'000, state.range(1) != 0);
  if (text.isEmpty()) return state.SkipWithError("no prose: apt-get install debian-reference-zh-tw");
  Window window;
  for (auto _ : state) {
    state.PauseTiming();
    window.paste(text);
    state.ResumeTiming();
    window.press(Qt::Key_T);
  }
  Expect(state, PastedForm(window.memo()) != text, "Ctrl+T changed nothing");
  CountMegabytes(state, text);
}

void BM_CtrlZAfterCtrlT(benchmark::State& state) {
  const QString text = BenchText(state.range(0) * 1'000'000, state.range(1) != 0);
  if (text.isEmpty()) return state.SkipWithError("no prose: apt-get install debian-reference-zh-tw");
  Window window;
  for (auto _ : state) {
    state.PauseTiming();
    window.paste(text);
    window.press(Qt::Key_T);
    state.ResumeTiming();
    window.press(Qt::Key_Z);
  }
  Expect(state, PastedForm(window.memo()) == text, "Ctrl+Z did not restore the text");
  CountMegabytes(state, text);
}

// Ctrl+A and Ctrl+C, and the clipboard's text read back as another program
// would read it.
bool SelectAllAndCopy(Window& window, qsizetype length) {
  window.press(Qt::Key_A);
  window.press(Qt::Key_C);
  return QGuiApplication::clipboard()->text().size() == length;
}

// Ctrl+A and Ctrl+C until the clipboard holds the box's text: on the pasted
// text, or right after a Ctrl+T when `convert_first`.
void SelectAllAndCopyAfter(benchmark::State& state, bool convert_first) {
  const QString text = BenchText(state.range(0) * 1'000'000, state.range(1) != 0);
  if (text.isEmpty()) return state.SkipWithError("no prose: apt-get install debian-reference-zh-tw");
  Window window;
  bool copied = true;
  for (auto _ : state) {
    state.PauseTiming();
    window.paste(text);
    state.ResumeTiming();
    if (convert_first) window.press(Qt::Key_T);
    copied = SelectAllAndCopy(window, window.memo().document()->characterCount() - 1) && copied;
  }
  Expect(state, copied, "the clipboard does not hold the text");
  QGuiApplication::clipboard()->clear();
  CountMegabytes(state, text);
}

void BM_CopyPasted(benchmark::State& state) { SelectAllAndCopyAfter(state, false); }
void BM_CopyAfterCtrlT(benchmark::State& state) { SelectAllAndCopyAfter(state, true); }

constexpr auto kMeasureResident = "--resident-after-ctrl-t";

// Run in a process of its own, which holds nothing but the window: pastes
// the text of the file at `path`, presses Ctrl+T and prints the resident
// size after each, in megabytes.
int MeasureResident(const char* path) {
  Window window;
  {
    QFile file(QFile::decodeName(path));
    if (!file.open(QIODevice::ReadOnly)) return 1;
    window.paste(QString::fromUtf8(file.readAll()));
  }
  const double pasted = ResidentMegabytes();
  window.press(Qt::Key_T);
  std::printf("%.1f %.1f\n", pasted, ResidentMegabytes());
  return 0;
}

// The window's resident size after a paste and after the Ctrl+T that
// follows, each run in a new process; the time is that of the whole process.
void BM_MemoryAfterCtrlT(benchmark::State& state) {
  QTemporaryFile file;
  if (!file.open()) return state.SkipWithError("cannot write the text");
  const QByteArray text = BenchText(state.range(0) * 1'000'000, state.range(1) != 0).toUtf8();
  file.write(text);
  file.close();
  state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
  for (auto _ : state) {
    QProcess measure;
    measure.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    measure.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kMeasureResident), file.fileName()});
    const bool finished = measure.waitForFinished(-1) && measure.exitCode() == 0;
    const QList<QByteArray> sizes = measure.readAllStandardOutput().trimmed().split(' ');
    if (!finished || sizes.size() != 2) return state.SkipWithError("the measuring process failed");
    state.counters["pasted_rss_MB"] = sizes[0].toDouble();
    state.counters["rss_MB"] = sizes[1].toDouble();
  }
}

// Each run pastes its text anew, which takes longer than most of what is
// measured: a fixed number of runs for each size.
void Register(const char* name, void (*function)(benchmark::State&)) {
  constexpr struct {
    int megabytes;
    int runs;
  } kSizes[] = {{1, 20}, {10, 5}, {20, 3}};
  for (const int prose : {0, 1}) {
    for (const auto& size : kSizes) {
      benchmark::RegisterBenchmark(name, function)
          ->Args({size.megabytes, prose})
          ->ArgNames({"MB", "prose"})
          ->Iterations(size.runs)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
    }
  }
}

const bool registered = [] {
  benchmark::RegisterBenchmark("BM_MemoryAfterCtrlT", BM_MemoryAfterCtrlT)
      ->Args({20, 0})
      ->ArgNames({"MB", "prose"})
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  Register("BM_CtrlT", BM_CtrlT);
  Register("BM_CtrlZAfterCtrlT", BM_CtrlZAfterCtrlT);
  Register("BM_CopyPasted", BM_CopyPasted);
  Register("BM_CopyAfterCtrlT", BM_CopyAfterCtrlT);
  return true;
}();

}  // namespace
}  // namespace fanjian

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // The offscreen platform says so at every window it shows.
  static const QtMessageHandler qt_handler = qInstallMessageHandler(nullptr);
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (!message.contains(QLatin1String("propagateSizeHints"))) qt_handler(type, context, message);
  });
  fanjian::Application application(argc, argv);
  const std::string table = fanjian::Application::instance()->executableDirectory() + "Big5_GB.txt";
  if (!QFile::exists(QFile::decodeName(table.c_str()))) {
    std::fprintf(stderr, "window_bench: no table at %s; make one with src/tools/fanjian-make-table %s\n",
                 table.c_str(), table.c_str());
    return 1;
  }
  if (argc == 3 && std::strcmp(argv[1], fanjian::kMeasureResident) == 0) return fanjian::MeasureResident(argv[2]);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
