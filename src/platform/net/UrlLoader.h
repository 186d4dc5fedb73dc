#pragma once
// Loads a whole answer into memory: text (XML, JSON) or bytes (an MP3). Events as
// HttpTask; the data is complete when "complete" is raised. A non-2xx answer leaves data()
// empty; its body is errorBody().
//
//   loader_ = make<UrlLoader>();
//   subs_.push_back(loader_->on(UrlLoader::COMPLETE, [this](Event&) { doLoaded(); }));
//   loader_->load(HttpRequest::get(url));

#include <cstdint>
#include <string>
#include <vector>

#include "platform/net/HttpTask.h"

namespace platform {

class UrlLoader : public HttpTask {
 public:
  UrlLoader() = default;
  ~UrlLoader() override;

  void load(const HttpRequest& request);
  void load(const std::string& url) { load(HttpRequest::get(url)); }

  const std::vector<std::uint8_t>& data() const { return data_; }
  std::string text() const { return std::string(data_.begin(), data_.end()); }

 protected:
  bool receive(const char* data, std::size_t size) override;
  std::string failureText() const override { return "out of memory"; }
  void discard() override;

 private:
  std::vector<std::uint8_t> data_;
};

}  // namespace platform
