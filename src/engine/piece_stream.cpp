#include "engine/piece_stream.h"

#include "engine/utf8_converter.h"

#include <algorithm>
#include <span>
#include <utility>

namespace fanjian {

namespace {

// A piece's result has grown past what is kept.
struct PieceTooLong {};

}  // namespace

// Keeps what a piece's converter writes, up to `most` bytes.
class PieceConverter::JobSink : public ByteSink {
 public:
  JobSink(std::string& out, std::size_t most) : out_(out), most_(most) {}
  void Write(std::string_view bytes) override {
    if (out_.size() + bytes.size() > most_) throw PieceTooLong();
    out_ += bytes;
  }
  void Flush() override {}

 private:
  std::string& out_;
  std::size_t most_;
};

unsigned DefaultPieceThreads() {
  const unsigned cores = std::thread::hardware_concurrency();
  return std::clamp(cores, 1u, kMostPieceThreads);
}

PieceConverter::PieceConverter(const THashedStringList& table, unsigned threads, std::size_t piece_bytes)
    : table_(table), threads_(std::max(threads, 1u)), piece_bytes_(std::max<std::size_t>(piece_bytes, 1)) {}

PieceConverter::~PieceConverter() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  work_ready_.notify_all();
  job_done_.notify_all();
  for (std::thread& worker : workers_) worker.join();
  if (writer_.joinable()) writer_.join();
}

void PieceConverter::Start() {
  if (writer_.joinable()) return;
  caches_.reserve(threads_);
  for (unsigned i = 0; i < threads_; ++i) caches_.push_back(std::make_unique<ConversionCache>(table_));
  for (unsigned i = 0; i < threads_; ++i) workers_.emplace_back([this, i] { Work(*caches_[i]); });
  writer_ = std::thread([this] { WriteInOrder(); });
}

void PieceConverter::Convert(ByteSource& source, ConversionCache& cache, ByteSink& sink) {
  if (threads_ <= 1) {
    ConvertStream(source, cache, sink);
    return;
  }
  {
    std::lock_guard lock(mutex_);
    sink_ = &sink;
    error_ = nullptr;
    written_units_ = 0;
  }
  // Read, not yet given to a thread; it and the buffer serve every input.
  std::string& piece = piece_;
  piece.clear();
  if (!buffer_) buffer_ = std::make_unique_for_overwrite<char[]>(kReadBytes);
  const std::span<char> buffer(buffer_.get(), kReadBytes);
  std::size_t offset = 0;  // of `piece` in the input
  bool ended = false;
  try {
    for (;;) {
      {
        std::lock_guard lock(mutex_);
        if (error_) break;
      }
      const std::size_t got = source.Read(buffer);
      if (got == 0) {
        ended = true;
        break;
      }
      piece.append(buffer_.get(), got);
      const bool waiting = !source.Ready();
      if (piece.size() < piece_bytes_ && !waiting) continue;
      // Up to the last line feed (a byte that no longer UTF-8 sequence holds).
      const std::size_t cut = piece.rfind('\n') + 1;
      if (cut > 0) {
        std::string rest = piece.substr(cut);
        piece.resize(cut);
        Dispatch(std::move(piece), offset, waiting);
        offset += cut;
        piece = std::move(rest);
      } else if (piece.size() >= kLinesPerPiece * piece_bytes_) {
        break;
      }
    }
    Drain();
  } catch (...) {
    // What was given before the error comes first, with its own errors.
    Drain();
    std::lock_guard lock(mutex_);
    if (error_) std::rethrow_exception(error_);
    throw;
  }
  std::size_t units = 0;
  {
    std::lock_guard lock(mutex_);
    if (error_) std::rethrow_exception(error_);
    units = written_units_;
  }
  // The text's end, or all that follows a long line, on this thread.
  Utf8Converter converter(cache.learned(), table_, sink);
  converter.StartAt(offset, units);
  converter.Feed(piece);
  if (ended) {
    converter.Finish();
    sink.Flush();
  } else {
    StreamInto(source, converter, sink);
  }
}

void PieceConverter::Dispatch(std::string in, std::size_t offset, bool flush_after) {
  Start();
  auto job = std::make_unique<Job>();
  job->in = std::move(in);
  job->offset = offset;
  job->flush_after = flush_after;
  {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [&] { return in_order_.size() < 2 * threads_ || error_; });
    if (error_) return;
    todo_.push_back(job.get());
    in_order_.push_back(std::move(job));
  }
  work_ready_.notify_one();
}

void PieceConverter::Drain() {
  std::unique_lock lock(mutex_);
  room_.wait(lock, [&] { return in_order_.empty(); });
}

void PieceConverter::Work(ConversionCache& cache) {
  for (;;) {
    Job* job = nullptr;
    bool skip = false;
    {
      std::unique_lock lock(mutex_);
      work_ready_.wait(lock, [&] { return stopping_ || !todo_.empty(); });
      if (todo_.empty()) return;
      job = todo_.front();
      todo_.pop_front();
      skip = error_ != nullptr;  // it would not be written
    }
    if (!skip) {
      JobSink sink(job->out, kResultsPerPiece * piece_bytes_);
      try {
        Utf8Converter converter(cache.learned(), table_, sink);
        converter.StartAt(job->offset, 0);
        converter.Feed(job->in);
        converter.Finish();
        job->units = converter.Units();
      } catch (const PieceTooLong&) {
        job->out = std::string();
        job->too_long = true;
      } catch (...) {
        job->error = std::current_exception();
      }
    }
    {
      std::lock_guard lock(mutex_);
      job->done = true;
    }
    job_done_.notify_all();
  }
}

void PieceConverter::WriteInOrder() {
  for (;;) {
    Job* job = nullptr;
    ByteSink* sink = nullptr;
    bool skip = false;
    {
      std::unique_lock lock(mutex_);
      job_done_.wait(lock, [&] { return stopping_ || (!in_order_.empty() && in_order_.front()->done); });
      if (in_order_.empty() || !in_order_.front()->done) return;
      job = in_order_.front().get();
      sink = sink_;
      skip = error_ != nullptr;
    }
    std::exception_ptr error = job->error;
    if (!skip) {
      // What the piece converted before its error is written, as the
      // converter on one thread writes what it has before one.
      try {
        if (job->too_long) {
          // Long values: the piece is converted again, straight to the sink.
          if (!writer_cache_) writer_cache_ = std::make_unique<ConversionCache>(table_);
          Utf8Converter converter(writer_cache_->learned(), table_, *sink);
          converter.StartAt(job->offset, 0);
          converter.Feed(job->in);
          converter.Finish();
          job->units = converter.Units();
        }
        if (!job->out.empty()) sink->Write(job->out);
        if (!error && job->flush_after) sink->Flush();
      } catch (...) {
        if (!error) error = std::current_exception();
      }
    }
    {
      std::lock_guard lock(mutex_);
      if (!skip) {
        written_units_ += job->units;
        if (error) error_ = error;
      }
      in_order_.pop_front();
    }
    room_.notify_all();
  }
}

}  // namespace fanjian
