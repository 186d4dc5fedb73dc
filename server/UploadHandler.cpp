/*
 * Takes a song sent as a raw request body, checks it and hands it to the store, answering in JSON.
 * Multipart bodies, declared lengths over the limit and clients over their quota are turned away
 * before a file is opened. The rest is streamed to an incoming file while size and quota are
 * checked per chunk. The quota's begin and end bracket that transfer, and the file is then either
 * removed or committed under the name the client is told.
 */
#include "server/UploadHandler.h"

#include <httplib.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

#include "server/Mp3Sniffer.h"
#include "server/QueryText.h"
#include "server/UploadQuota.h"
#include "server/UploadStore.h"

namespace kvserver {

namespace {

void answer(httplib::Response& res, int status, const std::string& message,
            const std::string& filename) {
  res.status = status;
  res.set_content(nlohmann::json{{"message", message}, {"filename", filename}}.dump(),
                  "application/json");
}

std::string field(const std::map<std::string, std::string>& query, const char* key) {
  const auto it = query.find(key);
  return it == query.end() ? std::string() : it->second;
}

}  // namespace

void UploadHandler::tooLargeAnswer(httplib::Response& res) const {
  // When receiving was broken off, unread body bytes may still be on the connection, and they must
  // not be taken for the next request.
  res.set_header("Connection", "close");
  answer(res, 413,
         "The song is larger than this server accepts (" +
             std::to_string(maxBytes_ / (1024 * 1024)) + " MiB).",
         "");
}

void UploadHandler::overQuotaAnswer(const std::string& address, httplib::Response& res) const {
  const int64_t wait = quota_.retryAfter(address);
  res.set_header("Retry-After", std::to_string(wait));
  answer(res, 429,
         "You have uploaded as much as this server takes in an hour; please try again in " +
             std::to_string((wait + 59) / 60) + " minutes.",
         "");
}

void UploadHandler::handle(const httplib::Request& req, httplib::Response& res,
                           const httplib::ContentReader& body) const {
  if (req.is_multipart_form_data()) {
    answer(res, 415, "Send the song as the request body (application/octet-stream).", "");
    return;
  }
  // A declared length over the limit is refused before anything is written (httplib then drains
  // and drops the body, so the client still reads this answer).
  const std::string declared = req.get_header_value("Content-Length");
  if (!declared.empty() && std::strtoull(declared.c_str(), nullptr, 10) > maxBytes_) {
    body([](const char*, size_t) { return true; });
    tooLargeAnswer(res);
    return;
  }
  const std::string& address = req.remote_addr;
  // Zero stands for a request without a declared length, such as a chunked one; its size shows
  // only as the data arrives.
  const uint64_t announced = declared.empty() ? 0 : std::strtoull(declared.c_str(), nullptr, 10);
  if (!quota_.begin(address, announced)) {
    // Read and dropped, so the client still reads the answer; nothing of it is kept.
    body([](const char*, size_t) { return true; });
    overQuotaAnswer(address, res);
    return;
  }
  // The app escapes '+' nowhere, so in this query it is a plus sign, not a space.
  const auto query = QueryText::parse(QueryText::queryOf(req.target), false);
  const std::filesystem::path incoming = store_.incomingPath();
  uint64_t size = 0;
  // These flags record why the transfer ended, since the reader's result alone cannot tell a
  // broken connection from a callback that returned false.
  bool tooLarge = false;
  bool writeFailed = false;
  bool received = false;
  bool overQuota = false;
  {
    // The enclosing block closes the file, so buffered data is written out before the MP3 check
    // reads it.
    std::ofstream out(incoming, std::ios::binary | std::ios::trunc);
    writeFailed = !out;
    if (!writeFailed) {
      received = body([&](const char* data, size_t length) {
        size += length;
        // The chunk is counted before the test and written after it, so a song of exactly
        // maxBytes_ passes and the file does not grow past the limit.
        if (size > maxBytes_) {
          tooLarge = true;
          return false;
        }
        if (!quota_.fits(address, announced, size)) {
          overQuota = true;
          return false;
        }
        out.write(data, static_cast<std::streamsize>(length));
        return static_cast<bool>(out);
      });
      writeFailed = !out;
    }
  }
  // Balances the successful begin above, with the same `announced` value, ahead of the branches
  // below so that refused and failed transfers are settled too.
  quota_.end(address, announced, size);
  std::error_code ec;
  if (overQuota) {
    std::filesystem::remove(incoming, ec);
    res.set_header("Connection", "close");
    overQuotaAnswer(address, res);
    return;
  }
  // The MP3 check comes last because it opens the file, which is worthwhile only for a complete,
  // non-empty upload.
  if (tooLarge || writeFailed || !received || size == 0 ||
      !Mp3Sniffer::fileLooksLikeMp3(incoming)) {
    std::filesystem::remove(incoming, ec);
    if (tooLarge) {
      tooLargeAnswer(res);
    } else if (writeFailed) {
      answer(res, 500, "The server could not store the song.", "");
    } else if (!received) {
      answer(res, 400, "The song did not arrive completely.", "");
    } else {
      // An empty body ends up here as well.
      answer(res, 415, "The upload is not an MP3 file.", "");
    }
    return;
  }
  // Query fields the client left out are passed on as empty strings.
  const auto name = store_.commit(incoming, field(query, "filename"), field(query, "artist"),
                                  field(query, "songName"), size);
  if (!name) {
    answer(res, 500, "The server could not store the song.", "");
    return;
  }
  answer(res, 200, "Your song was uploaded.", *name);
}

}  // namespace kvserver
