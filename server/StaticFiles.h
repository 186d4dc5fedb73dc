#pragma once

#include <filesystem>

namespace httplib {
struct Response;
}

namespace kvserver {

// Streams a file (already resolved by SafePath) as the response, with ranges and a content type
// from its extension.
class StaticFiles {
 public:
  static void send(const std::filesystem::path& file, httplib::Response& res);
  static const char* contentType(const std::filesystem::path& file);
};

}  // namespace kvserver
