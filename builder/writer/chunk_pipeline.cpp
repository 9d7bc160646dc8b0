/*
 * Cuts a byte stream into chunks of a fixed size, compresses and enciphers them on worker threads
 * as the options ask, and delivers the results in stream order. Append and Finish do the
 * delivering on their caller's thread; workers only move jobs from queue_ to ready_. One mutex
 * guards the queues, counters and error text, with work_ waking workers and done_ waking the
 * caller. Finish must follow the last Append, or the final partial chunk and any undelivered ones
 * are lost.
 */
#include "builder/writer/chunk_pipeline.h"

#include "builder/core/deflate.h"

#include <algorithm>
#include <stdexcept>

namespace {

// Each worker holds a chunk and its compressed form (about twice the chunk
// size); the window adds a few finished or queued chunks: a few tens of MB
// on any machine.
constexpr unsigned kMaxThreads = 16;
constexpr size_t kExtraChunksInFlight = 4;

const uint8_t* U8p(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

}  // namespace

std::string Encipher(const pkg::Blowfish& cipher, const std::string& plain) {
  std::string out(pkg::EncipheredSize(plain.size()), '\0');
  pkg::EncipherBuffer(cipher, U8p(plain), plain.size(), reinterpret_cast<uint8_t*>(&out[0]));
  return out;
}

ChunkPipeline::ChunkPipeline(const PackageOptions& o, const pkg::Blowfish* cipher, Deliver deliver)
    : options_(o), cipher_(cipher), deliver_(std::move(deliver)) {
  // hardware_concurrency may return 0 when the count is unknown, hence the lower bound of 1.
  threads_ = std::min(kMaxThreads, std::max(1u, std::thread::hardware_concurrency()));
  window_ = threads_ + kExtraChunksInFlight;
  for (unsigned i = 0; i < threads_; ++i) workers_.emplace_back([this] { Work(); });
}

ChunkPipeline::~ChunkPipeline() { Stop(); }

void ChunkPipeline::Append(const char* data, size_t n) {
  while (n > 0) {
    // With a chunk size of 100, 70 bytes pending and 50 arriving, 30 complete a chunk and 20 start
    // the next.
    size_t take = std::min(n, options_.chunkSize - pending_.size());
    pending_.append(data, take);
    data += take;
    n -= take;
    if (pending_.size() == options_.chunkSize) Submit();
  }
}

void ChunkPipeline::Finish() {
  if (!pending_.empty()) Submit();
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    DeliverReady(lock);
    if (delivered_ == submitted_ || !error_.empty()) break;
    done_.wait(lock);
  }
  lock.unlock();
  Stop();
  // Read without the mutex, since Stop has joined the workers that write it.
  if (!error_.empty()) throw std::runtime_error(error_);
}

void ChunkPipeline::Submit() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    DeliverReady(lock);
    if (!error_.empty()) throw std::runtime_error(error_);
    // Bounds memory: with 4 threads the window is 8, so a ninth chunk waits until the oldest is
    // delivered.
    if (submitted_ - delivered_ < window_) break;
    done_.wait(lock);
  }
  queue_.emplace_back(submitted_++, std::move(pending_));
  // A moved-from string has unspecified content, so it is emptied explicitly.
  pending_.clear();
  pending_.reserve(options_.chunkSize);
  work_.notify_one();
}

// Hands over the finished chunks that are next in stream order; the lock is
// released while the caller writes them.
void ChunkPipeline::DeliverReady(std::unique_lock<std::mutex>& lock) {
  // Looked up afresh each round, because workers may add to ready_ while the lock is released.
  for (auto it = ready_.find(delivered_); it != ready_.end(); it = ready_.find(delivered_)) {
    std::string stored = std::move(it->second);
    ready_.erase(it);
    lock.unlock();
    deliver_(stored);
    lock.lock();
    ++delivered_;
  }
}

void ChunkPipeline::Work() {
  for (;;) {
    std::pair<size_t, std::string> job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      work_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      // Stopping alone doesn't end a worker; it leaves once the queue is empty too.
      if (queue_.empty()) return;
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    std::string stored;
    std::string error;
    try {
      stored = options_.compress ? Deflate(job.second, options_.compressionLevel) : std::move(job.second);
      if (cipher_) stored = Encipher(*cipher_, stored);
    } catch (const std::exception& e) {
      // An exception leaving a thread would terminate the program, so its text is kept for Submit
      // or Finish to throw.
      error = e.what();
    }
    // Frees the chunk's input before waiting for the lock.
    job.second = std::string();
    std::lock_guard<std::mutex> lock(mutex_);
    if (!error.empty()) error_ = error;
    ready_.emplace(job.first, std::move(stored));
    done_.notify_all();
  }
}

// Clearing workers_ lets the destructor call this again after Finish.
void ChunkPipeline::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  work_.notify_all();
  for (std::thread& t : workers_) t.join();
  workers_.clear();
}
