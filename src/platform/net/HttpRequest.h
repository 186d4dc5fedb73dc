#pragma once
// What to fetch: a GET, a form POST (fields URL-encoded as the body) or a POST of bytes
// with their content type. Only http, https and file addresses are accepted (file for GET
// only); requests carry no cookies and no headers beyond the content type.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace platform {

class HttpRequest {
 public:
  enum class Method { Get, Post };
  using Fields = std::vector<std::pair<std::string, std::string>>;

  HttpRequest() = default;
  explicit HttpRequest(std::string url) : url(std::move(url)) {}

  static HttpRequest get(std::string url) { return HttpRequest(std::move(url)); }
  static HttpRequest postForm(std::string url, const Fields& fields);
  static HttpRequest postBytes(std::string url, std::vector<std::uint8_t> bytes,
                               std::string contentType);

  // application/x-www-form-urlencoded: name=value pairs joined by "&", unreserved
  // characters kept, space as "+", every other byte as %XX.
  static std::string encodeForm(const Fields& fields);

  // Why this request may not be sent ("" when it may): an address of another scheme, a
  // control character in the address or the content type, a POST to a file address.
  std::string refusal() const;

  std::string url;
  Method method = Method::Get;
  std::string body;
  std::string contentType;
};

}  // namespace platform
