#include "builder/writer/package_writer.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "builder/core/byte_writer.h"
#include "builder/writer/chunk_pipeline.h"
#include "builder/core/deflate.h"
#include "builder/writer/settings_values.h"
#include "builder/writer/settings_writer.h"
#include "package/blowfish.h"
#include "package/checksum.h"
#include "package/format.h"
#include "package/mask.h"

namespace fs = std::filesystem;

namespace {

const uint8_t* U8p(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// The part of a record before its content.
std::string RecordHead(const FileEntry& e) {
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

// Streams one file's record into the pipeline; the content is read in
// pieces, each reported, so that one large file still shows progress.
void StreamRecord(const FileEntry& e, ChunkPipeline* pipe, PackageStats* stats, std::string* buffer,
                  BuildPosition* at, const BuildProgress& progress) {
  std::string head = RecordHead(e);
  uint64_t length = head.size() + e.size + 4;
  if (length > 0xFFFFFFFFull) throw std::runtime_error(e.sourcePath + ": record too large");
  std::string prefix;
  AppendU32(&prefix, static_cast<uint32_t>(length));
  prefix += head;
  pipe->Append(prefix.data(), prefix.size());

  std::ifstream in(fs::u8path(e.sourcePath), std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + e.sourcePath);
  pkg::ChecksumAccumulator sum;
  uint64_t left = e.size;
  while (left > 0) {
    size_t want = static_cast<size_t>(std::min<uint64_t>(left, buffer->size()));
    in.read(&(*buffer)[0], static_cast<std::streamsize>(want));
    if (static_cast<size_t>(in.gcount()) != want)
      throw std::runtime_error(e.sourcePath + " became shorter while the package was built");
    sum.Add(U8p(*buffer), want);
    pipe->Append(buffer->data(), want);
    left -= want;
    at->bytes += want;
    if (progress && left > 0) progress(*at);
  }
  if (in.peek() != std::char_traits<char>::eof())
    throw std::runtime_error(e.sourcePath + " became longer while the package was built");
  std::string tail;
  AppendU32(&tail, sum.Finish());
  pipe->Append(tail.data(), tail.size());
  stats->contentBytes += e.size;
  stats->streamBytes += 4 + length;
}

// The data area as it reaches the output: each chunk's header and stored
// bytes at the next offset, with the sums the outer header and the PE
// checksum need.
struct DataAreaWriter {
  DataAreaWriter(OutputSink* s, uint64_t at) : sink(s), offset(at) {}
  OutputSink* sink;
  uint64_t offset;
  uint64_t size = 0;
  pkg::ChecksumAccumulator checksum;
  pkg::ByteParitySum words;

  void Put(const std::string& bytes) {
    sink->WriteAt(offset + size, bytes);
    checksum.Add(U8p(bytes), bytes.size());
    words.Add(bytes.data(), bytes.size());
    size += bytes.size();
  }
  void Chunk(const std::string& stored) {
    std::string head;
    AppendU32(&head, static_cast<uint32_t>(stored.size()));
    AppendU32(&head, pkg::PackageChecksum(U8p(stored), stored.size()));
    Put(head);
    Put(stored);
    if (size > 0x7FFFFFFF) throw std::runtime_error("the data area exceeds 2 GiB, the most a package holds");
  }
};

// The outer header without the sizes that depend on the data area.
std::string HeaderStart(const BuildPlan& plan, uint32_t key) {
  const PackageOptions& o = plan.options;
  std::string header(pkg::kHeaderFixedSize, '\0');
  auto* h = reinterpret_cast<uint8_t*>(&header[0]);
  pkg::StoreU32(h + pkg::kOffMagic, pkg::kPackageMagic);
  std::memcpy(h + pkg::kOffVersion, pkg::kPackageVersion, pkg::kVersionFieldSize);
  pkg::StoreU32(h + pkg::kOffProductFlags2, o.productFlags2);
  pkg::StoreU32(h + pkg::kOffSettingsKey, key);
  pkg::StoreU32(h + pkg::kOffFileCount, static_cast<uint32_t>(plan.files.size()));
  for (const FileEntry& e : plan.files) AppendU32(&header, static_cast<uint32_t>(e.size));
  if (o.cipher) header.append(reinterpret_cast<const char*>(o.cipherKey), pkg::kCipherKeySize);
  return header;
}

std::string StoreSettings(const std::string& zipped, const pkg::Blowfish* cipher, uint32_t key) {
  std::string stored = cipher ? Encipher(*cipher, zipped) : zipped;
  if (!cipher) pkg::ApplyMask(reinterpret_cast<uint8_t*>(&stored[0]), stored.size(), key);
  if (stored.empty() || stored.size() > pkg::kMaxSettingsSize)
    throw std::runtime_error("the settings block exceeds 50 MiB; move large texts or pictures out of it");
  return stored;
}

}  // namespace

std::string EncodeFileRecord(const FileEntry& entry, const std::string& content) {
  std::string r = RecordHead(entry) + content;
  AppendU32(&r, pkg::PackageChecksum(U8p(content), content.size()));
  return r;
}

StreamedPackage StreamPackage(const BuildPlan& plan, uint32_t alignment, OutputSink* sink, uint64_t packageOffset,
                              PackageStats* stats, const BuildProgress& progress) {
  const PackageOptions& o = plan.options;
  if (plan.files.size() > 0x7FFFFFFF) throw std::runtime_error("too many files");
  std::unique_ptr<pkg::Blowfish> cipher;
  if (o.cipher) cipher.reset(new pkg::Blowfish(o.cipherKey, pkg::kCipherKeySize));
  // The manifest refuses enciphered packages here: their parts are multiples
  // of 8 bytes, the header is odd.
  if (alignment > 1 && o.cipher) throw std::runtime_error("an enciphered package cannot be aligned");

  // The settings do not depend on the data area, so its place is known before
  // the first chunk; only alignment padding can move it (below).
  const std::string plainSettings = EncodeSettings(SettingsRows(plan.settings));
  if (plainSettings.size() > pkg::kMaxInflatedSettings)
    throw std::runtime_error("the settings exceed 128 MiB; move large texts or pictures out of them");
  const uint32_t key = pkg::PackageChecksum(U8p(plainSettings), plainSettings.size());
  // Always compressed, however the data area is; the strong deflater pays here too.
  std::string zipped = Deflate(plainSettings, o.compressionLevel == kStrongDeflateLevel ? kStrongDeflateLevel : 9);
  std::string header = HeaderStart(plan, key);
  std::string stored = StoreSettings(zipped, cipher.get(), key);

  DataAreaWriter data(sink, packageOffset + header.size() + stored.size());
  {
    ChunkPipeline pipe(o, cipher.get(), [&](std::string& chunk) { data.Chunk(chunk); });
    std::string buffer(1 << 20, '\0');
    BuildPosition at;
    at.totalFiles = plan.files.size();
    for (const FileEntry& e : plan.files) at.totalBytes += e.size;
    for (const FileEntry& e : plan.files) {
      StreamRecord(e, &pipe, stats, &buffer, &at, progress);
      ++at.files;
      if (progress) progress(at);
    }
    pipe.Finish();
    stats->threads = pipe.threads();
    stats->chunks = pipe.chunks();
  }
  stats->dataBytes = data.size;

  // Zero bytes after the zlib stream are never inflated: they only move the
  // end of the package onto the alignment. The data area moves up by as much.
  if (alignment > 1) {
    uint64_t total = header.size() + zipped.size() + data.size;
    uint64_t padding = (alignment - total % alignment) % alignment;
    if (padding > 0) {
      sink->MoveUp(data.offset, data.size, padding);
      zipped.append(static_cast<size_t>(padding), '\0');
      stored = StoreSettings(zipped, nullptr, key);
    }
  }

  auto* h = reinterpret_cast<uint8_t*>(&header[0]);
  pkg::StoreU32(h + pkg::kOffSettingsSize, static_cast<uint32_t>(stored.size()));
  pkg::StoreU32(h + pkg::kOffDataLength, static_cast<uint32_t>(data.size));
  pkg::StoreU32(h + pkg::kOffDataChecksum, data.checksum.Finish());
  StreamedPackage package;
  package.front = header + stored;
  package.size = package.front.size() + data.size;
  if (package.size > 0x7FFFFFFF) throw std::runtime_error("the package exceeds 2 GiB");
  pkg::StoreU32(reinterpret_cast<uint8_t*>(&package.front[0]) + pkg::kOffPackageLength,
                static_cast<uint32_t>(package.size));
  package.dataSum = data.words;
  return package;
}

void PatchImageChecksum(StreamedPackage* package, uint32_t checksum) {
  pkg::StoreU32(reinterpret_cast<uint8_t*>(&package->front[0]) + pkg::kOffImageChecksum, checksum);
}
