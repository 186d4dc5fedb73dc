#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace httplib {
struct Response;
}

namespace kvserver {

// Streams a file (already resolved by SafePath) as the response, with a content type from its
// extension and a single byte range when the request asks for one.
class StaticFiles {
 public:
  // `range` is the request's Range header (may be empty).
  static void send(const std::filesystem::path& file, std::string_view range,
                   httplib::Response& res);
  static const char* contentType(const std::filesystem::path& file);

  struct Range {
    enum class Kind { Whole, Part, Unsatisfiable } kind = Kind::Whole;
    uint64_t first = 0;
    uint64_t length = 0;
  };
  // What to send of a file of `size` bytes for a Range header: one range is served; a header we
  // cannot read, another unit or several ranges are ignored (the whole file, which the standard
  // allows and which bounds the answer by the file's size).
  static Range range(std::string_view header, uint64_t size);
};

}  // namespace kvserver
