/*
 * Turns login and registration form posts into calls on the account store, and the store's
 * outcomes into answers. Both posts pass through the same size-limited form reader and cheap
 * checks of their fields before they reach the store, where the costly password hashing happens.
 * The outcome is then mapped to an HTTP status in a switch. Login answers are a small XML
 * document, registration answers are HTML pages. The handlers are const and keep nothing between
 * requests, so form, problems and results live in locals.
 */
#include "server/AccountHandlers.h"

#include <httplib.h>

#include <pugixml.hpp>
#include <sstream>

#include "server/AccountRules.h"
#include "server/AccountStore.h"
#include "server/HtmlPages.h"
#include "server/QueryText.h"
#include "server/RequestBody.h"

namespace kvserver {

namespace {

// Equal to the default of Acceptor::Limits::smallBodyBytes: with that default, a form that fits
// and is sent with a plain length has fully arrived before a worker sees it. A larger body makes
// readForm set tooLarge, and the caller answers 413.
constexpr size_t kFormCap = 16 * 1024;

// pugixml escapes the values on saving, so a '<' or '&' in a name stays text. The name and key
// elements are present even when empty; the message element is left out when there is nothing to
// say.
std::string loginXml(bool loggedIn, const std::string& name, const std::string& key,
                     const std::string& message) {
  pugi::xml_document doc;
  pugi::xml_node decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "UTF-8";
  pugi::xml_node root = doc.append_child("login");
  root.append_child("loggedIn").text().set(loggedIn ? "true" : "false");
  root.append_child("loginName").text().set(name.c_str());
  root.append_child("key").text().set(key.c_str());
  if (!message.empty()) root.append_child("message").text().set(message.c_str());
  std::ostringstream out;
  doc.save(out, "  ");
  return out.str();
}

void answer(httplib::Response& res, int status, bool loggedIn, const std::string& name,
            const std::string& key, const std::string& message) {
  res.status = status;
  // A successful answer carries the session key, which must not stay in a cache.
  res.set_header("Cache-Control", "no-store");
  res.set_content(loginXml(loggedIn, name, key, message), "text/xml; charset=utf-8");
}

std::string trimmed(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t\r\n");
  // Text of whitespace alone has no first character to keep; without this return substr would be
  // called with npos and throw. For " Bob ", b is 1 and the last kept index 3, so 3 - 1 + 1 = 3
  // characters are copied.
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// A missing field and an empty one look the same to the caller; where the difference matters, the
// form is asked with count().
std::string field(const std::map<std::string, std::string>& form, const char* key) {
  const auto it = form.find(key);
  return it == form.end() ? std::string() : it->second;
}

// Reads a form body; on failure the response is already set.
bool readForm(httplib::Response& res, const httplib::ContentReader& reader,
              std::map<std::string, std::string>& form, bool& tooLarge, bool clean = true) {
  std::string body;
  const RequestBody::Result r = RequestBody::read(reader, kFormCap, body);
  tooLarge = r == RequestBody::Result::TooLarge;
  if (r != RequestBody::Result::Ok) {
    // Part of the body may still be unread, and on a kept connection those bytes would be taken
    // for the start of the next request.
    res.set_header("Connection", "close");
    return false;
  }
  form = QueryText::parse(body, true, clean);
  return true;
}

}  // namespace

void AccountHandlers::login(const httplib::Request& req, httplib::Response& res,
                            const httplib::ContentReader& body) const {
  std::map<std::string, std::string> form;
  bool tooLarge = false;
  if (!readForm(res, body, form, tooLarge)) {
    answer(res, tooLarge ? 413 : 400, false, "", "", "The request could not be read.");
    return;
  }
  if (field(form, "type") != "login") {
    answer(res, 400, false, "", "", "Unknown request type.");
    return;
  }
  const std::string name = trimmed(field(form, "name"));
  // A name wins over an e-mail address when both are sent; the store tells the two apart by the
  // '@'.
  const std::string identifier = name.empty() ? trimmed(field(form, "email")) : name;
  // Not trimmed: spaces at either end are part of the password.
  const std::string pass = field(form, "pass");
  if (identifier.empty() || pass.empty()) {
    // Status 200 as for a wrong password: the refusal is told by the XML. Returning before the
    // store means that no failure is recorded and no hashing turn is used.
    answer(res, 200, false, "", "", "A name or e-mail address and a password are needed.");
    return;
  }
  const AccountStore::Login result = accounts_.login(identifier, pass, req.remote_addr);
  switch (result.status) {
    case AccountStore::Login::Status::Ok:
      answer(res, 200, true, result.name, result.key, "");
      break;
    case AccountStore::Login::Status::Wrong:
      answer(res, 200, false, "", "", "The name or e-mail address and password did not match.");
      break;
    case AccountStore::Login::Status::Locked:
      // The whole configured window in seconds, not the time left until the oldest failure ages
      // out.
      res.set_header("Retry-After", std::to_string(lockWindow_.count()));
      answer(res, 429, false, "", "", "Too many failed logins; please try again later.");
      break;
    case AccountStore::Login::Status::Busy:
      res.set_header("Retry-After", "1");
      answer(res, 503, false, "", "", "The server is busy; please try again in a moment.");
      break;
    case AccountStore::Login::Status::Failed:
      answer(res, 500, false, "", "", "The server could not complete the login.");
      break;
  }
}

void AccountHandlers::registrationPage(const httplib::Request&, httplib::Response& res) const {
  res.set_content(HtmlPages::registerForm({}, "", ""), "text/html; charset=utf-8");
}

void AccountHandlers::registration(const httplib::Request&, httplib::Response& res,
                                   const httplib::ContentReader& body) const {
  std::map<std::string, std::string> form;
  bool tooLarge = false;
  // Read as sent: a control character (a NUL, say) in the name or address is refused by the
  // rules below rather than silently dropped into a different name.
  if (!readForm(res, body, form, tooLarge, false)) {
    res.status = tooLarge ? 413 : 400;
    res.set_content(HtmlPages::error(res.status, "The form could not be read."),
                    "text/html; charset=utf-8");
    return;
  }
  const std::string name = trimmed(field(form, "name"));
  const std::string email = trimmed(field(form, "email"));
  // This form was read with cleaning off, while login reads its form with cleaning on, so the
  // password is cleaned here before it is checked and hashed.
  const std::string password = QueryText::cleanText(field(form, "password"));
  std::vector<std::string> problems = AccountRules::nameProblems(name);
  for (std::string& p : AccountRules::emailProblems(email)) problems.push_back(std::move(p));
  for (std::string& p : AccountRules::passwordProblems(password, name, email)) {
    problems.push_back(std::move(p));
  }
  // Compared only when the form sent the field; a post without it is accepted on the one password.
  if (form.count("confirm") && QueryText::cleanText(field(form, "confirm")) != password) {
    problems.push_back("The two passwords are not the same.");
  }
  // Captures the problems by reference, so a sentence added in the switch below still appears on
  // the page. The name and address are cleaned for display, since the refused originals may hold
  // control characters; the password is not passed back.
  auto showForm = [&](int status) {
    res.status = status;
    res.set_content(
        HtmlPages::registerForm(problems, QueryText::cleanText(name), QueryText::cleanText(email)),
        "text/html; charset=utf-8");
  };
  if (!problems.empty()) return showForm(400);
  switch (accounts_.create(name, email, password)) {
    case AccountStore::Created::Ok:
      res.status = 200;
      res.set_content(HtmlPages::registered(name), "text/html; charset=utf-8");
      return;
    case AccountStore::Created::NameTaken:
      problems.push_back("The name \"" + name + "\" is already taken; please choose another one.");
      return showForm(409);
    case AccountStore::Created::EmailTaken:
      problems.push_back("There is already an account with this e-mail address.");
      return showForm(409);
    case AccountStore::Created::Busy:
      res.set_header("Retry-After", "1");
      problems.push_back("The server is busy; please try again in a moment.");
      return showForm(503);
    case AccountStore::Created::Failed:
      problems.push_back("The account could not be created; please try again later.");
      return showForm(500);
  }
}

}  // namespace kvserver
