// What an input that is not UTF-8 may be, for the error message: the
// encodings in which its bytes decode, among UTF-16 without a byte order
// mark, GB 18030 (GBK where the host has no GB 18030 or the bytes are GBK's
// alone) and Big5, so that a hint never names one that then fails. UTF-16
// is named where the bytes have zero bytes, which legacy text has not, or
// where no legacy encoding decodes them, and only in a byte order whose
// code units read as text (ASCII, Chinese, punctuation). Never a reason to
// convert.
#pragma once

#include <string>
#include <string_view>

namespace fanjian {

// "(GB18030 or Big5? try -f gb18030 or -f big5)", "(UTF-16LE? try -f
// utf-16le)", or "" where the bytes decode in none. `start` is the input's
// first bytes, and `whole` tells that they are all of it (else they may end
// inside a character).
std::string NotUtf8Hint(std::string_view start, bool whole);

}  // namespace fanjian
