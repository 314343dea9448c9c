// The stream converter on several threads: a large input is cut into pieces
// that end after a line break, the pieces are converted side by side, and
// their results are written in the input's order.
//
// No name of the table holds a line break (lines end at CR and LF, and no
// other character takes a line feed's form), so no span that reaches past a
// line feed can match, and the '@' fillers, which follow only the end of the
// whole text, are never reached from a piece that ends in one: each piece
// converts to the bytes that the whole text gives there. The last piece,
// which holds the text's end, is converted after all the others, counted
// from where they ended.
//
// The output, the errors and what is written before an error are those of
// ConvertStream: a piece's result is written only once every piece before
// it has been, and after an error nothing more is. An input smaller than a
// piece, and the text after a line longer than kLinesPerPiece pieces, are
// converted on the calling thread alone. A source that has nothing more at
// once has everything up to its last line break converted and written, and
// the sink flushed, as ConvertStream does.
//
// Memory: at most two pieces a thread are read ahead, each about
// kPieceBytes, with their results of at most kResultsPerPiece times that; a
// piece whose result is longer (a table of long values) is converted again
// by the writing thread, straight to the sink, as on one thread.
#pragma once

#include "engine/convert_stream.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fanjian {

// A piece is cut at the last line feed once this much has been read.
inline constexpr std::size_t kPieceBytes = 256 << 10;
// A piece's result is kept to wait for its turn up to this many times the
// piece's size.
inline constexpr std::size_t kResultsPerPiece = 4;
// A line longer than this many pieces ends the cutting into pieces for the
// rest of its input.
inline constexpr std::size_t kLinesPerPiece = 4;

// The most threads that the default takes: more stop helping, since one
// thread reads the input and another writes the results.
inline constexpr unsigned kMostPieceThreads = 8;
// The machine's cores, up to kMostPieceThreads.
unsigned DefaultPieceThreads();

// The threads that convert a run's inputs; they start with the first input
// that needs them and end with this.
class PieceConverter {
 public:
  // `threads` converting threads (1 or more: 1 converts as ConvertStream
  // does), pieces of about `piece_bytes`; the table must outlive this.
  PieceConverter(const THashedStringList& table, unsigned threads, std::size_t piece_bytes = kPieceBytes);
  PieceConverter(const PieceConverter&) = delete;
  PieceConverter& operator=(const PieceConverter&) = delete;
  ~PieceConverter();

  // As ConvertStream(source, cache, sink); `cache` serves what the calling
  // thread converts itself.
  void Convert(ByteSource& source, ConversionCache& cache, ByteSink& sink);

 private:
  struct Job {
    std::string in;
    std::size_t offset = 0;  // of `in` in the input
    std::string out;
    std::size_t units = 0;  // code units converted
    std::exception_ptr error;
    bool flush_after = false;
    bool too_long = false;  // its result was longer than is kept
    bool done = false;
  };
  class JobSink;

  void Start();
  void Dispatch(std::string in, std::size_t offset, bool flush_after);
  // Waits until every piece given has been written (or dropped after an
  // error).
  void Drain();
  void Work(ConversionCache& cache);
  void WriteInOrder();

  const THashedStringList& table_;
  const unsigned threads_;
  const std::size_t piece_bytes_;
  std::vector<std::unique_ptr<ConversionCache>> caches_;  // one for each worker
  std::vector<std::thread> workers_;
  std::thread writer_;
  std::unique_ptr<ConversionCache> writer_cache_;  // for the pieces of long results
  std::unique_ptr<char[]> buffer_;  // the reader's
  std::string piece_;

  std::mutex mutex_;
  std::condition_variable work_ready_;  // a piece to convert, or the end
  std::condition_variable job_done_;    // a piece converted, or the end
  std::condition_variable room_;        // a piece written
  std::deque<Job*> todo_;
  std::deque<std::unique_ptr<Job>> in_order_;  // given, not yet written
  ByteSink* sink_ = nullptr;
  std::exception_ptr error_;  // the first error of the current input
  std::size_t written_units_ = 0;
  bool stopping_ = false;
};

}  // namespace fanjian
