#include "builder/core/deflate.h"

#include <stdexcept>

#include <zlib.h>
#ifdef KH_HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif

namespace {

std::string ZlibDeflate(const std::string& in, int level) {
  z_stream z{};
  // zlib's defaults except the level: a zlib header, 32 KiB window.
  if (deflateInit2(&z, level, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("zlib: deflateInit failed");
  std::string out(deflateBound(&z, static_cast<uLong>(in.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = reinterpret_cast<Bytef*>(&out[0]);
  z.avail_out = static_cast<uInt>(out.size());
  int rc = deflate(&z, Z_FINISH);
  size_t produced = z.total_out;
  deflateEnd(&z);
  if (rc != Z_STREAM_END) throw std::runtime_error("zlib: deflate failed");
  out.resize(produced);
  out.shrink_to_fit();
  return out;
}

#ifdef KH_HAVE_LIBDEFLATE
std::string StrongDeflate(const std::string& in) {
  libdeflate_compressor* c = libdeflate_alloc_compressor(kStrongDeflateLevel);
  if (!c) throw std::runtime_error("libdeflate: out of memory");
  std::string out(libdeflate_zlib_compress_bound(c, in.size()), '\0');
  size_t produced = libdeflate_zlib_compress(c, in.data(), in.size(), &out[0], out.size());
  libdeflate_free_compressor(c);
  if (produced == 0) throw std::runtime_error("libdeflate: compress failed");
  out.resize(produced);
  out.shrink_to_fit();
  return out;
}
#endif

}  // namespace

bool HaveStrongDeflate() {
#ifdef KH_HAVE_LIBDEFLATE
  return true;
#else
  return false;
#endif
}

std::string Deflate(const std::string& in, int level) {
#ifdef KH_HAVE_LIBDEFLATE
  if (level == kStrongDeflateLevel) return StrongDeflate(in);
#endif
  if (level < 1 || level > 9) throw std::runtime_error("no deflate level " + std::to_string(level) + " in this build");
  return ZlibDeflate(in, level);
}
