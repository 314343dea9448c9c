// A catalogue built in from po/ (cmake/po-table.pl writes its entries):
// each message with its translation, sorted by message in byte order.
#pragma once

#include <cstddef>

namespace fanjian::platform {

struct CatalogueEntry {
  const char* message;
  const char* translation;
};

struct Catalogue {
  const CatalogueEntry* entries;
  std::size_t size;
};

extern const Catalogue kSimplified;   // po/zh_CN.po
extern const Catalogue kTraditional;  // po/zh_TW.po

}  // namespace fanjian::platform
