#pragma once
// The device services on this system: the private key-value store, the app's cache
// folder, the program's version and the operating system's name.

#include "UtilsAirBase.h"

class UtilsAir : public UtilsAirBase {
 public:
  UtilsAir() = default;

  // Makes a new UtilsAir the active implementation and returns it.
  static UtilsAir& install();

  std::string getStoredValue(const std::string& key) override;
  void setStoredValue(const std::string& key, const std::string& value) override;

  // prefix + the next number of lastFileNumber + "." + extension ("_1.wav", "_2.wav", …).
  std::string newFilename(const std::string& extension = "", const std::string& prefix = "_");
  // Names never leave the cache folder: a name with a slash or "..", or one that cannot
  // be written, gives "" and a console line.
  std::string saveFile(const Bytes& bytes, const std::string& extension,
                       const std::string& name = "") override;
  std::optional<Bytes> getFile(const std::string& name) override;
  std::string getLocalFileURL(const std::string& name) override;

  // The operating system's name up to its first space ("Linux").
  std::string device() override;
  std::string appVersion() override;
  std::string uniqid() override;

  // The integer a counter key holds: its leading digits, 0 when it has none (garbage
  // counts as 0, so numbering restarts at 1).
  static long long counterValue(const std::string& stored);
};
