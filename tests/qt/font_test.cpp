// The text box's face: simplified-Chinese families first, so that Chinese is
// drawn with its simplified glyph forms whatever the locale (left to the
// locale, fontconfig picks the Japanese or Taiwanese forms of Noto CJK),
// then the desktop's own family, at 11 pixels.

#include "window_fixture.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>

namespace fanjian::testing {

class FontTest : public QObject {
  Q_OBJECT

 private slots:
  void simplifiedChineseFacesFirst() {
    FormFixture f;
    const QStringList families = f.memo().font().families();
    QCOMPARE(families.mid(0, 3),
             (QStringList{"Noto Sans CJK SC", "Source Han Sans SC", "WenQuanYi Micro Hei"}));
    QCOMPARE(families.size(), 4);  // and the desktop's default family
    QCOMPARE(f.memo().font().pixelSize(), 11);

    // The face drawn is the first of them that is installed.
    QString installed;
    for (const QString& family : families.mid(0, 3)) {
      if (QFontDatabase::hasFamily(family)) {
        installed = family;
        break;
      }
    }
    if (installed.isEmpty()) QSKIP("none of the simplified-Chinese families is installed");
    QCOMPARE(QFontInfo(f.memo().font()).family(), installed);
    QVERIFY(QFontMetrics(f.memo().font()).inFontUcs4(U'简'));
  }
};

RegisterTestClass<FontTest> register_font_test;

}  // namespace fanjian::testing

#include "font_test.moc"
