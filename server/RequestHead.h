#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace kvserver {

// Checks the head of an HTTP request (request line and header lines) as its bytes arrive, before
// any worker thread is given the connection: a head that grows past the limits, or one whose body
// length cannot be known for sure, is refused while it costs a few kilobytes.
class RequestHead {
 public:
  struct Limits {
    size_t maxLineBytes = 8192;   // the request line
    size_t maxHeadBytes = 32768;  // request line and headers together
    size_t maxHeaderLines = 100;
  };
  enum class Body { None, Length, Chunked };
  struct Result {
    enum class State { NeedMore, Complete, Refused } state = State::NeedMore;
    int status = 0;          // when refused: 400, 411, 414, 431 or 501
    size_t headBytes = 0;    // when complete: up to and including the empty line
    Body body = Body::None;  // when complete
    size_t bodyBytes = 0;    // with Body::Length
    bool expectContinue = false;
    std::vector<size_t> rangeNames;  // where each Range header's name begins
  };

  // `data` is what the connection has sent so far for this request.
  static Result examine(std::string_view data, const Limits& limits);
};

}  // namespace kvserver
