#pragma once

#include <cstdint>

namespace httplib {
class ContentReader;
struct Request;
struct Response;
}  // namespace httplib

namespace kvserver {

class UploadStore;

// The upload script: an MP3 body, stored under a generated name, answered with JSON holding a
// message for the user and the stored file name.
class UploadHandler {
 public:
  UploadHandler(UploadStore& store, uint64_t maxBytes) : store_(store), maxBytes_(maxBytes) {}

  void handle(const httplib::Request& req, httplib::Response& res,
              const httplib::ContentReader& body) const;

 private:
  void tooLargeAnswer(httplib::Response& res) const;

  UploadStore& store_;
  uint64_t maxBytes_;
};

}  // namespace kvserver
