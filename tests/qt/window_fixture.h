// A fresh main window for each test, with its executable folder in a
// temporary folder of the test's own, and helpers to meet its message boxes.
#pragma once

#include "qt/Unit1.h"

#include <QMessageBox>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fanjian::testing {

class FormFixture {
 public:
  FormFixture();

  TForm1& form() { return *form_; }
  TMemo& memo() { return *form_->Memo1; }
  // The executable folder, ending in '/'.
  std::string directory() const;
  // Writes a table of UTF-8 lines, stored as GBK, into the executable folder.
  void writeTable(const QString& utf8_lines) const;

  // Types text into the text box through its real key events.
  void type(const QString& text);
  // Presses a key with modifiers at the text box, the way the platform does:
  // the shortcut override first, then the key press and release.
  void press(Qt::Key key, Qt::KeyboardModifiers modifiers, bool auto_repeat = false);

 private:
  QTemporaryDir folder_;
  std::unique_ptr<TForm1> form_;
};

struct SeenBox {
  bool shown = false;
  QString caption;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// The test classes that test_main runs, in the order they register.
std::vector<std::function<int(int, char**)>>& TestClasses();

template <class TestClass>
struct RegisterTestClass {
  RegisterTestClass() {
    TestClasses().push_back([](int argc, char** argv) {
      TestClass tests;
      return QTest::qExec(&tests, argc, argv);
    });
  }
};

// Runs `action`, which is to open a modal message box; records the box,
// closes it and gives what it showed.
SeenBox MeetMessageBox(const std::function<void()>& action);

}  // namespace fanjian::testing
