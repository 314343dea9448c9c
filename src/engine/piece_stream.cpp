/*
 * Cuts one input into pieces on the calling thread, converts them on worker threads and writes
 * them from one writer thread. Run reads and cuts, Dispatch queues each piece both for the workers
 * and in input order, Work fills in the result, and WriteInOrder takes finished pieces from the
 * front only. The queues, the error and the failure state are shared under mutex_, while a job's
 * own fields belong to whichever thread holds it at that stage. Run must Drain before it uses the
 * sink itself, since until then the writer may be using it.
 */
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
    // The size is tested before anything is appended, so out_ never passes most_ and a refused
    // write leaves no part behind. A result of exactly most_ bytes still fits.
    if (out_.size() + bytes.size() > most_) throw PieceTooLong();
    out_ += bytes;
  }
  // Nothing leaves the process from here; the writing thread flushes the real sink when the job
  // has flush_after.
  void Flush() override {}

 private:
  std::string& out_;
  std::size_t most_;
};

// The bytes that were read and not converted, then the rest of the input.
class PieceConverter::ResumedSource : public ByteSource {
 public:
  ResumedSource(std::string bytes, ByteSource& source, bool ended)
      : bytes_(std::move(bytes)), source_(source), ended_(ended) {}
  std::size_t Read(std::span<char> buffer) override {
    if (given_ < bytes_.size()) {
      // A read stops at the end of the kept bytes even if the buffer has room, so bytes at hand
      // never wait for the source.
      const std::size_t count = std::min(buffer.size(), bytes_.size() - given_);
      std::copy_n(bytes_.data() + given_, count, buffer.data());
      given_ += count;
      return count;
    }
    // Once the source has reported its end it is not read again.
    return ended_ ? 0 : source_.Read(buffer);
  }
  bool Ready() override { return given_ < bytes_.size() || ended_ || source_.Ready(); }

 private:
  std::string bytes_;
  std::size_t given_ = 0;
  ByteSource& source_;
  bool ended_;
};

unsigned DefaultPieceThreads() {
  const unsigned cores = std::thread::hardware_concurrency();
  // hardware_concurrency may give 0 when the count is unknown, which becomes 1 here; 16 cores
  // become 8.
  return std::clamp(cores, 1u, kMostPieceThreads);
}

PieceConverter::PieceConverter(const THashedStringList& table, unsigned threads, std::size_t piece_bytes)
    : table_(table), threads_(std::max(threads, 1u)), piece_bytes_(std::max<std::size_t>(piece_bytes, 1)) {}

PieceConverter::~PieceConverter() {
  {
    // The flag changes under the mutex so that a thread which has just tested its wait condition
    // cannot go to sleep and miss the notification.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  work_ready_.notify_all();
  job_done_.notify_all();
  for (std::thread& worker : workers_) worker.join();
  if (writer_.joinable()) writer_.join();
}

void PieceConverter::Start() {
  // Dispatch calls this for every piece. A joinable writer_ marks the threads as started, which is
  // why it is created last.
  if (writer_.joinable()) return;
  worker_state_.reserve(threads_);
  for (unsigned i = 0; i < threads_; ++i) worker_state_.push_back(std::make_unique<Worker>(table_));
  for (unsigned i = 0; i < threads_; ++i) workers_.emplace_back([this, i] { Work(*worker_state_[i]); });
  writer_ = std::thread([this] { WriteInOrder(); });
}

void PieceConverter::Convert(ByteSource& source, ConversionCache& cache, ByteSink& sink) {
  if (threads_ <= 1) {
    ConvertStream(source, cache, sink);
    return;
  }
  {
    // An earlier input may have set these for its own encodings, so they are cleared for plain
    // UTF-8.
    std::lock_guard lock(mutex_);
    decode_ = nullptr;
    encode_ = nullptr;
  }
  Run(source, cache, sink, [&](std::string bytes, std::size_t, bool ended) {
    return std::make_unique<ResumedSource>(std::move(bytes), source, ended);
  });
}

void PieceConverter::Convert(DecodingSource& source, ConversionCache& cache, EncodingSink& sink) {
  if (threads_ <= 1) {
    ConvertStream(source, cache, sink);
    return;
  }
  // The input's bytes as they are, after its byte order mark.
  class Raw : public ByteSource {
   public:
    explicit Raw(DecodingSource& source) : source_(source) {}
    std::size_t Read(std::span<char> buffer) override { return source_.ReadRaw(buffer); }
    bool Ready() override { return source_.RawReady(); }

   private:
    DecodingSource& source_;
  } raw(source);
  // What a ByteSource whose Read gives what Resume gave it looks like from
  // here: the source itself.
  class Resumed : public ByteSource {
   public:
    explicit Resumed(DecodingSource& source) : source_(source) {}
    std::size_t Read(std::span<char> buffer) override { return source_.Read(buffer); }
    bool Ready() override { return source_.Ready(); }

   private:
    DecodingSource& source_;
  };
  const TextEncoding& input = source.Encoding();
  {
    std::lock_guard lock(mutex_);
    // These point into the caller's source and sink. That holds because Run leaves its reading
    // loop only through Drain, after which no thread has a piece that uses them.
    decode_ = input.kind == TextEncoding::Kind::kUtf8 ? nullptr : &input;
    encode_ = sink.Encoding().kind == TextEncoding::Kind::kUtf8 ? nullptr : &sink;
  }
  Run(raw, cache, sink, [&](std::string bytes, std::size_t offset, bool) {
    source.Resume(std::move(bytes), offset);
    return std::make_unique<Resumed>(source);
  });
}

template <class Rest>
void PieceConverter::Run(ByteSource& raw, ConversionCache& cache, ByteSink& sink, Rest rest) {
  {
    // A failure left over from the previous input would otherwise end the reading loop at once.
    std::lock_guard lock(mutex_);
    sink_ = &sink;
    error_ = nullptr;
    written_units_ = 0;
    failed_ = false;
    failed_bytes_.clear();
  }
  const TextEncoding utf8;
  const TextEncoding& encoding = decode_ ? *decode_ : utf8;
  // Read, not yet given to a thread; it serves every input.
  std::string& piece = piece_;
  piece.clear();
  std::size_t offset = 0;  // of `piece` in the input
  bool ended = false;
  try {
    for (;;) {
      {
        std::lock_guard lock(mutex_);
        if (error_ || failed_) break;
      }
      const std::size_t had = piece.size();
      // The buffer grows by a full read and is then cut back to what arrived, so the new bytes
      // land directly behind the kept ones.
      piece.resize(had + kReadBytes);
      const std::size_t got = raw.Read(std::span<char>(piece.data() + had, kReadBytes));
      piece.resize(had + got);
      if (got == 0) {
        ended = true;
        break;
      }
      // A source with nothing at hand forces an early cut. If "ab", a line feed and "cd" have
      // arrived, the first 3 bytes are dispatched with a flush and "cd" stays for the next read.
      const bool waiting = !raw.Ready();
      if (piece.size() < piece_bytes_ && !waiting) continue;
      const std::size_t cut = AfterLastLineFeed(piece, encoding);
      if (cut > 0) {
        Dispatch(piece, cut, offset, waiting);
        offset += cut;
      } else if (piece.size() >= kLinesPerPiece * piece_bytes_) {
        // With the default sizes this is reached at 4 * 256 KB = 1 MB without a line feed. ended
        // stays false, so the rest of the source is still read below.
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
  std::string left;
  {
    std::lock_guard lock(mutex_);
    // The writer's exception was only stored on its own thread; here it reaches the caller of
    // Convert.
    if (error_) std::rethrow_exception(error_);
    units = written_units_;
    if (failed_) {
      // From the piece that failed on, on this thread, to find its error.
      offset = failed_offset_;
      units = failed_units_;
      left = std::move(failed_bytes_);
      failed_bytes_ = std::string();
    }
  }
  // The bytes join without a gap. With pieces at 0, 100 and 180 and an undispatched tail at 230, a
  // failure of the second gives offset 100, and left holds bytes 100 to 229 followed by the tail.
  left += piece;
  piece.clear();
  // The text's end, all that follows a long line, or a piece that failed
  // and what follows it, on this thread.
  const auto source = rest(std::move(left), offset, ended);
  Utf8Converter converter(cache.learned(), table_, sink);
  // Offset and units go on from the pieces already written, so positions and the unit count match
  // those of one unbroken run.
  converter.StartAt(offset, units);
  StreamInto(*source, converter, sink);
}

void PieceConverter::Dispatch(std::string& piece, std::size_t cut, std::size_t offset, bool flush_after) {
  // Threads start at the first cut, so an input that is never cut creates none.
  Start();
  std::unique_ptr<Job> job;
  {
    std::lock_guard lock(mutex_);
    if (!spare_.empty()) {
      job = std::move(spare_.back());
      spare_.pop_back();
    }
  }
  if (!job) job = std::make_unique<Job>();
  // The piece's bytes go to the job, and the job's last buffer takes what
  // follows the cut: buffers are reused, not made again for each piece.
  job->in.swap(piece);
  // The tail must be copied out before the resize below drops it from job->in.
  piece.assign(job->in, cut);
  piece.reserve(piece_bytes_ + 2 * kReadBytes);
  job->in.resize(cut);
  job->offset = offset;
  job->out.clear();
  // A spare job still carries the values of its last piece, so each field is set anew.
  job->place = OutputPlace();
  job->units = 0;
  job->flush_after = flush_after;
  job->too_long = false;
  job->failed = false;
  job->done = false;
  {
    std::unique_lock lock(mutex_);
    // With 4 threads the reader stops here while 8 pieces are unwritten. An error or a failure
    // also ends the wait, since the piece will then not be queued.
    room_.wait(lock, [&] { return in_order_.size() < 2 * threads_ || error_ || failed_; });
    if (error_ || failed_) {
      // Not converted here: after a failed piece its bytes are converted
      // with the rest.
      if (failed_ && !error_) room_.wait(lock, [&] { return in_order_.empty(); });
      // The queue has emptied by now, so earlier pieces have already added their bytes and this
      // one lands in input order. Run still advances its offset by the cut, but later replaces it
      // with failed_offset_.
      if (failed_ && !error_) failed_bytes_ += job->in;
      spare_.push_back(std::move(job));
      return;
    }
    todo_.push_back(job.get());
    in_order_.push_back(std::move(job));
  }
  work_ready_.notify_one();
}

void PieceConverter::Drain() {
  std::unique_lock lock(mutex_);
  // The writer removes a job only after its write has returned, so an empty queue also means that
  // the sink is idle. With no threads started this returns at once.
  room_.wait(lock, [&] { return in_order_.empty(); });
}

void PieceConverter::Work(Worker& worker) {
  for (;;) {
    Job* job = nullptr;
    bool skip = false;
    const TextEncoding* decode = nullptr;
    EncodingSink* encode = nullptr;
    {
      std::unique_lock lock(mutex_);
      work_ready_.wait(lock, [&] { return stopping_ || !todo_.empty(); });
      if (todo_.empty()) return;
      job = todo_.front();
      todo_.pop_front();
      skip = error_ != nullptr || failed_;  // it would not be written
      decode = decode_;
      encode = encode_;
    }
    if (!skip) {
      std::string_view text = job->in;
      if (decode) {
        worker.decoded.clear();
        job->failed = !worker.decoder.Decode(*decode, job->in, worker.decoded);
        text = worker.decoded;
      }
      std::string& out = job->out;
      JobSink sink(out, kResultsPerPiece * piece_bytes_);
      try {
        if (!job->failed) {
          Utf8Converter converter(worker.cache.learned(), table_, sink);
          // Units count from 0 because those of earlier pieces may not be known yet; the writer
          // adds them up in order.
          converter.StartAt(job->offset, 0);
          converter.Feed(text);
          converter.Finish();
          job->units = converter.Units();
        }
      } catch (const PieceTooLong&) {
        out.clear();
        // This is not a failure: the writer converts the piece again when its turn comes, and
        // later pieces go on as usual.
        job->too_long = true;
      } catch (...) {
        // An exception that left the thread would end the program. It is dropped here, and the
        // piece goes back to the calling thread, which converts it again.
        job->failed = true;
      }
      if (!job->failed && !job->too_long && encode) {
        worker.encoded.clear();
        job->failed = !worker.encoder.Encode(*encode, out, worker.encoded, job->place);
        // The job takes the encoded bytes and the worker keeps the other buffer for its next
        // piece.
        out.swap(worker.encoded);
      }
    }
    {
      std::lock_guard lock(mutex_);
      job->done = true;
    }
    job_done_.notify_all();
  }
}

std::size_t PieceConverter::WriteAgain(const Job& job, ByteSink& sink) {
  // Only the writing thread comes here, so this state needs no lock and shares no cache with the
  // workers.
  if (!writer_state_) writer_state_ = std::make_unique<Worker>(table_);
  std::string decoded;
  std::string_view text = job.in;
  if (decode_) {
    writer_state_->decoder.Decode(*decode_, job.in, decoded);  // as it did before
    text = decoded;
  }
  Utf8Converter converter(writer_state_->cache.learned(), table_, sink);
  converter.StartAt(job.offset, 0);
  converter.Feed(text);
  converter.Finish();
  return converter.Units();
}

void PieceConverter::WriteInOrder() {
  for (;;) {
    Job* job = nullptr;
    ByteSink* sink = nullptr;
    EncodingSink* encode = nullptr;
    bool skip = false;
    {
      std::unique_lock lock(mutex_);
      // Pieces may finish in any order, but only the front one counts: a finished second piece
      // waits for the first.
      job_done_.wait(lock, [&] { return stopping_ || (!in_order_.empty() && in_order_.front()->done); });
      if (in_order_.empty() || !in_order_.front()->done) return;
      job = in_order_.front().get();
      sink = sink_;
      encode = encode_;
      if (!error_ && !failed_ && job->failed) {
        // It and every piece after it go to the calling thread.
        failed_ = true;
        failed_offset_ = job->offset;
        // Every earlier piece has been written and counted by now, so this is the exact number of
        // units before the failed one.
        failed_units_ = written_units_;
      }
      if (!error_ && failed_) failed_bytes_ += job->in;
      skip = error_ != nullptr || failed_;
    }
    std::exception_ptr error;
    if (!skip) {
      // A long result as on one thread: what it converted before an error
      // is written.
      try {
        if (job->too_long) {
          // The worker gave up before it could set units, so the count comes from this second
          // conversion.
          job->units = WriteAgain(*job, *sink);
        } else if (encode) {
          encode->WriteEncoded(job->out, job->place);
        } else if (!job->out.empty()) {
          sink->Write(job->out);
        }
        if (job->flush_after) sink->Flush();
      } catch (...) {
        // The thread must outlive a failing sink: the error is stored below, later pieces are
        // dropped unwritten, and Drain can still finish.
        error = std::current_exception();
      }
    }
    {
      std::lock_guard lock(mutex_);
      if (!skip) {
        written_units_ += job->units;
        if (error) error_ = error;
      }
      // The job goes back with its buffers, whose capacity Dispatch uses again.
      spare_.push_back(std::move(in_order_.front()));
      in_order_.pop_front();
    }
    room_.notify_all();
  }
}

}  // namespace fanjian
