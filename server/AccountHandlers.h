#pragma once

#include <chrono>

namespace httplib {
class ContentReader;
struct Request;
struct Response;
}  // namespace httplib

namespace kvserver {

class AccountStore;

// The login script (an XML answer for the Transcriber) and the registration page.
class AccountHandlers {
 public:
  AccountHandlers(AccountStore& accounts, std::chrono::seconds lockWindow)
      : accounts_(accounts), lockWindow_(lockWindow) {}

  void login(const httplib::Request& req, httplib::Response& res,
             const httplib::ContentReader& body) const;
  void registrationPage(const httplib::Request& req, httplib::Response& res) const;
  void registration(const httplib::Request& req, httplib::Response& res,
                    const httplib::ContentReader& body) const;

 private:
  AccountStore& accounts_;
  std::chrono::seconds lockWindow_;
};

}  // namespace kvserver
