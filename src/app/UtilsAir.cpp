/*
 * Backs the device services with the key-value store and the cache folder. Two counters live in
 * the store: newFilename() steps one, which saveFile() uses when it is given no name, and uniqid()
 * steps the other. Each raised number is written back before it is handed out. saveFile() returns
 * a bare file name, which getFile() and getLocalFileURL() resolve against the same folder.
 */
#include "UtilsAir.h"

#include "objects/Tracer.h"
#include "platform/store/KeyValueStore.h"
#include "platform/system/Files.h"
#include "platform/system/System.h"

using platform::Files;
using platform::KeyValueStore;

namespace {
constexpr long long kCounterMax = 999999999999999LL;

// The whole text as a decimal integer; nullopt for anything else.
std::optional<long long> strictInteger(const std::string& s) {
  // Fifteen digits fit a long long with room to spare, so the loop needs no overflow check.
  if (s.empty() || s.size() > 15) return std::nullopt;
  long long v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return v;
}
}  // namespace

UtilsAir& UtilsAir::install() {
  auto* air = new UtilsAir();
  setInstance(std::unique_ptr<UtilsAirBase>(air));
  return *air;
}

std::string UtilsAir::getStoredValue(const std::string& key) {
  return KeyValueStore::shared().getText(key);
}

void UtilsAir::setStoredValue(const std::string& key, const std::string& value) {
  // A failed write is not the user's business; the store logs it.
  KeyValueStore::shared().setText(key, value);
}

long long UtilsAir::counterValue(const std::string& stored) {
  long long v = 0;
  std::size_t i = 0;
  for (; i < stored.size() && stored[i] >= '0' && stored[i] <= '9'; ++i) {
    // The test below runs after each digit, so v stays far from overflow however long the text is.
    v = v * 10 + (stored[i] - '0');
    // A number this big is damage, not a count.
    if (v > kCounterMax) return 0;
  }
  return v;
}

std::string UtilsAir::newFilename(const std::string& extension, const std::string& prefix) {
  // "12abc" gives 13 here, while uniqid() starts again at 1 for such text. After 999999999999999
  // the stored 1000000000000000 reads back as 0, so the following number is 1.
  long long n = counterValue(getStoredValue(StoredKeys::lastFileNumber)) + 1;
  setStoredValue(StoredKeys::lastFileNumber, std::to_string(n));
  return prefix + std::to_string(n) + "." + extension;
}

std::string UtilsAir::saveFile(const Bytes& bytes, const std::string& extension,
                               const std::string& name) {
  // A number drawn here stays used even if the write fails, which leaves a gap in the numbering.
  std::string fileName = name.empty() ? newFilename(extension) : name + "." + extension;
  auto path = Files::childPath(Files::cacheDir(), fileName);
  if (!path) {
    Tracer::instance().doTrace("saveFile() refused file name: " + fileName);
    return "";
  }
  if (!Files::writeFile(*path, bytes)) {
    Tracer::instance().doTrace("saveFile() could not write " + fileName);
    return "";
  }
  return fileName;
}

std::optional<UtilsAir::Bytes> UtilsAir::getFile(const std::string& name) {
  Tracer::instance().doTrace("getFile() - " + name);
  auto path = Files::childPath(Files::cacheDir(), name);
  std::optional<Bytes> bytes;
  if (path && Files::isFile(*path)) bytes = Files::readFile(*path);
  if (!bytes) Tracer::instance().doTrace("getFile() file does not exist!");
  return bytes;
}

std::string UtilsAir::getLocalFileURL(const std::string& name) {
  auto path = Files::childPath(Files::cacheDir(), name);
  if (!path || !Files::exists(*path)) return "";
  return Files::fileUrl(*path);
}

std::string UtilsAir::device() {
  std::string os = platform::System::osName();
  // Without a space find() gives npos, and substr() then keeps the whole name.
  return os.substr(0, os.find(' '));
}

std::string UtilsAir::appVersion() {
  return platform::System::appVersion();
}

std::string UtilsAir::uniqid() {
  long long n = strictInteger(getStoredValue(StoredKeys::uniqid)).value_or(0) + 1;
  std::string id = std::to_string(n);
  setStoredValue(StoredKeys::uniqid, id);
  return id;
}
