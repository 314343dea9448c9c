// Speed of the conversion engine on generated tables and texts.
//
// The tables hold 5,000 and 200,000 entries of one to four traditional
// characters with simplified values, GBK encoded, CR LF line breaks; the
// smaller one is the first 5,000 entries of the larger. The text is 4 MB of
// UTF-8, about half of its characters Chinese (mostly names from the smaller
// table, some other characters) and the rest ASCII words, punctuation and
// line breaks. Throughput is given in bytes of UTF-8 input per second.
//
// The *Prose benchmarks take real prose where most lines change (the
// Traditional-Chinese Debian Reference, debian-reference-zh-tw, repeated to
// 8 MB) with real tables next to this program: Big5_GB.txt, a starter table
// (fanjian-make-table), and Big5_GB-large.txt, the same with 100,000 more
// names that the prose never meets (bench/make-large-table); `make bench`
// makes both. Their argument is 0 for the starter table, 1 for the large one.

#include "text/code_page.h"
#include "app/conversion_command.h"
#include "engine/convert_stream.h"
#include "engine/convert_text.h"
#include "engine/hashed_string_list.h"
#include "engine/unicode_converter.h"
#include "text/utf8.h"
#include "platform/file_system.h"

#include "bench_texts.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fanjian {
namespace {

constexpr std::size_t kSmallTable = 5'000;
constexpr std::size_t kLargeTable = 200'000;
constexpr std::size_t kTextBytes = 4 << 20;

// A small fixed-seed generator, so that every run measures the same data.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    state_ += 0x9E3779B97F4A7C15ULL;
    std::uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  std::size_t Below(std::size_t n) { return static_cast<std::size_t>(Next() % n); }

 private:
  std::uint64_t state_;
};

// The CJK characters of U+4E00..U+9FA5 that GBK holds exactly.
std::u16string GbkHanCharacters() {
  const AnsiCodePage& code_page = AnsiCodePage::Gbk();
  std::u16string candidates;
  for (char16_t unit = 0x4E00; unit <= 0x9FA5; ++unit) {
    if (code_page.Form(unit) >= 0x100) candidates.push_back(unit);
  }
  const WideString decoded = code_page.Decode(code_page.Encode(candidates));
  std::u16string exact;
  for (std::size_t i = 0; i < candidates.size() && i < decoded.size(); ++i) {
    if (decoded[i] == candidates[i]) exact.push_back(candidates[i]);
  }
  return exact;
}

struct Data {
  std::filesystem::path folder;
  std::filesystem::path small_table;
  std::filesystem::path large_table;
  std::string text_utf8;
  std::u16string text;
  THashedStringList small;
  THashedStringList large;

  Data() {
    const AnsiCodePage& code_page = AnsiCodePage::Gbk();
    const std::u16string han = GbkHanCharacters();
    Random random(20240601);
    auto random_han = [&] { return han[random.Below(han.size())]; };

    // Names of one to four characters: 10% one, 45% two, 25% three, 20% four.
    std::vector<std::u16string> names;
    std::string table;
    for (std::size_t i = 0; i < kLargeTable; ++i) {
      const std::size_t roll = random.Below(100);
      const std::size_t length = roll < 10 ? 1 : roll < 55 ? 2 : roll < 80 ? 3 : 4;
      std::u16string name, value;
      for (std::size_t n = 0; n < length; ++n) {
        name.push_back(random_han());
        value.push_back(random_han());
      }
      table += code_page.Encode(name) + "=" + code_page.Encode(value) + "\r\n";
      names.push_back(std::move(name));
      if (i + 1 == kSmallTable) small_text_ = table;
    }
    large_text_ = std::move(table);

    // Half the characters Chinese: names of the smaller table (three in four
    // runs) or loose characters, between ASCII words, punctuation and breaks.
    static const char* const kWords[] = {"the", "fanjian", "table", "2024", "x", "converts", "OK", "Ctrl+T"};
    static const char16_t kPunctuation[] = u"，。、：！？「」";
    std::u16string text;
    std::size_t han_count = 0;
    std::size_t other_count = 0;
    std::size_t utf8_bytes = 0;  // every character here is BMP, no surrogates
    while (utf8_bytes < kTextBytes) {
      if (han_count <= other_count) {
        if (random.Below(4) != 0) {
          const std::u16string& name = names[random.Below(kSmallTable)];
          text += name;
          han_count += name.size();
          utf8_bytes += 3 * name.size();
        } else {
          text.push_back(random_han());
          ++han_count;
          utf8_bytes += 3;
        }
      } else {
        const std::size_t roll = random.Below(20);
        if (roll == 0) {
          text.push_back(u'\n');
          utf8_bytes += 1;
        } else if (roll < 4) {
          text.push_back(kPunctuation[random.Below(std::size(kPunctuation) - 1)]);
          utf8_bytes += 3;
        } else {
          const std::string word = kWords[random.Below(std::size(kWords))];
          text.append(word.begin(), word.end());
          text.push_back(u' ');
          other_count += word.size();
          utf8_bytes += word.size() + 1;
        }
        other_count += 1;
      }
    }
    AppendUtf8(text, text_utf8);
    this->text = std::move(text);

    char pattern[] = "/tmp/fanjian-bench-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("cannot make a temporary folder");
    folder = pattern;
    small_table = folder / "small" / "Big5_GB.txt";
    large_table = folder / "large" / "Big5_GB.txt";
    Write(small_table, small_text_);
    Write(large_table, large_text_);
    small.LoadFromFile(small_table);
    large.LoadFromFile(large_table);
  }
  ~Data() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

 private:
  static void Write(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }

  std::string small_text_;
  std::string large_text_;
};

Data& TheData() {
  static Data data;
  return data;
}

const THashedStringList& Table(const benchmark::State& state) {
  return state.range(0) == static_cast<std::int64_t>(kSmallTable) ? TheData().small : TheData().large;
}

void BM_ConvertText(benchmark::State& state) {
  const Data& data = TheData();
  const THashedStringList& table = Table(state);
  for (auto _ : state) {
    AnsiString result = ConvertText(data.text, table);
    benchmark::DoNotOptimize(result.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.text_utf8.size()));
}

// The command's pass, as the window's Ctrl+T runs it.
void BM_ConvertAll(benchmark::State& state) {
  const Data& data = TheData();
  const THashedStringList& table = Table(state);
  for (auto _ : state) {
    WideString result = UnicodeConverter::ConvertAll(data.text, table);
    benchmark::DoNotOptimize(result.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.text_utf8.size()));
}

// A text in memory, read in the pieces the reader asks for.
class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::string_view text) : text_(text) {}
  std::size_t Read(std::span<char> buffer) override {
    const std::size_t got = std::min(buffer.size(), text_.size());
    std::copy_n(text_.data(), got, buffer.data());
    text_.remove_prefix(got);
    return got;
  }
  bool Ready() override { return true; }

 private:
  std::string_view text_;
};

class CountingSink : public ByteSink {
 public:
  void Write(std::string_view bytes) override { written += bytes.size(); }
  void Flush() override {}
  std::size_t written = 0;
};

void StreamText(benchmark::State& state, std::string_view text, const THashedStringList& table) {
  for (auto _ : state) {
    MemorySource source(text);
    CountingSink sink;
    ConvertStream(source, table, sink);
    benchmark::DoNotOptimize(sink.written);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// What fanjian-convert does with a file: UTF-8 in, read in 64 KiB pieces,
// and UTF-8 out, through the stream converter.
void BM_ConvertUtf8Stream(benchmark::State& state) { StreamText(state, TheData().text_utf8, Table(state)); }

// The prose and the real tables; empty where they are missing.
struct Prose {
  std::string utf8;
  std::u16string text;
  std::string table_paths[2];
  THashedStringList tables[2];
  std::string missing;

  Prose() {
    utf8 = bench::Repeated(bench::ProseText(), 8'000'000);
    if (utf8.empty()) missing = std::string("no prose at ") + bench::kProsePath;
    Utf8Decoder decoder;
    if (!decoder.Feed(utf8, text) || !decoder.Finish()) throw std::runtime_error("the prose is not UTF-8");
    const std::string folder = platform::PathText(platform::ExecutableDirectory());
    table_paths[0] = folder + "Big5_GB.txt";
    table_paths[1] = folder + "Big5_GB-large.txt";
    for (int i = 0; i < 2; ++i) {
      if (!std::filesystem::exists(table_paths[i])) {
        missing = "no table at " + table_paths[i] + " (make bench makes it)";
      } else {
        tables[i].LoadFromFile(table_paths[i]);
      }
    }
  }
};

const Prose& TheProse() {
  static const Prose prose;
  return prose;
}

void BM_ConvertUtf8StreamProse(benchmark::State& state) {
  const Prose& prose = TheProse();
  if (!prose.missing.empty()) return state.SkipWithError(prose.missing.c_str());
  StreamText(state, prose.utf8, prose.tables[state.range(0)]);
}

// The window's pass on the prose.
void BM_ConvertAllProse(benchmark::State& state) {
  const Prose& prose = TheProse();
  if (!prose.missing.empty()) return state.SkipWithError(prose.missing.c_str());
  for (auto _ : state) {
    WideString result = UnicodeConverter::ConvertAll(prose.text, prose.tables[state.range(0)]);
    benchmark::DoNotOptimize(result.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * prose.utf8.size()));
}

// Loading the real tables, as every Ctrl+T does.
void BM_LoadAndIndexRealTable(benchmark::State& state) {
  const Prose& prose = TheProse();
  if (!prose.missing.empty()) return state.SkipWithError(prose.missing.c_str());
  for (auto _ : state) {
    THashedStringList table;
    table.LoadFromFile(prose.table_paths[state.range(0)]);
    benchmark::DoNotOptimize(&table.Index());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * prose.tables[state.range(0)].Count());
}

void BM_LoadAndIndex(benchmark::State& state) {
  const Data& data = TheData();
  const std::filesystem::path& path =
      state.range(0) == static_cast<std::int64_t>(kSmallTable) ? data.small_table : data.large_table;
  for (auto _ : state) {
    THashedStringList table;
    table.LoadFromFile(path);
    benchmark::DoNotOptimize(&table.Index());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * state.range(0)));
}

BENCHMARK(BM_ConvertText)->Arg(kSmallTable)->Arg(kLargeTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertAll)->Arg(kSmallTable)->Arg(kLargeTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertUtf8Stream)->Arg(kSmallTable)->Arg(kLargeTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAndIndex)->Arg(kSmallTable)->Arg(kLargeTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertUtf8StreamProse)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertAllProse)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAndIndexRealTable)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace fanjian

BENCHMARK_MAIN();
