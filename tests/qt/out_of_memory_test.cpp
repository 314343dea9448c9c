// Running out of memory inside a command: the allocation fails in the real
// Ctrl+T path, the command ends, the error box says "Out of memory" (naming
// the table when it was being read), and the window goes on. The failure is injected by this program's own global
// operator new, which fails one large allocation once armed.

#include "qt/application.h"
#include "window_fixture.h"

#include <QTest>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// The size from which the next allocation fails; 0 when none is to fail.
std::atomic<std::size_t> fail_from{0};

void* Allocate(std::size_t size) {
  std::size_t limit = fail_from.load();
  if (limit != 0 && size >= limit && fail_from.compare_exchange_strong(limit, 0)) throw std::bad_alloc();
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

void* AllocateOrNull(std::size_t size) noexcept {
  try {
    return Allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace

// Every form of new and delete that pairs with these is replaced, so that
// memory is always taken and given back by the same allocator.
void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return AllocateOrNull(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return AllocateOrNull(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }

namespace fanjian::testing {

class OutOfMemoryTest : public QObject {
  Q_OBJECT

 private slots:
  // Memory runs out while the table is read: the error box names the table.
  void ctrlTShowsOutOfMemoryAndTheWindowGoesOn_data() {
    QTest::addColumn<bool>("large_table");
    QTest::addColumn<bool>("names_the_table");
    // A table of 3 MB: loading it takes blocks of more than 1 MB.
    QTest::newRow("while the table is read") << true << true;
    // A small table and a text of 2 MB: the text takes them.
    QTest::newRow("while the text is converted") << false << false;
  }
  void ctrlTShowsOutOfMemoryAndTheWindowGoesOn() {
    QFETCH(bool, large_table);
    QFETCH(bool, names_the_table);
    FormFixture f;
    if (large_table) {
      f.writeTable(QStringLiteral("乾=干\r\n") + QStringLiteral("丁丁=丁\r\n").repeated(300'000));
      f.memo().setPlainText(QStringLiteral("乾"));
    } else {
      f.writeTable(QStringLiteral("乾=干\r\n"));
      f.memo().setPlainText(QStringLiteral("乾").repeated(1'000'000));
    }
    const QString text = f.memo().text();

    fail_from = 1 << 20;
    SeenBox box = MeetMessageBox([&] { f.press(Qt::Key_T, Qt::ControlModifier); });
    const bool failed = fail_from == 0;
    fail_from = 0;
    QVERIFY2(failed, "Ctrl+T took no block of 1 MB");
    QVERIFY(box.shown);
    QCOMPARE(box.caption, Application::instance()->title());
    QCOMPARE(box.icon, QMessageBox::Critical);
    const QString table = QString::fromStdString(f.directory()) + QStringLiteral("Big5_GB.txt");
    QCOMPARE(box.text, names_the_table ? QStringLiteral("Cannot read file \"%1\". Out of memory.").arg(table)
                                       : QStringLiteral("Out of memory."));
    QCOMPARE(f.memo().text(), text);

    f.press(Qt::Key_T, Qt::ControlModifier);
    QCOMPARE(f.memo().text(), QString(text).replace(QStringLiteral("乾"), QStringLiteral("干")));
  }
};

RegisterTestClass<OutOfMemoryTest> register_out_of_memory_test;

}  // namespace fanjian::testing

#include "out_of_memory_test.moc"
