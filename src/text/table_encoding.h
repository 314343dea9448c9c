// Which encoding a table file is in: GBK, as tables always were, or as
// editors save them, with a byte order mark (Notepad's "UTF-8" and
// "Unicode") or as plain UTF-8.
#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace fanjian {

enum class TableEncoding { kGbk, kUtf8, kUtf16Le, kUtf16Be };

// The encoding that a byte order mark at the start of `start` names, with
// the mark's length (ByteOrderMarkOf); nothing without one. Needs only the first three bytes,
// so a reader can ask before it has the whole file (a UTF-16 table is not
// cut at its first zero byte: there a zero code unit ends the text).
struct TableBom {
  TableEncoding encoding;
  std::size_t length;
};
std::optional<TableBom> TableBomOf(std::string_view start);

// The encoding of a whole table's bytes: the one its byte order mark names.
// Without one, the text up to its first zero byte is GBK when it is not
// valid UTF-8 or is all ASCII, and UTF-8 when it is valid UTF-8 but not
// valid GBK; valid both ways, it is UTF-8 when that reading costs less as
// Chinese text (reading_cost.h), GBK otherwise.
TableEncoding TableEncodingOf(std::string_view text);

// GBK's byte structure: ASCII, 0x80 (the euro sign), or a lead byte 0x81 to
// 0xFE followed by a second byte (platform/gbk_bytes.h).
bool IsValidGbk(std::string_view text);

// A table in UTF-8 or UTF-16 whose text cannot be decoded: bad UTF-8 after
// a UTF-8 byte order mark, UTF-16 of an odd length or with a lone surrogate.
class ETableEncodingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The text of a table's bytes in UTF-16 `encoding`, as UTF-8, without its
// byte order mark, up to its first zero code unit. Throws
// ETableEncodingError, naming the table as `name`.
std::string Utf16TableText(std::string_view bytes, TableEncoding encoding, std::string_view name);

// The text of a UTF-8 table's bytes, without its byte order mark, up to its
// first zero byte. Throws ETableEncodingError, naming the table as `name`,
// when it is not valid UTF-8.
std::string_view Utf8TableText(std::string_view bytes, std::string_view name);

}  // namespace fanjian
