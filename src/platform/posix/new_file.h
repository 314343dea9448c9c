// What a new output file takes from the file it replaces (its extended
// attributes and access control list), and the temporary name it waits
// under beside it.
#pragma once

#include <string>
#include <vector>

namespace fanjian::platform {

// The file replaced: by a path (one that reaches the very file checked), or
// by a descriptor of it (`path` null).
struct AttributeSource {
  const char* path = nullptr;
  int fd = -1;
};

// True when the file has any extended attribute (an access control list is
// one); false also where the file system keeps none.
bool HasAttributes(const AttributeSource& file);

// Gives the new file `fd` the extended attributes of the file it replaces:
// its access control list and every other attribute the program may read.
// File capabilities are left behind, as any write to the file drops them.
// An attribute the new file cannot take is a warning (for `name`); only the
// access control list, without which others would gain or lose access, is
// an error.
void CopyAttributes(const AttributeSource& from, int fd, const std::string& name, std::vector<std::string>& warnings);

// "<name>.XXXXXX", with the name cut (at a UTF-8 character's start) so that
// the whole fits `name_limit` (the folder's _PC_NAME_MAX; 255 where unknown).
std::string TemporaryName(std::string name, long name_limit);
// Puts random letters in place of the pattern's last six characters: a name
// that nothing has yet.
void FillRandomName(std::string& pattern);

}  // namespace fanjian::platform
