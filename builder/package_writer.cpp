/*
 * Builds the installer package in memory from a build plan. File records are streamed one after
 * another into a chunk pipeline, whose worker threads compress and, if asked, encipher chunks
 * while the caller keeps reading. BuildPackage then puts sizes and checksums before the stored
 * chunks, encodes the settings, and fills in the header, which comes first in the package but
 * depends on everything after it. PatchImageChecksum changes one header field afterwards. Failures
 * are reported as exceptions, including those raised in a worker.
 */
#include "builder/package_writer.h"

#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "builder/byte_writer.h"
#include "builder/settings_values.h"
#include "builder/settings_writer.h"
#include "package/blowfish.h"
#include "package/checksum.h"
#include "package/format.h"
#include "package/mask.h"

namespace fs = std::filesystem;

namespace {

const uint8_t* U8p(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

std::string Deflate(const std::string& in, int level) {
  z_stream z{};
  // zlib's defaults except the level: a zlib header, 32 KiB window.
  if (deflateInit2(&z, level, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("zlib: deflateInit failed");
  // deflateBound gives room for the worst case, so a single deflate call with Z_FINISH can
  // complete the stream; anything but Z_STREAM_END counts as failure.
  std::string out(deflateBound(&z, static_cast<uLong>(in.size())), '\0');
  z.next_in = const_cast<Bytef*>(U8p(in));
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = reinterpret_cast<Bytef*>(&out[0]);
  z.avail_out = static_cast<uInt>(out.size());
  int rc = deflate(&z, Z_FINISH);
  size_t produced = z.total_out;
  deflateEnd(&z);
  if (rc != Z_STREAM_END) throw std::runtime_error("zlib: deflate failed");
  out.resize(produced);
  return out;
}

// The output may be longer than the input, since EncipheredSize decides its length; it must be
// allocated before the cipher writes into it.
std::string Encipher(const pkg::Blowfish& cipher, const std::string& plain) {
  std::string out(pkg::EncipheredSize(plain.size()), '\0');
  pkg::EncipherBuffer(cipher, U8p(plain), plain.size(), reinterpret_cast<uint8_t*>(&out[0]));
  return out;
}

// The part of a record before its content.
std::string RecordHead(const FileEntry& e) {
  // The order of these fields is the record format. The icon and the user-interface level are
  // written just for entries whose flag or kind calls for them, so a reader must look at flags and
  // kind first.
  ByteWriter w;
  w.ZString(e.name);
  w.U32(e.kind);
  w.U32(e.flags);
  w.I32(e.attributes);
  w.DateTime(e.time);
  w.ZString(e.label);
  if (e.flags & pkg::kRecordFlagShortcutIcon) w.ZString(e.shortcutIcon);
  w.ZString(e.arguments);
  w.ZString(e.subfolder);
  w.ZString(e.workingFolder);
  if (e.kind == pkg::kKindWithUiLevel) w.I32(e.uiLevel);
  return w.bytes();
}

void AppendU32(std::string* s, uint32_t v) {
  uint8_t b[4];
  pkg::StoreU32(b, v);
  s->append(reinterpret_cast<char*>(b), 4);
}

// Turns the item stream into chunks: the caller appends stream bytes, every
// full chunk is compressed (and enciphered) by a pool of worker threads, and
// Finish() returns the stored chunks in stream order.
class ChunkPipeline {
 public:
  ChunkPipeline(const PackageOptions& o, const pkg::Blowfish* cipher)
      : options_(o), cipher_(cipher) {
    // hardware_concurrency may return 0 when the number is unknown; at least one worker is needed,
    // or Submit would wait for good.
    threads_ = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned i = 0; i < threads_; ++i) workers_.emplace_back([this] { Work(); });
  }
  // Covers the case where reading a file throws before Finish: destroying a thread that has not
  // been joined ends the program.
  ~ChunkPipeline() { Stop(); }

  void Append(const char* data, size_t n) {
    while (n > 0) {
      // With a chunk size of 100 and 70 bytes pending, 50 new bytes are split into 30, which fill
      // and submit the chunk, and 20, which start the next.
      size_t take = std::min(n, options_.chunkSize - pending_.size());
      pending_.append(data, take);
      data += take;
      n -= take;
      if (pending_.size() == options_.chunkSize) Submit();
    }
  }

  std::vector<std::string> Finish() {
    if (!pending_.empty()) Submit();
    // Joining the workers first means that the results and the error text can be read without the
    // lock. The results are moved out, so Finish is meant to be called once.
    Stop();
    if (!error_.empty()) throw std::runtime_error(error_);
    return std::move(done_);
  }
  unsigned threads() const { return threads_; }

 private:
  void Submit() {
    std::unique_lock<std::mutex> lock(mutex_);
    // Bound the chunks held in memory while the workers catch up.
    room_.wait(lock, [&] { return queue_.size() < 2 * threads_; });
    // The chunk's number is its place in done_, reserved on the next line under the same lock.
    // Workers may finish in any order and the stream order still holds.
    queue_.emplace_back(done_.size(), std::move(pending_));
    done_.emplace_back();
    // A moved-from string has unspecified content, so it is emptied explicitly before new data is
    // appended.
    pending_.clear();
    work_.notify_one();
  }
  void Work() {
    for (;;) {
      std::pair<size_t, std::string> job;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        work_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        // The wait ends with an empty queue just when stopping, so chunks still queued at that
        // moment are processed before the workers leave.
        if (queue_.empty()) return;
        job = std::move(queue_.front());
        queue_.pop_front();
        room_.notify_one();
      }
      std::string stored;
      try {
        stored = options_.compress ? Deflate(job.second, options_.compressionLevel) : std::move(job.second);
        if (cipher_) stored = Encipher(*cipher_, stored);
      } catch (const std::exception& e) {
        std::lock_guard<std::mutex> lock(mutex_);
        // The worker notes the error and carries on, which keeps the queue draining so that the
        // caller cannot get stuck in Submit; Finish throws it later.
        error_ = e.what();
      }
      std::lock_guard<std::mutex> lock(mutex_);
      // The lock is needed although every worker has its own slot: Submit may be growing the
      // vector and moving its elements.
      done_[job.first] = std::move(stored);
    }
  }
  void Stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    work_.notify_all();
    for (std::thread& t : workers_) t.join();
    // Clearing the list makes a second Stop harmless, as happens when the destructor runs after
    // Finish.
    workers_.clear();
  }

  // Options and cipher are borrowed and must outlive the pipeline; BuildPackage creates the cipher
  // first, so it is destroyed last.
  const PackageOptions& options_;
  const pkg::Blowfish* cipher_;
  unsigned threads_ = 1;
  std::string pending_;
  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable work_, room_;
  std::deque<std::pair<size_t, std::string>> queue_;
  std::vector<std::string> done_;
  bool stopping_ = false;
  std::string error_;
};

// Streams one file's record into the pipeline; the content is read in pieces.
void StreamRecord(const FileEntry& e, ChunkPipeline* pipe, PackageStats* stats) {
  std::string head = RecordHead(e);
  // The length counts head, content and the 4-byte checksum, not the length field itself: a
  // 40-byte head and 100 bytes of content give 144, and 148 bytes in the stream.
  uint64_t length = head.size() + e.size + 4;
  if (length > 0xFFFFFFFFull) throw std::runtime_error(e.sourcePath + ": record too large");
  std::string prefix;
  AppendU32(&prefix, static_cast<uint32_t>(length));
  prefix += head;
  pipe->Append(prefix.data(), prefix.size());

  std::ifstream in(fs::u8path(e.sourcePath), std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + e.sourcePath);
  pkg::ChecksumAccumulator sum;
  std::string buffer(1 << 20, '\0');
  uint64_t left = e.size;
  while (left > 0) {
    size_t want = static_cast<size_t>(std::min<uint64_t>(left, buffer.size()));
    in.read(&buffer[0], static_cast<std::streamsize>(want));
    // The length has already gone into the stream, so the content must match the recorded size
    // exactly; the peek after the loop catches a file that has grown.
    if (static_cast<size_t>(in.gcount()) != want)
      throw std::runtime_error(e.sourcePath + " became shorter while the package was built");
    sum.Add(U8p(buffer), want);
    pipe->Append(buffer.data(), want);
    left -= want;
  }
  if (in.peek() != std::char_traits<char>::eof())
    throw std::runtime_error(e.sourcePath + " became longer while the package was built");
  std::string tail;
  AppendU32(&tail, sum.Finish());
  pipe->Append(tail.data(), tail.size());
  stats->contentBytes += e.size;
  stats->streamBytes += 4 + length;
}

}  // namespace

// Gives the same record as StreamRecord for content held in memory, but without the length field
// in front.
std::string EncodeFileRecord(const FileEntry& entry, const std::string& content) {
  std::string r = RecordHead(entry) + content;
  AppendU32(&r, pkg::PackageChecksum(U8p(content), content.size()));
  return r;
}

uint64_t Package::Size() const {
  uint64_t n = 0;
  for (const std::string& p : pieces) n += p.size();
  return n;
}

std::string Package::Join() const {
  std::string all;
  all.reserve(Size());
  for (const std::string& p : pieces) all += p;
  return all;
}

Package BuildPackage(const BuildPlan& plan, uint32_t alignment, PackageStats* stats) {
  const PackageOptions& o = plan.options;
  if (plan.files.size() > 0x7FFFFFFF) throw std::runtime_error("too many files");
  std::unique_ptr<pkg::Blowfish> cipher;
  if (o.cipher) cipher.reset(new pkg::Blowfish(o.cipherKey, pkg::kCipherKeySize));

  // Data area first: its length and checksum go into the header.
  ChunkPipeline pipe(o, cipher.get());
  for (const FileEntry& e : plan.files) StreamRecord(e, &pipe, stats);
  stats->threads = pipe.threads();
  std::vector<std::string> chunks = pipe.Finish();
  Package package;
  package.pieces.emplace_back();  // the header and settings, below
  pkg::ChecksumAccumulator dataSum;
  uint64_t dataSize = 0;
  // Each stored chunk gets 8 bytes in front, its size and its checksum as stored. The checksum of
  // the data area covers these bytes too.
  for (std::string& c : chunks) {
    std::string head;
    AppendU32(&head, static_cast<uint32_t>(c.size()));
    AppendU32(&head, pkg::PackageChecksum(U8p(c), c.size()));
    dataSum.Add(U8p(head), head.size());
    dataSum.Add(U8p(c), c.size());
    dataSize += head.size() + c.size();
    package.pieces.push_back(std::move(head));
    package.pieces.push_back(std::move(c));
  }
  stats->chunks = chunks.size();
  stats->dataBytes = dataSize;
  if (dataSize > 0x7FFFFFFF) throw std::runtime_error("the data area exceeds 2 GiB, the most a package holds");

  std::string plainSettings = EncodeSettings(SettingsRows(plan.settings));
  // Taken over the plain settings, before compression, this value is both stored in the header and
  // used as the mask key.
  const uint32_t key = pkg::PackageChecksum(U8p(plainSettings), plainSettings.size());
  std::string zipped = Deflate(plainSettings, 9);

  // Zero-filled, so fields whose values are not yet known, such as the package length, hold 0
  // until they are set.
  std::string header(pkg::kHeaderFixedSize, '\0');
  auto* h = reinterpret_cast<uint8_t*>(&header[0]);
  pkg::StoreU32(h + pkg::kOffMagic, pkg::kPackageMagic);
  std::memcpy(h + pkg::kOffVersion, pkg::kPackageVersion, pkg::kVersionFieldSize);
  pkg::StoreU32(h + pkg::kOffProductFlags2, o.productFlags2);
  pkg::StoreU32(h + pkg::kOffSettingsKey, key);
  pkg::StoreU32(h + pkg::kOffFileCount, static_cast<uint32_t>(plan.files.size()));
  pkg::StoreU32(h + pkg::kOffDataLength, static_cast<uint32_t>(dataSize));
  pkg::StoreU32(h + pkg::kOffDataChecksum, dataSum.Finish());
  for (const FileEntry& e : plan.files) AppendU32(&header, static_cast<uint32_t>(e.size));
  if (o.cipher) header.append(reinterpret_cast<const char*>(o.cipherKey), pkg::kCipherKeySize);

  // Zero bytes after the zlib stream are never inflated: they only move the
  // end of the package onto the alignment. (The manifest refuses enciphered
  // packages here: their parts are multiples of 8 bytes, the header is odd.)
  if (alignment > 1) {
    if (o.cipher) throw std::runtime_error("an enciphered package cannot be aligned");
    uint64_t total = header.size() + zipped.size() + dataSize;
    // A total of 1003 with alignment 8 needs 5 zero bytes; the outer remainder turns a full 8 into
    // 0 when the total already fits. This comes before masking, so the added bytes are masked as
    // well.
    zipped.append((alignment - total % alignment) % alignment, '\0');
  }
  std::string stored = o.cipher ? Encipher(*cipher, zipped) : zipped;
  if (!o.cipher) pkg::ApplyMask(reinterpret_cast<uint8_t*>(&stored[0]), stored.size(), key);
  if (stored.empty() || stored.size() > pkg::kMaxSettingsSize)
    throw std::runtime_error("the settings block exceeds 50 MiB; move large texts or pictures out of it");

  // The appends above may have moved the header's buffer, so the old pointer must not be used
  // again.
  h = reinterpret_cast<uint8_t*>(&header[0]);
  pkg::StoreU32(h + pkg::kOffSettingsSize, static_cast<uint32_t>(stored.size()));
  uint64_t total = header.size() + stored.size() + dataSize;
  if (total > 0x7FFFFFFF) throw std::runtime_error("the package exceeds 2 GiB");
  pkg::StoreU32(h + pkg::kOffPackageLength, static_cast<uint32_t>(total));
  package.pieces[0] = header + stored;
  return package;
}

// Call it after BuildPackage: the first piece starts with the header, and the package length does
// not change.
void PatchImageChecksum(Package* package, uint32_t checksum) {
  pkg::StoreU32(reinterpret_cast<uint8_t*>(&package->pieces[0][0]) + pkg::kOffImageChecksum, checksum);
}
