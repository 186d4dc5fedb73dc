#pragma once
// The store's secret key: 32 random bytes in a file that only the user can read.
//
// The file is born with mode 0600 (written under a temporary name opened with O_EXCL and
// then linked into place, so two starting programs cannot both write a key, and a reader
// never sees half of one). A file that is not a key (wrong size, a link, not a regular
// file) is moved aside and replaced; one that we may not read is left as it is.

#include <sodium.h>

#include <array>
#include <optional>
#include <string>

namespace platform {

class StoreKey {
 public:
  static constexpr std::size_t kSize = crypto_aead_xchacha20poly1305_ietf_KEYBYTES;

  // The key in the file at path, or a new one written there. fresh is set when the key
  // was made now (so nothing sealed earlier can be opened with it). nullopt when the file
  // can be neither read nor written, or may not be read.
  static std::optional<StoreKey> open(const std::string& path, bool* fresh);
  // A key that lives in memory only (the store's fallback when the disk refuses).
  static StoreKey random();

  StoreKey(const StoreKey& o) = default;
  StoreKey& operator=(const StoreKey& o) = default;
  ~StoreKey();
  const unsigned char* data() const { return bytes_.data(); }

 private:
  StoreKey() = default;
  std::array<unsigned char, kSize> bytes_{};
  enum class ReadError { none, missing, damaged, refused };
  static std::optional<StoreKey> read(const std::string& path, ReadError* error);
  static bool create(const std::string& path, bool* won);
};

}  // namespace platform
