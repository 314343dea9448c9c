// Ctrl+T and a drop while the input method is composing: what it composes
// (its preedit, painted in the text box but not yet text) is committed
// before the text is replaced, and nothing of it stays painted afterwards.
// The input method is played by the events a platform input method sends.

#include "window_fixture.h"

#include <QInputMethodEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextLayout>
#include <QUrl>

namespace fanjian::testing {
namespace {

// Starts composing `preedit` at the caret, as an input method does.
void Compose(TMemo& memo, const QString& preedit) {
  QInputMethodEvent event(preedit, {QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, preedit.size(), 1)});
  QApplication::sendEvent(&memo, &event);
}

// What is painted as preedit anywhere in the text box.
QString PaintedPreedit(const TMemo& memo) {
  QString painted;
  for (QTextBlock block = memo.document()->begin(); block.isValid(); block = block.next()) {
    if (block.layout()) painted += block.layout()->preeditAreaText();
  }
  return painted;
}

}  // namespace

class InputMethodTest : public QObject {
  Q_OBJECT

 private slots:
  void ctrlTCommitsTheCompositionFirst() {
    FormFixture f;
    f.writeTable(QStringLiteral("乾=干\r\n間=间\r\n乾隆=乾隆\r\n"));
    f.memo().setPlainText(QStringLiteral("乾隆年間"));
    f.memo().moveCursor(QTextCursor::End);
    // An input method that shows its first candidate as the preedit.
    Compose(f.memo(), QStringLiteral("乾"));
    QCOMPARE(PaintedPreedit(f.memo()), QStringLiteral("乾"));
    QCOMPARE(f.memo().text(), QStringLiteral("乾隆年間"));

    f.press(Qt::Key_T, Qt::ControlModifier);
    QCOMPARE(PaintedPreedit(f.memo()), QString());
    QCOMPARE(f.memo().text(), QStringLiteral("乾隆年间干"));
    f.type(QStringLiteral("x"));
    QCOMPARE(PaintedPreedit(f.memo()), QString());
    QVERIFY(f.memo().text().contains(u'x'));
    QVERIFY(!f.memo().text().contains(QStringLiteral("干干")));
  }

  void aDropCommitsTheCompositionFirst() {
    FormFixture f;
    f.type(QStringLiteral("ab"));
    Compose(f.memo(), QStringLiteral("zhong"));
    QCOMPARE(PaintedPreedit(f.memo()), QStringLiteral("zhong"));

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/home/u/a.txt"))});
    QWidget* target = f.memo().viewport();
    const QPoint point = target->rect().center();
    QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(point), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);

    QCOMPARE(f.memo().text(), QStringLiteral("a.txt\r\n"));
    QCOMPARE(PaintedPreedit(f.memo()), QString());
  }

  void nothingComposedChangesNothing() {
    FormFixture f;
    f.writeTable(QStringLiteral("乾=干\r\n"));
    f.type(QStringLiteral("ab"));
    f.press(Qt::Key_T, Qt::ControlModifier);
    QCOMPARE(f.memo().text(), QStringLiteral("ab"));
  }
};

RegisterTestClass<InputMethodTest> register_input_method_test;

}  // namespace fanjian::testing

#include "input_method_test.moc"
