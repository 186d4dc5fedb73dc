#pragma once

#include <cstdint>
#include <string>

namespace httplib {
class ContentReader;
struct Request;
struct Response;
}  // namespace httplib

namespace kvserver {

class UploadQuota;
class UploadStore;

// The upload script: an MP3 body, stored under a generated name, answered with JSON holding a
// message for the user and the stored file name. Each client address may send so much an hour.
class UploadHandler {
 public:
  UploadHandler(UploadStore& store, UploadQuota& quota, uint64_t maxBytes)
      : store_(store), quota_(quota), maxBytes_(maxBytes) {}

  void handle(const httplib::Request& req, httplib::Response& res,
              const httplib::ContentReader& body) const;

 private:
  void tooLargeAnswer(httplib::Response& res) const;

  void overQuotaAnswer(const std::string& address, httplib::Response& res) const;

  UploadStore& store_;
  UploadQuota& quota_;
  uint64_t maxBytes_;
};

}  // namespace kvserver
