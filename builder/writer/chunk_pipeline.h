#pragma once
// Turns the item stream into stored chunks: the caller appends stream bytes,
// every full chunk is compressed (and enciphered) by a pool of worker
// threads, and each stored chunk is handed to `deliver` in stream order on the
// caller's thread. At most a fixed window of chunks is in flight, so memory
// stays bounded whatever the payload.
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "builder/core/settings.h"
#include "package/blowfish.h"

class ChunkPipeline {
 public:
  using Deliver = std::function<void(std::string& stored)>;
  ChunkPipeline(const PackageOptions& o, const pkg::Blowfish* cipher, Deliver deliver);
  ~ChunkPipeline();

  void Append(const char* data, size_t n);
  // Submits the last, shorter chunk and waits until every chunk is delivered.
  // Throws std::runtime_error when compressing failed.
  void Finish();
  unsigned threads() const { return threads_; }
  size_t chunks() const { return submitted_; }

 private:
  void Submit();
  void DeliverReady(std::unique_lock<std::mutex>& lock);
  void Work();
  void Stop();

  const PackageOptions& options_;
  const pkg::Blowfish* cipher_;
  Deliver deliver_;
  unsigned threads_ = 1;
  size_t window_ = 1;
  std::string pending_;
  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable work_, done_;
  std::deque<std::pair<size_t, std::string>> queue_;
  std::map<size_t, std::string> ready_;  // stored chunks waiting for their turn
  size_t submitted_ = 0, delivered_ = 0;
  bool stopping_ = false;
  std::string error_;
};

std::string Encipher(const pkg::Blowfish& cipher, const std::string& plain);
