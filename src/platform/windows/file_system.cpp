#include "platform/file_system.h"

#include "platform/errors.h"
#include "platform/messages.h"
#include "platform/system_text.h"
#include "platform/regular_file.h"
#include "platform/windows/handle.h"
#include "platform/windows/system_path.h"
#include "platform/windows/error_text.h"
#include "platform/windows/utf16_text.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace fanjian::platform {
namespace {

// The full path of `name` (GetFullPathNameW); empty when there is none.
std::wstring FullPathOf(const std::wstring& name) {
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetFullPathNameW(name.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0) return {};
    if (length < full.size()) {
      full.resize(length);
      return full;
    }
    full.resize(length);  // the size needed, terminator included
  }
}

// Errors that say there is no entry of that name.
bool MeansMissing(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
    case ERROR_CANT_RESOLVE_FILENAME:  // a link that loops
      return true;
    default:
      return false;
  }
}

// The attributes of what a link leads to; INVALID_FILE_ATTRIBUTES with the
// error set when it leads nowhere.
DWORD TargetAttributes(const Path& path) {
  Handle target(OpenToQuery(SystemPath(path).c_str()));
  if (!target.valid()) return INVALID_FILE_ATTRIBUTES;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(target.get(), &info)) return INVALID_FILE_ATTRIBUTES;
  return info.dwFileAttributes;
}

// The stamp of an open file; false when the system cannot tell it.
bool StampOf(HANDLE file, FileStamp& stamp) {
  BY_HANDLE_FILE_INFORMATION info{};
  FILE_BASIC_INFO times{};
  if (!::GetFileInformationByHandle(file, &info) ||
      !::GetFileInformationByHandleEx(file, FileBasicInfo, &times, sizeof times)) {
    return false;
  }
  stamp.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  stamp.modified = {times.LastWriteTime.QuadPart, 0};
  stamp.changed = {times.ChangeTime.QuadPart, 0};
  stamp.volume = info.dwVolumeSerialNumber;
  stamp.id = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return true;
}

class WindowsRegularFile : public RegularFile {
 public:
  // GetLastError tells why when the handle is not valid.
  explicit WindowsRegularFile(const Path& path) : path_(path), file_(OpenToRead(SystemPath(path).c_str())) {}
  const Handle& File() const { return file_; }

  FileStamp Stamp() const override {
    FileStamp stamp;
    if (!StampOf(file_.get(), stamp)) ThrowReadError(path_, SystemErrorText(::GetLastError()));
    return stamp;
  }

  std::size_t ReadAt(char* into, std::size_t count, std::uint64_t offset) const override {
    LARGE_INTEGER at{};
    at.QuadPart = static_cast<LONGLONG>(offset);
    DWORD got = 0;
    if (!::SetFilePointerEx(file_.get(), at, nullptr, FILE_BEGIN) ||
        !::ReadFile(file_.get(), into, static_cast<DWORD>(std::min<std::size_t>(count, 1u << 30)), &got, nullptr)) {
      ThrowReadError(path_, SystemErrorText(::GetLastError()));
    }
    return static_cast<std::size_t>(got);
  }

 private:
  const Path path_;
  Handle file_;
};

}  // namespace

// The 128-bit file id (FileIdInfo, Windows 8 and later) comes first: Wine
// gives the standard handles that it takes over from Unix only that, and no
// volume (serial 0, taken as unknown). Then the volume serial number and
// file index.
bool SameDiskFile(HANDLE a, HANDLE b) {
  if (::GetFileType(a) != FILE_TYPE_DISK || ::GetFileType(b) != FILE_TYPE_DISK) return false;
  struct FileIdInfo {
    ULONGLONG volume;
    BYTE id[16];
  };
  constexpr auto kFileIdInfo = static_cast<FILE_INFO_BY_HANDLE_CLASS>(0x12);
  FileIdInfo first_id{}, second_id{};
  if (::GetFileInformationByHandleEx(a, kFileIdInfo, &first_id, sizeof first_id) &&
      ::GetFileInformationByHandleEx(b, kFileIdInfo, &second_id, sizeof second_id)) {
    const bool volumes_known = first_id.volume != 0 && second_id.volume != 0;
    return (!volumes_known || first_id.volume == second_id.volume) &&
           std::memcmp(first_id.id, second_id.id, sizeof first_id.id) == 0;
  }
  BY_HANDLE_FILE_INFORMATION first{}, second{};
  if (!::GetFileInformationByHandle(a, &first) || !::GetFileInformationByHandle(b, &second)) return false;
  return first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
         first.nFileIndexHigh == second.nFileIndexHigh && first.nFileIndexLow == second.nFileIndexLow;
}

std::string PathText(const Path& path) { return Utf8FromWide(path.native()); }

Path PathFromText(const std::string& text) { return Path(WideFromUtf8(text)); }

std::string FullPathText(const Path& path) {
  const std::wstring full = FullPathOf(path.native());
  return full.empty() ? PathText(path) : Utf8FromWide(full);
}

std::wstring FullPath(const Path& path) {
  std::wstring full = FullPathOf(path.native());
  return full.empty() ? path.native() : full;
}

std::wstring SystemPath(const Path& path) {
  const std::wstring& name = path.native();
  if (name.starts_with(L"\\\\?\\") || name.starts_with(L"\\\\.\\")) return name;
  std::wstring full = FullPathOf(name);
  if (full.size() < kLongPathUnits) return name;
  if (full.starts_with(L"\\\\?\\") || full.starts_with(L"\\\\.\\")) return full;
  if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

EntryState ProbeEntry(const Path& path) {
  DWORD attributes = ::GetFileAttributesW(SystemPath(path).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    attributes = TargetAttributes(path);
  }
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? EntryState::kDirectory : EntryState::kPresent;
  }
  return MeansMissing(::GetLastError()) ? EntryState::kMissing : EntryState::kUnreachable;
}

bool EntryExists(const Path& path) { return ::GetFileAttributesW(SystemPath(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

std::vector<FolderEntry> ListFolder(const Path& folder) {
  std::wstring pattern = SystemPath(folder);
  if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L'/') pattern += L'\\';
  pattern += L'*';
  WIN32_FIND_DATAW entry{};
  HANDLE find = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr,
                                   FIND_FIRST_EX_LARGE_FETCH);
  if (find == INVALID_HANDLE_VALUE) throw std::runtime_error(PathText(folder) + ": " + SystemErrorText(::GetLastError()));
  std::vector<FolderEntry> entries;
  do {
    const std::wstring_view name(entry.cFileName);
    if (name == L"." || name == L"..") continue;
    const DWORD attributes = entry.dwFileAttributes;
    // A reparse point (a symbolic link, a junction) is not followed.
    const EntryKind kind = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) ? EntryKind::kLink
                           : (attributes & FILE_ATTRIBUTE_DIRECTORY)   ? EntryKind::kFolder
                           : (attributes & FILE_ATTRIBUTE_DEVICE)      ? EntryKind::kOther
                                                                       : EntryKind::kFile;
    entries.push_back({Utf8FromWide(name), kind});
  } while (::FindNextFileW(find, &entry));
  const DWORD error = ::GetLastError();
  ::FindClose(find);
  if (error != ERROR_NO_MORE_FILES) throw std::runtime_error(PathText(folder) + ": " + SystemErrorText(error));
  std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  return entries;
}

void MakeFolders(const Path& folder) {
  if (folder.empty() || ::CreateDirectoryW(SystemPath(folder).c_str(), nullptr)) return;
  DWORD error = ::GetLastError();
  if (error == ERROR_PATH_NOT_FOUND && folder.has_parent_path() && folder.parent_path() != folder) {
    MakeFolders(folder.parent_path());
    if (::CreateDirectoryW(SystemPath(folder).c_str(), nullptr)) return;
    error = ::GetLastError();
  }
  if (error == ERROR_ALREADY_EXISTS && ProbeEntry(folder) == EntryState::kDirectory) return;
  throw std::runtime_error(PathText(folder) + ": " + SystemErrorText(error));
}

std::vector<std::string> ExpandFileArgument(const std::string& argument, const std::optional<Path>& leave_out) {
  const std::size_t folder_end = argument.find_last_of(kPathSeparators) + 1;  // 0 without a folder part
  if (argument.find_first_of("*?", folder_end) == std::string::npos) return {argument};
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW entry{};
  HANDLE find = ::FindFirstFileExW(WideFromUtf8(argument).c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch,
                                   nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) names.emplace_back(entry.cFileName);
    } while (::FindNextFileW(find, &entry));
    ::FindClose(find);
  }
  std::sort(names.begin(), names.end(), [](const std::wstring& a, const std::wstring& b) {
    return ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_LESS_THAN;
  });
  // The file to leave out, opened only to ask which file it is: a match is
  // left out when it is that file, however either is spelt. Nothing is left
  // out where it is not there yet.
  Handle left_out(leave_out ? OpenToQuery(SystemPath(*leave_out).c_str()) : INVALID_HANDLE_VALUE);
  std::vector<std::string> files;
  for (const std::wstring& name : names) {
    std::string file = argument.substr(0, folder_end) + Utf8FromWide(name);
    if (left_out.valid()) {
      Handle match(OpenToQuery(SystemPath(PathFromText(file)).c_str()));
      if (match.valid() && SameDiskFile(left_out.get(), match.get())) continue;
    }
    files.push_back(std::move(file));
  }
  return files;
}

std::optional<std::string> RenameWithoutReplacing(const Path& from, const Path& to) {
  // Without MOVEFILE_REPLACE_EXISTING the move fails on an existing name;
  // a change of letter case alone is the same file and is allowed.
  if (::MoveFileExW(SystemPath(from).c_str(), SystemPath(to).c_str(), 0)) return std::nullopt;
  return SystemErrorText(::GetLastError());
}

Path ExecutablePath() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) {
      throw std::runtime_error(Format("Cannot find the folder of this program: {1}", {SystemErrorText(::GetLastError())}));
    }
    if (length < buffer.size()) {
      buffer.resize(length);
      return Path(buffer);
    }
    buffer.resize(buffer.size() * 2);  // cut: try a larger buffer
  }
}

Path ExecutableDirectory() {
  const std::wstring path = ExecutablePath().native();
  return Path(path.substr(0, path.find_last_of(L"\\/:") + 1));
}

// The table lives next to the .exe: Windows has no other table folders.
Path HomeFolder() { return {}; }
Path UserConfigFolder() { return {}; }
Path UserDataFolder() { return {}; }
Path InstalledDataFolder() { return {}; }
std::vector<Path> SystemDataFolders() { return {}; }

namespace {

// The long form of a full path (8.3 names such as ADMINI~1 spelt out), in
// upper case; the path itself where it cannot be had.
std::wstring ComparableForm(const std::wstring& full) {
  std::wstring path = full;
  if (const DWORD needed = ::GetLongPathNameW(full.c_str(), nullptr, 0); needed > 0) {
    std::wstring long_form(needed, L'\0');
    const DWORD length = ::GetLongPathNameW(full.c_str(), long_form.data(), needed);
    if (length > 0 && length < needed) path = long_form.substr(0, length);
  }
  if (!path.empty()) ::CharUpperBuffW(path.data(), static_cast<DWORD>(path.size()));
  return path;
}

}  // namespace

bool InTemporaryFolder(const Path& path) {
  wchar_t buffer[MAX_PATH + 1] = {};
  const DWORD length = ::GetTempPathW(MAX_PATH + 1, buffer);
  if (length == 0 || length > MAX_PATH) return false;
  std::wstring temporary = ComparableForm(FullPath(Path(std::wstring(buffer, length))));
  if (temporary.empty()) return false;
  if (temporary.back() != L'\\') temporary += L'\\';
  const std::wstring inside = ComparableForm(FullPath(path));
  return inside.size() > temporary.size() && inside.starts_with(temporary);
}

std::unique_ptr<RegularFile> OpenRegularFile(const Path& path) {
  auto file = std::make_unique<WindowsRegularFile>(path);
  if (!file->File().valid()) ThrowOpenError(path, SystemErrorText(::GetLastError()));
  // A pipe or a device would block or never end: only disk files are read.
  if (::GetFileType(file->File().get()) != FILE_TYPE_DISK) ThrowOpenError(path, Translate("Not a regular file"));
  return file;
}

}  // namespace fanjian::platform
