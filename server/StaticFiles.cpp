/*
 * Answers a request with a file's bytes, whole or as one range. The Range header is first turned
 * into an offset and a length checked against the file's size, which decide between a full answer,
 * 206 and 416. The body is not loaded here: a callback given to httplib reads it piece by piece
 * from an open stream while the response is being sent.
 */
#include "server/StaticFiles.h"

#include <httplib.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <memory>

namespace kvserver {

namespace {

// The whole text must be digits that fit 64 bits. from_chars takes no leading space or plus sign
// and stops at the first other character, so the end check is what rejects "12x".
bool number(std::string_view s, uint64_t& out) {
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return !s.empty() && ec == std::errc() && end == s.data() + s.size();
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

const char* StaticFiles::contentType(const std::filesystem::path& file) {
  const std::string ext = file.extension().string();
  if (ext == ".mp3") return "audio/mpeg";
  if (ext == ".xml") return "text/xml; charset=utf-8";
  if (ext == ".json") return "application/json";
  return "application/octet-stream";
}

// For a file of 1000 bytes, "bytes=-200" gives first 800 and length 200, "bytes=900-" gives 900
// and 100, and "bytes=1000-" is unsatisfiable. A lone "-" fails to parse as a number and yields
// the whole file.
StaticFiles::Range StaticFiles::range(std::string_view header, uint64_t size) {
  using Kind = Range::Kind;
  header = trimmed(header);
  constexpr std::string_view kUnit = "bytes=";
  if (header.size() < kUnit.size() || header.substr(0, kUnit.size()) != kUnit) return {};
  const std::string_view spec = trimmed(header.substr(kUnit.size()));
  if (spec.find(',') != std::string_view::npos) return {};
  const size_t dash = spec.find('-');
  if (dash == std::string_view::npos) return {};
  const std::string_view a = trimmed(spec.substr(0, dash));
  const std::string_view b = trimmed(spec.substr(dash + 1));
  uint64_t first = 0, last = 0;
  if (a.empty()) {
    // The last `b` bytes.
    if (!number(b, last)) return {};
    if (last == 0 || size == 0) return {Kind::Unsatisfiable, 0, 0};
    // A suffix longer than the file means all of it; without the min, size - n would wrap around.
    const uint64_t n = std::min(last, size);
    return {Kind::Part, size - n, n};
  }
  if (!number(a, first)) return {};
  if (b.empty()) {
    // An open end is cut to the last byte below, like an end past the file.
    last = UINT64_MAX;
  } else if (!number(b, last) || last < first) {
    return {};
  }
  // This check also covers an empty file, so size - 1 below cannot wrap.
  if (first >= size) return {Kind::Unsatisfiable, 0, 0};
  last = std::min(last, size - 1);
  return {Kind::Part, first, last - first + 1};
}

void StaticFiles::send(const std::filesystem::path& file, std::string_view rangeHeader,
                       httplib::Response& res) {
  std::error_code ec;
  const uint64_t size = std::filesystem::file_size(file, ec);
  // The callback runs after this function has returned, so it shares ownership of the stream to
  // keep it open.
  auto stream = std::make_shared<std::ifstream>(file, std::ios::binary);
  if (ec || !*stream) {
    res.status = 404;
    return;
  }
  // Served as exactly the type we name: uploads in particular must never be read as a page.
  res.set_header("X-Content-Type-Options", "nosniff");
  res.set_header("Accept-Ranges", "bytes");
  const Range r = rangeHeader.empty() ? Range{} : range(rangeHeader, size);
  if (r.kind == Range::Kind::Unsatisfiable) {
    res.status = 416;
    res.set_header("Content-Range", "bytes */" + std::to_string(size));
    return;
  }
  uint64_t first = 0, length = size;
  if (r.kind == Range::Kind::Part) {
    first = r.first;
    length = r.length;
    res.status = 206;
    // The end position in Content-Range is inclusive, hence the - 1: first 800 and length 200 of
    // 1000 give "bytes 800-999/1000".
    res.set_header("Content-Range", "bytes " + std::to_string(first) + "-" +
                                        std::to_string(first + length - 1) + "/" +
                                        std::to_string(size));
  }
  res.set_content_provider(static_cast<size_t>(length), contentType(file),
                           [stream, first](size_t offset, size_t want, httplib::DataSink& sink) {
                             char buf[16384];
                             // A read that reached the end of the file leaves the fail bit set,
                             // and seekg would then do nothing.
                             stream->clear();
                             stream->seekg(static_cast<std::streamoff>(first + offset));
                             // At most 16 KiB go out per call; httplib calls again with a higher
                             // offset until the length is reached.
                             stream->read(buf,
                                          static_cast<std::streamsize>(std::min(want, sizeof buf)));
                             const std::streamsize got = stream->gcount();
                             if (got <= 0) return false;  // the file shrank under us
                             return sink.write(buf, static_cast<size_t>(got));
                           });
}

}  // namespace kvserver
