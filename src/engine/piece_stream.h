// The stream converter on several threads: a large input is cut into pieces
// that end after a line feed, the pieces are converted side by side, and
// their results are written in the input's order. An input in another
// encoding than UTF-8 is cut in its own encoding (piece_codec.h), and each
// thread decodes its piece, converts it and encodes the result; the writing
// thread only writes.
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
// it has been. A piece that fails (an invalid byte, a character that the
// output's encoding cannot hold) is not written: it and everything after
// it are converted again on the calling thread, as on one thread, which
// finds the error, writes what comes before it and says where. An input smaller than a
// piece, and the text after a line longer than kLinesPerPiece pieces, are
// converted on the calling thread alone. A source that has nothing more at
// once has everything up to its last line break converted and written, and
// the sink flushed, as ConvertStream does.
//
// Memory: at most two pieces a thread are read ahead, each about
// kPieceBytes, with their results of at most kResultsPerPiece times that; a
// piece whose result is longer (a table of long values) is converted again
// by the writing thread, straight to the sink, as on one thread. Each
// converting thread keeps a piece's text decoded (at most three bytes for
// each byte) and its result encoded (at most twice the result), and the
// buffers of pieces written serve the pieces after them.
#pragma once

#include "engine/convert_stream.h"
#include "text/encoded_stream.h"
#include "text/piece_codec.h"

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
  // The same for an input in any encoding, written in any: `source` has
  // started and `sink` begun the input.
  void Convert(DecodingSource& source, ConversionCache& cache, EncodingSink& sink);

 private:
  struct Job {
    std::string in;          // the input's bytes, as they are
    std::size_t offset = 0;  // of `in` in the input
    std::string out;         // its result, encoded
    OutputPlace place;       // counted over the result
    std::size_t units = 0;   // code units converted
    bool flush_after = false;
    bool too_long = false;  // its result was longer than is kept
    bool failed = false;    // to be converted again, on one thread
    bool done = false;
  };
  // A converting thread's own.
  struct Worker {
    explicit Worker(const THashedStringList& table) : cache(table) {}
    ConversionCache cache;
    PieceDecoder decoder;
    PieceEncoder encoder;
    std::string decoded;  // a piece's text
    std::string encoded;  // its result
  };
  class JobSink;
  class ResumedSource;

  void Start();
  // Reads `raw` (the input's bytes, decoded by `decode` unless it is null)
  // and gives its pieces to the threads; then converts on this thread what
  // is left, which `rest` gives from the bytes not given and where they
  // begin.
  template <class Rest>
  void Run(ByteSource& raw, ConversionCache& cache, ByteSink& sink, Rest rest);
  // Gives `piece` up to `cut` to a thread, and keeps the rest in it.
  void Dispatch(std::string& piece, std::size_t cut, std::size_t offset, bool flush_after);
  // Waits until every piece given has been written (or dropped after an
  // error).
  void Drain();
  void Work(Worker& worker);
  // Converts `job` straight to `sink`, its result having been too long;
  // gives the code units converted.
  std::size_t WriteAgain(const Job& job, ByteSink& sink);
  void WriteInOrder();

  const THashedStringList& table_;
  const unsigned threads_;
  const std::size_t piece_bytes_;
  std::vector<std::unique_ptr<Worker>> worker_state_;  // one for each worker
  std::vector<std::thread> workers_;
  std::thread writer_;
  std::unique_ptr<Worker> writer_state_;  // for the pieces of long results
  std::string piece_;

  // The current input's: its encoding where its pieces are decoded, and
  // the sink that has them encoded (each null for UTF-8 as it is).
  const TextEncoding* decode_ = nullptr;
  EncodingSink* encode_ = nullptr;

  std::mutex mutex_;
  std::condition_variable work_ready_;  // a piece to convert, or the end
  std::condition_variable job_done_;    // a piece converted, or the end
  std::condition_variable room_;        // a piece written
  std::deque<Job*> todo_;
  std::deque<std::unique_ptr<Job>> in_order_;  // given, not yet written
  std::vector<std::unique_ptr<Job>> spare_;     // written, to be given again
  ByteSink* sink_ = nullptr;
  std::exception_ptr error_;  // the first error of the current input
  std::size_t written_units_ = 0;
  // A piece failed: its bytes and those of the pieces after it, where they
  // begin, and the units written before them.
  bool failed_ = false;
  std::string failed_bytes_;
  std::size_t failed_offset_ = 0;
  std::size_t failed_units_ = 0;
  bool stopping_ = false;
};

}  // namespace fanjian
