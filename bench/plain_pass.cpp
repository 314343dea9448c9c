// plain_pass: what fanjian-convert would cost if converting were free. Reads
// a UTF-8 file in the pieces fanjian-convert reads, decodes and encodes each
// with the engine's UTF-8 decoder and encoder, and writes the result as
// fanjian-convert -o writes it: into a new file beside OUT, synced to disk,
// then renamed over OUT. With OUT "-", writes to standard output and syncs
// nothing. compare-opencc.sh times fanjian-convert against it.
//
// Usage: plain_pass IN OUT

#include "conversion/utf8.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kPieceBytes = 1 << 16;  // as fanjian-convert reads

std::runtime_error SystemError(const std::string& what) {
  return std::runtime_error(what + ": " + std::strerror(errno));
}

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      throw SystemError("write");
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void Run(const std::string& in_path, const std::string& out_path) {
  const int in = ::open(in_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) throw SystemError(in_path);
  const bool to_stdout = out_path == "-";
  std::string temporary = out_path + ".XXXXXX";
  const int out = to_stdout ? STDOUT_FILENO : ::mkostemp(temporary.data(), O_CLOEXEC);
  if (out < 0) throw SystemError(out_path);

  fanjian::Utf8Decoder decoder;
  fanjian::Utf8Encoder encoder;
  std::vector<char> piece(kPieceBytes);
  std::u16string wide;
  std::string bytes;
  for (;;) {
    const ssize_t got = ::read(in, piece.data(), piece.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      throw SystemError(in_path);
    }
    wide.clear();
    bytes.clear();
    if (got == 0) break;
    if (!decoder.Feed(std::string_view(piece.data(), static_cast<std::size_t>(got)), wide)) {
      throw std::runtime_error(in_path + ": invalid UTF-8 at byte " + std::to_string(decoder.ErrorOffset()));
    }
    encoder.Feed(wide, bytes);
    WriteAll(out, bytes);
  }
  if (!decoder.Finish()) throw std::runtime_error(in_path + ": the text ends inside a sequence");
  encoder.Finish(bytes);
  WriteAll(out, bytes);
  ::close(in);
  if (to_stdout) return;
  if (::fsync(out) != 0 || ::close(out) != 0) throw SystemError(out_path);
  if (::rename(temporary.c_str(), out_path.c_str()) != 0) throw SystemError(out_path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("Usage: plain_pass IN OUT\n", stderr);
    return 2;
  }
  try {
    Run(argv[1], argv[2]);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "plain_pass: %s\n", error.what());
    return 1;
  }
  return 0;
}
