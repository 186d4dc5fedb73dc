#pragma once
// One transfer's state, shared by the engine (which drives libcurl) and the task that
// reports it. Internal to the net folder.

#include <curl/curl.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

class HttpTask;

struct HttpTransfer {
  // How much of a non-2xx answer's body is kept: enough for any explanation a server gives.
  static constexpr std::size_t kMaxErrorBodyBytes = 64 * 1024;

  HttpTask* task = nullptr;  // cleared when the task lets go of the transfer
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  std::string body;  // a POST body must outlive the transfer
  char errorBuffer[CURL_ERROR_SIZE] = {};

  // Written by libcurl's callbacks.
  std::uint64_t received = 0;
  std::uint64_t limit = 0;
  double total = 0;
  bool answered = false;  // the first body bytes arrived
  long failedStatus = 0;  // a non-2xx answer: its body goes to errorBody, not to the task
  std::string errorBody;
  bool tooLarge = false;
  bool writeFailed = false;

  // The end.
  bool done = false;
  CURLcode result = CURLE_OK;
  long status = 0;
  std::string refused;  // why it was never started

  // What the task has reported so far.
  bool openSent = false;
  double reportedLoaded = -1;
  double reportedTotal = -1;
};

}  // namespace platform
