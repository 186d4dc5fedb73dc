/*
 * Builds POST requests and tells whether a request may be sent. The builders fill in method, body
 * and content type without checking them; refusal() judges the fields as they stand when it is
 * called, so later changes to them count too. Form bodies come from encodeForm(), which passes
 * each name and value through encodeInto().
 */
#include "platform/net/HttpRequest.h"

#include <strings.h>

namespace platform {
namespace {

void encodeInto(std::string& out, const std::string& s) {
  static const char* hex = "0123456789ABCDEF";
  for (unsigned char c : s) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      // High half first: byte 0xC3 gives 12 and 3, so "%C3". The unsigned loop variable keeps both
      // indexes within 0 to 15.
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
}

bool hasControl(const std::string& s) {
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7f) return true;
  return false;
}

}  // namespace

HttpRequest HttpRequest::postForm(std::string url, const Fields& fields) {
  HttpRequest r(std::move(url));
  r.method = Method::Post;
  r.body = encodeForm(fields);
  r.contentType = "application/x-www-form-urlencoded";
  return r;
}

HttpRequest HttpRequest::postBytes(std::string url, std::vector<std::uint8_t> bytes,
                                   std::string contentType) {
  HttpRequest r(std::move(url));
  r.method = Method::Post;
  r.body.assign(bytes.begin(), bytes.end());
  r.contentType = std::move(contentType);
  return r;
}

std::string HttpRequest::encodeForm(const Fields& fields) {
  std::string out;
  for (const auto& [name, value] : fields) {
    // Even an empty name and value leave "=" behind, so the next pair still gets its "&".
    if (!out.empty()) out += '&';
    encodeInto(out, name);
    out += '=';
    encodeInto(out, value);
  }
  return out;
}

std::string HttpRequest::refusal() const {
  if (hasControl(url) || url.find(' ') != std::string::npos)
    return "invalid address: control character or space";
  // An address without a colon has an empty scheme and is refused below.
  auto colon = url.find(':');
  std::string scheme = colon == std::string::npos ? "" : url.substr(0, colon);
  bool web = strcasecmp(scheme.c_str(), "http") == 0 || strcasecmp(scheme.c_str(), "https") == 0;
  bool file = strcasecmp(scheme.c_str(), "file") == 0;
  if (!web && !file) return "protocol not allowed (only http, https and file): " + url;
  if (file && method != Method::Get) return "a file address can only be read";
  // A line break here would split the Content-Type header line.
  if (hasControl(contentType)) return "invalid content type";
  return "";
}

}  // namespace platform
