// A program's start on Windows: the arguments arrive as UTF-16 and go on as
// UTF-8; std::cout and std::cerr write UTF-8 to files and pipes and UTF-16 to
// a console.
#include "platform/program_main.h"

#include "platform/windows/console.h"
#include "platform/windows/utf16_text.h"

#include <windows.h>

#include <iostream>
#include <streambuf>
#include <string>
#include <vector>

namespace fanjian::platform {
namespace {

class StandardBuffer : public std::streambuf {
 public:
  StandardBuffer(DWORD which, const char* name) : which_(which), name_(name) {}
  ~StandardBuffer() override { sync(); }

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return sync() == 0 ? traits_type::not_eof(c) : c;
    pending_.push_back(traits_type::to_char_type(c));
    if (pending_.size() >= kFlushBytes && sync() != 0) return traits_type::eof();
    return c;
  }
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    pending_.append(text, static_cast<std::size_t>(count));
    if (pending_.size() >= kFlushBytes && sync() != 0) return 0;
    return count;
  }
  int sync() override {
    try {
      pending_.erase(0, WriteStandard(which_, pending_, name_));
      return 0;
    } catch (const std::exception&) {
      pending_.clear();
      return -1;  // the stream goes bad, as a failed write does
    }
  }

 private:
  static constexpr std::size_t kFlushBytes = 1 << 12;
  DWORD which_;
  std::string name_;
  std::string pending_;
};

// A console that types into standard input gives UTF-8 while the program runs.
class ConsoleInputInUtf8 {
 public:
  ConsoleInputInUtf8() {
    DWORD mode = 0;
    HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    if (input != nullptr && input != INVALID_HANDLE_VALUE && ::GetConsoleMode(input, &mode)) {
      code_page_ = ::GetConsoleCP();
      ::SetConsoleCP(CP_UTF8);
    }
  }
  ~ConsoleInputInUtf8() {
    if (code_page_ != 0) ::SetConsoleCP(code_page_);
  }

 private:
  UINT code_page_ = 0;
};

}  // namespace

bool InConsoleOfItsOwn() {
  HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  if (input == nullptr || input == INVALID_HANDLE_VALUE || !::GetConsoleMode(input, &mode)) return false;
  // A console that a command prompt (or any other program) shares lists it
  // too.
  DWORD processes[2] = {};
  return ::GetConsoleProcessList(processes, 2) == 1;
}

void WaitForKeyPress() {
  HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  ::FlushConsoleInputBuffer(input);
  INPUT_RECORD record{};
  DWORD got = 0;
  while (::ReadConsoleInputW(input, &record, 1, &got) && got == 1) {
    if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) return;
  }
}

int RunProgram(int argc, wchar_t** argv, Program program) {
  std::vector<std::string> arguments;
  arguments.reserve(static_cast<std::size_t>(argc));
  for (int i = 0; i < argc; ++i) arguments.push_back(Utf8FromWide(argv[i]));
  std::vector<char*> pointers;
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);

  ConsoleInputInUtf8 console_input;
  StandardBuffer out(STD_OUTPUT_HANDLE, "standard output");
  StandardBuffer error(STD_ERROR_HANDLE, "standard error");
  std::streambuf* const old_out = std::cout.rdbuf(&out);
  std::streambuf* const old_error = std::cerr.rdbuf(&error);
  const int status = program(argc, pointers.data());
  std::cout.flush();
  std::cerr.flush();
  std::cout.rdbuf(old_out);
  std::cerr.rdbuf(old_error);
  return status;
}

}  // namespace fanjian::platform
