#include "AppSettings.h"

#include "ServerSettings.h"

std::string AppSettings::serverBaseURL() {
  return ServerSettings::baseURL() + "/";
}

std::string AppSettings::websiteURL() {
  return website_.empty() ? serverBaseURL() : website_;
}

void AppSettings::setWebsiteURL(const std::string& url) {
  website_ = url;
}

std::string AppSettings::brivvleURL() {
  return brivvle_.empty() ? serverBaseURL() + "brivvle/" : brivvle_;
}

void AppSettings::setBrivvleURL(const std::string& url) {
  brivvle_ = url;
}

void AppSettings::resetForTests() {
  website_.clear();
  brivvle_.clear();
}
