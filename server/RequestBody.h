#pragma once

#include <cstddef>
#include <string>

namespace httplib {
class ContentReader;
}

namespace kvserver {

// Reads a small request body (a form) through httplib's content reader, refusing more than `cap`
// bytes, so a huge form never sits in memory.
class RequestBody {
 public:
  enum class Result { Ok, TooLarge, Failed };
  static Result read(const httplib::ContentReader& reader, size_t cap, std::string& out);
};

}  // namespace kvserver
