/*
 * Holds the active implementation in a slot of the current runtime and supplies the fallback
 * services. Fallback files sit in a vector: saveFile() returns the new entry's index as text, and
 * getFile() turns that text back into an index. Entries are only appended, so a returned name
 * keeps its meaning.
 */
#include "UtilsAirBase.h"

#include <charconv>

#include "Utils.h"
#include "UtilsAir.h"
#include "objects/Tracer.h"
#include "platform/core/Runtime.h"

namespace {
// The active implementation belongs to the current runtime.
struct ActiveServices {
  std::unique_ptr<UtilsAirBase> services;
};
std::unique_ptr<UtilsAirBase>& active() {
  return platform::Runtime::current().get<ActiveServices>().services;
}

// The number's shortest decimal text.
std::string shortestDecimal(double v) {
  // to_chars writes no terminating zero, so the string is built from the end pointer it returns.
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}
}  // namespace

UtilsAirBase& UtilsAirBase::instance() {
  if (!active()) UtilsAir::install();
  return *active();
}

void UtilsAirBase::setInstance(std::unique_ptr<UtilsAirBase> services) {
  // The previous implementation is destroyed here, so references taken earlier from instance()
  // must not be kept across this call.
  active() = std::move(services);
}

std::string UtilsAirBase::getStoredValue(const std::string& key) {
  Tracer::instance().doTrace("getStoredValue(browser)" + key);
  return "";
}

void UtilsAirBase::setStoredValue(const std::string&, const std::string&) {}

std::string UtilsAirBase::saveFile(const Bytes& bytes, const std::string&, const std::string&) {
  memoryFiles_.push_back(bytes);
  return std::to_string(memoryFiles_.size() - 1);
}

std::optional<UtilsAirBase::Bytes> UtilsAirBase::getFile(const std::string& name) {
  if (name.empty()) return std::nullopt;
  // The name's leading decimal integer is the index (0 without one).
  std::size_t i = 0;
  unsigned long long index = 0;
  bool overflow = false;
  while (i < name.size() && name[i] >= '0' && name[i] <= '9') {
    // This limit leaves room for times ten plus nine. Past it the index may wrap, so the flag
    // rejects the name whatever the index becomes.
    if (index > (~0ull - 9) / 10) overflow = true;
    index = index * 10 + (name[i] - '0');
    ++i;
  }
  if (overflow || index >= memoryFiles_.size()) return std::nullopt;
  return memoryFiles_[index];
}

std::string UtilsAirBase::getLocalFileURL(const std::string& name) {
  return name;
}

std::string UtilsAirBase::device() {
  return "browser";
}

std::string UtilsAirBase::appVersion() {
  return "version unknown";
}

std::string UtilsAirBase::uniqid() {
  return shortestDecimal(Utils::random() * 2147483647.0);
}
