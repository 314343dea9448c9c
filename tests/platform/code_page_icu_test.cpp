// The code page on Linux: the forms are ICU's windows-936-2000, called
// directly here one code unit at a time, with fallbacks on.
#include "text/code_page.h"
#include "platform/posix/code_page_icu.h"

#include <gtest/gtest.h>
#include <unicode/ucnv.h>
#include <unicode/utf16.h>

#include <memory>

namespace fanjian {
namespace {

struct ConverterCloser {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};

TEST(IcuCodePage, EveryFormIsIcusOwn) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UConverter, ConverterCloser> converter(ucnv_open("windows-936-2000", &status));
  ASSERT_TRUE(U_SUCCESS(status));
  ucnv_setFallback(converter.get(), true);
  ucnv_setSubstChars(converter.get(), "?", 1, &status);
  const AnsiCodePage& code_page = AnsiCodePage::Gbk();
  for (char32_t u = 0; u < 0x10000; ++u) {
    const UChar unit = static_cast<UChar>(u);
    char bytes[8] = {};
    status = U_ZERO_ERROR;
    int32_t length = ucnv_fromUChars(converter.get(), bytes, sizeof bytes, &unit, 1, &status);
    // Alone, a surrogate has no form; ICU writes nothing for what it
    // ignores (U+200B), where Windows writes the default character.
    if (U16_IS_SURROGATE(u) || length == 0) bytes[0] = '?', length = 1;
    ASSERT_TRUE(length == 1 || length == 2) << std::hex << static_cast<unsigned>(u);
    PackedForm form = length == 1 ? static_cast<unsigned char>(bytes[0])
                                  : static_cast<unsigned char>(bytes[0]) << 8 | static_cast<unsigned char>(bytes[1]);
    ASSERT_EQ(code_page.Form(unit), form) << std::hex << static_cast<unsigned>(u);
  }
}

// The forms that the build computed are those that ICU gives now.
TEST(IcuCodePage, TheBuiltFormsAreIcusOwn) {
  const code_page_backend::UnitForms built = code_page_backend::EncodeEveryUnit();
  const code_page_backend::UnitForms icu = code_page_backend::icu::EncodeEveryUnit();
  EXPECT_EQ(built.best_fit, icu.best_fit);
  EXPECT_EQ(built.exact, icu.exact);
  EXPECT_EQ(code_page_backend::UpperCaseOfEveryUnit(), code_page_backend::icu::UpperCaseOfEveryUnit());
}

// The tables that the build finished are those finished from ICU now.
TEST(IcuCodePage, TheBuiltTablesAreThoseMadeFromIcusForms) {
  auto made = std::make_unique<code_page_backend::Tables>();
  code_page_backend::BuildTables(code_page_backend::LeadBytes(), code_page_backend::icu::EncodeEveryUnit(),
                                 code_page_backend::icu::UpperCaseOfEveryUnit(), *made);
  const code_page_backend::Tables* built = code_page_backend::BuiltTables();
  ASSERT_NE(built, nullptr);
  EXPECT_EQ(built->lead_bytes, made->lead_bytes);
  EXPECT_TRUE(built->forms == made->forms);
  EXPECT_TRUE(built->upper_forms == made->upper_forms);
  EXPECT_TRUE(built->upper_double == made->upper_double);
}

TEST(IcuCodePage, BestFitAndUndecodableBytes) {
  const AnsiCodePage& code_page = AnsiCodePage::Gbk();
  // ICU's best fit of the half-width arrows; Wine's code page 936 has none.
  EXPECT_EQ(code_page.Encode(u"\uFFE9\uFFEE"), "\x1B\x09");
  EXPECT_EQ(code_page.Decode("\x81\x30"), u"\uFFFD" u"0");  // a lead byte without a second byte
  EXPECT_EQ(code_page.Decode("\x81\x7F"), u"\uFFFD\x7F");
  EXPECT_EQ(code_page.Decode("\x81"), u"\uFFFD");
}

}  // namespace
}  // namespace fanjian
