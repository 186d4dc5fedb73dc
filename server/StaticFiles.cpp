#include "server/StaticFiles.h"

#include <httplib.h>

#include <fstream>
#include <memory>

namespace kvserver {

const char* StaticFiles::contentType(const std::filesystem::path& file) {
  const std::string ext = file.extension().string();
  if (ext == ".mp3") return "audio/mpeg";
  if (ext == ".xml") return "text/xml; charset=utf-8";
  if (ext == ".json") return "application/json";
  return "application/octet-stream";
}

void StaticFiles::send(const std::filesystem::path& file, httplib::Response& res) {
  std::error_code ec;
  const uint64_t size = std::filesystem::file_size(file, ec);
  auto stream = std::make_shared<std::ifstream>(file, std::ios::binary);
  if (ec || !*stream) {
    res.status = 404;
    return;
  }
  res.set_content_provider(static_cast<size_t>(size), contentType(file),
                           [stream](size_t offset, size_t length, httplib::DataSink& sink) {
                             char buf[16384];
                             stream->clear();
                             stream->seekg(static_cast<std::streamoff>(offset));
                             stream->read(
                                 buf, static_cast<std::streamsize>(std::min(length, sizeof buf)));
                             const std::streamsize got = stream->gcount();
                             if (got <= 0) return false;  // the file shrank under us
                             return sink.write(buf, static_cast<size_t>(got));
                           });
}

}  // namespace kvserver
