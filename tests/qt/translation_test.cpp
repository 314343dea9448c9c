// Qt's own texts follow the user's locale: the text box's context menu and
// the message box's button, in Simplified Chinese under zh_CN (from Qt's
// qtbase_zh_CN.qm) and in English under C. The program's own texts stay.
#include "qt/application.h"
#include "window_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>

#include <map>
#include <memory>

namespace fanjian::testing {
namespace {

struct ToolkitTexts {
  bool translated;
  QStringList menu;  // the context menu's first entries, in order
  QString ok;        // the message box's one button
};

// What each locale the tests run under shows.
const std::map<QString, ToolkitTexts>& ExpectedTexts() {
  static const std::map<QString, ToolkitTexts> texts = {
      {"zh_CN", {true, {"撤消(&U)", "重做(&R)", "剪切(&T)", "复制(&C)", "粘贴(&P)", "删除", "全选"}, "确定"}},
      {"C", {false, {"&Undo", "&Redo", "Cu&t", "&Copy", "&Paste", "Delete", "Select All"}, "OK"}},
  };
  return texts;
}

class TranslationTest : public QObject {
  Q_OBJECT

 private slots:
  void theContextMenuAndTheBoxesButtonFollowTheLocale() {
    const QString locale = QLocale().name();
    const auto expected = ExpectedTexts().find(locale == "en_US" ? QString("C") : locale);
    QVERIFY2(expected != ExpectedTexts().end(), qPrintable("no texts for the locale " + locale));
    QCOMPARE(Application::instance()->toolkitTranslated(), expected->second.translated);

    FormFixture fixture;
    fixture.type("abc");
    std::unique_ptr<QMenu> menu(fixture.memo().createStandardContextMenu());
    QStringList shown;
    for (QAction* action : menu->actions()) {
      if (!action->isSeparator()) shown << action->text().section('\t', 0, 0);  // without the shortcut
    }
    QCOMPARE(shown, expected->second.menu);

    // The program's own message keeps its text; its button is Qt's.
    QString button;
    QString text;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      text = box->text();
      if (!box->buttons().isEmpty()) button = box->buttons().first()->text();
      box->accept();
    });
    fixture.press(Qt::Key_T, Qt::ControlModifier);  // no table: the missing-table message
    QCOMPARE(text.section(u'\n', 0, 0), QString::fromStdString(fixture.directory()) + "Big5_GB.txt 文件不存在！");
    QCOMPARE(button, expected->second.ok);
  }
};

const RegisterTestClass<TranslationTest> registered;

}  // namespace
}  // namespace fanjian::testing

#include "translation_test.moc"
