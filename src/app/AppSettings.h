#pragma once
// Settings of the program itself (not of the user): the addresses the home screen opens in
// the system browser. They come from the command line; when not given, they are pages of
// our own web server.

#include <string>

class AppSettings {
 public:
  // The web server's base address, never ending in "/" (as ServerSettings::baseURL()):
  // join a path as serverBaseURL() + "/xml/…".
  static std::string serverBaseURL();

  // The maker's web site (--website): the server's "/" page unless set.
  static std::string websiteURL();
  static void setWebsiteURL(const std::string& url);
  // The Brivvle web site (--brivvle-url): the server's "/brivvle/" page unless set.
  static std::string brivvleURL();
  static void setBrivvleURL(const std::string& url);
};
