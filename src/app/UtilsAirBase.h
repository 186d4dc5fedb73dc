#pragma once
// The device services (stored values, cache files, identifiers, device name, version) and
// the holder of the one active implementation.
//
// This class itself is the behaviour for a system without device services: nothing is
// stored, files live in memory, the device is "browser". UtilsAir is the real one, and
// instance() makes it when nothing is active yet.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "StoredKeys.h"

class UtilsAirBase {
 public:
  using Bytes = std::vector<std::uint8_t>;

  UtilsAirBase() = default;
  virtual ~UtilsAirBase() = default;
  UtilsAirBase(const UtilsAirBase&) = delete;
  UtilsAirBase& operator=(const UtilsAirBase&) = delete;

  // The active implementation; when none is set, a new UtilsAir becomes it.
  static UtilsAirBase& instance();
  // Replaces the active implementation (null: the next instance() makes a UtilsAir).
  static void setInstance(std::unique_ptr<UtilsAirBase> services);

  // Stored values: "" when absent.
  virtual std::string getStoredValue(const std::string& key);
  virtual void setStoredValue(const std::string& key, const std::string& value);

  // Writes bytes under name + "." + extension (a numbered name when name is ""); returns
  // the file's name, "" when it could not be written.
  virtual std::string saveFile(const Bytes& bytes, const std::string& extension,
                               const std::string& name = "");
  // The file's bytes, or nothing.
  virtual std::optional<Bytes> getFile(const std::string& name);
  // A URL for the file of that name ("" when there is none).
  virtual std::string getLocalFileURL(const std::string& name);

  virtual std::string device();
  virtual std::string appVersion();
  // A new identifier as decimal text.
  virtual std::string uniqid();

 private:
  std::vector<Bytes> memoryFiles_;
};
