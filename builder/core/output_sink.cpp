#include "builder/core/output_sink.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace {
constexpr size_t kBlock = 4 << 20;
}

void OutputSink::WriteZeros(uint64_t offset, uint64_t n) {
  const std::string zeros(static_cast<size_t>(std::min<uint64_t>(n, kBlock)), '\0');
  while (n > 0) {
    size_t take = static_cast<size_t>(std::min<uint64_t>(n, zeros.size()));
    WriteAt(offset, zeros.data(), take);
    offset += take;
    n -= take;
  }
}

void OutputSink::MoveUp(uint64_t from, uint64_t length, uint64_t by) {
  std::vector<char> block(static_cast<size_t>(std::min<uint64_t>(length, kBlock)));
  for (uint64_t end = from + length; end > from;) {
    size_t take = static_cast<size_t>(std::min<uint64_t>(end - from, block.size()));
    end -= take;
    ReadAt(end, block.data(), take);
    WriteAt(end + by, block.data(), take);
  }
}

void StringSink::WriteAt(uint64_t offset, const char* data, size_t n) {
  if (bytes_.size() < offset + n) bytes_.resize(static_cast<size_t>(offset + n), '\0');
  bytes_.replace(static_cast<size_t>(offset), n, data, n);
}

void StringSink::ReadAt(uint64_t offset, char* data, size_t n) {
  if (offset + n > bytes_.size()) throw std::runtime_error("internal: read past the output");
  bytes_.copy(data, n, static_cast<size_t>(offset));
}

FileSink::FileSink(const std::string& path) : path_(path) {
#ifdef _WIN32
  file_ = _wfopen(std::filesystem::u8path(path).wstring().c_str(), L"w+b");
#else
  file_ = std::fopen(path.c_str(), "w+b");
#endif
  if (!file_) throw std::runtime_error("cannot write " + path);
}

FileSink::~FileSink() {
  if (file_) std::fclose(file_);
}

void FileSink::Seek(uint64_t offset) {
#ifdef _WIN32
  int rc = _fseeki64(file_, static_cast<long long>(offset), SEEK_SET);
#else
  int rc = fseeko(file_, static_cast<off_t>(offset), SEEK_SET);
#endif
  if (rc != 0) throw std::runtime_error("cannot write " + path_);
}

void FileSink::WriteAt(uint64_t offset, const char* data, size_t n) {
  Seek(offset);
  if (std::fwrite(data, 1, n, file_) != n) throw std::runtime_error("cannot write " + path_);
}

void FileSink::ReadAt(uint64_t offset, char* data, size_t n) {
  Seek(offset);
  if (std::fread(data, 1, n, file_) != n) throw std::runtime_error("cannot read back " + path_);
}

void FileSink::Close() {
  std::FILE* f = file_;
  file_ = nullptr;
  if (std::fclose(f) != 0) throw std::runtime_error("cannot write " + path_);
}
