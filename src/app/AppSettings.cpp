/*
 * Holds the two addresses given at start, one set for each runtime, and falls back to pages of the
 * web server when one is empty. The fallback is built anew on each call, so it follows the
 * server's current base address, and setting "" brings it back.
 */
#include "AppSettings.h"

#include "ServerSettings.h"
#include "platform/core/Runtime.h"

namespace {

// What the command line gave, for the current runtime.
struct Addresses {
  std::string website;
  std::string brivvle;
};

Addresses& addresses() {
  return platform::Runtime::current().get<Addresses>();
}

}  // namespace

std::string AppSettings::serverBaseURL() {
  return ServerSettings::baseURL();
}

std::string AppSettings::websiteURL() {
  const std::string& url = addresses().website;
  return url.empty() ? serverBaseURL() + "/" : url;
}

void AppSettings::setWebsiteURL(const std::string& url) {
  addresses().website = url;
}

std::string AppSettings::brivvleURL() {
  const std::string& url = addresses().brivvle;
  return url.empty() ? serverBaseURL() + "/brivvle/" : url;
}

void AppSettings::setBrivvleURL(const std::string& url) {
  addresses().brivvle = url;
}

