/*
 * Builds complete HTML pages as strings, without templates or state. Each public page assembles a
 * body and passes it to page, which wraps it in the shared head and style sheet. Text from outside
 * goes through escape at the point where it is put into the markup, because page cannot tell it
 * from the tags around it.
 */
#include "server/HtmlPages.h"

namespace kvserver {

// Works in a single pass over the input, so the '&' of an entity just written is not escaped
// again: "<b> & c" becomes "&lt;b&gt; &amp; c". Both quote signs are covered because registerForm
// puts the result inside attribute values. Other bytes are copied unchanged, which leaves UTF-8
// sequences whole.
std::string HtmlPages::escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// The title is escaped here but the body is inserted as it is, since it holds markup. A caller
// must therefore escape every outside value in the body, and must not escape the title, or "&"
// would show up as "&amp;".
std::string HtmlPages::page(std::string_view title, std::string_view body) {
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
  out += escape(title);
  out +=
      "</title>\n<style>\n"
      "body{font-family:Lato,Helvetica,Arial,sans-serif;max-width:36em;margin:2em auto;"
      "padding:0 1em;color:#222;background:#f4f4f4;line-height:1.5}\n"
      "h1{font-size:1.6em;color:#333}\n"
      "form{background:#fff;padding:1.2em;border-radius:6px;box-shadow:0 1px 3px #0002}\n"
      "label{display:block;margin-top:.8em;font-weight:bold}\n"
      "input{width:100%;box-sizing:border-box;padding:.5em;font-size:1em;border:1px solid #bbb;"
      "border-radius:4px}\n"
      "button{margin-top:1.2em;padding:.6em 1.4em;font-size:1em;border:0;border-radius:4px;"
      "background:#0a7;color:#fff;cursor:pointer}\n"
      ".errors{background:#fdd;border:1px solid #c66;padding:.6em 1em;border-radius:4px}\n"
      ".hint{color:#666;font-size:.9em}\n"
      "</style>\n</head>\n<body>\n";
  out += body;
  out += "\n</body>\n</html>\n";
  return out;
}

// Constant text, so it may use tags and entities such as &middot; directly.
std::string HtmlPages::home() {
  return page("Kelvor",
              "<h1>Kelvor</h1>\n"
              "<p>Kelvor is a music-practice app with three tools: the Computer Room (a step "
              "synthesizer), the Mixer/Recorder (a loop mixer that records over loops) and the "
              "Transcriber (slow songs down and play along).</p>\n"
              "<p>This server hosts the loop-mixer songs, the Transcriber's demo songs and your "
              "uploads.</p>\n"
              "<p><a href=\"/register.php\">Create an account</a> &middot; "
              "<a href=\"/brivvle/\">Brivvle</a></p>");
}

std::string HtmlPages::brivvle() {
  return page("Brivvle",
              "<h1>Brivvle</h1>\n"
              "<p>Brivvle is the other product of the people who make Kelvor.</p>\n"
              "<p><a href=\"/\">Back to Kelvor</a></p>");
}

// Serves both the first visit, with an empty error list, and the return after a refused attempt,
// when name and email are filled in again. The passwords are not among the parameters, so they
// have to be typed anew.
std::string HtmlPages::registerForm(const std::vector<std::string>& errors, std::string_view name,
                                    std::string_view email) {
  std::string body = "<h1>Create a Kelvor account</h1>\n";
  if (!errors.empty()) {
    body += "<div class=\"errors\" role=\"alert\"><ul>\n";
    for (const std::string& e : errors) body += "<li>" + escape(e) + "</li>\n";
    body += "</ul></div>\n";
  }
  // required, minlength and maxlength are checked by the browser alone; a request sent without
  // this form skips them, so they do not replace the server's own check. The limits 3, 32 and 8
  // also appear in the hint texts and must be changed there too.
  body +=
      "<form method=\"post\" action=\"/register.php\">\n"
      "<label for=\"name\">Name</label>\n"
      "<input id=\"name\" name=\"name\" required minlength=\"3\" maxlength=\"32\" "
      "autocomplete=\"username\" value=\"" +
      escape(name) +
      "\">\n"
      "<span class=\"hint\">3 to 32 letters, digits, '.', '_' or '-'.</span>\n"
      "<label for=\"email\">E-mail address</label>\n"
      "<input id=\"email\" name=\"email\" type=\"email\" required autocomplete=\"email\" value=\"" +
      escape(email) +
      "\">\n"
      "<label for=\"password\">Password</label>\n"
      "<input id=\"password\" name=\"password\" type=\"password\" required minlength=\"8\" "
      "autocomplete=\"new-password\">\n"
      "<span class=\"hint\">At least 8 characters, mixing letters with digits or other "
      "signs.</span>\n"
      "<label for=\"confirm\">Password again</label>\n"
      "<input id=\"confirm\" name=\"confirm\" type=\"password\" required "
      "autocomplete=\"new-password\">\n"
      "<button type=\"submit\">Create account</button>\n"
      "</form>";
  return page("Create a Kelvor account", body);
}

// The body is a temporary string that page sees through a string_view; this works because page
// copies it before the statement ends.
std::string HtmlPages::registered(std::string_view name) {
  return page("Account created",
              "<h1>Account created</h1>\n<p>Welcome, " + escape(name) +
                  ". You can now log in from the Transcriber with your name or your e-mail "
                  "address.</p>\n<p><a href=\"/\">Back to Kelvor</a></p>");
}

// The status needs no escaping, as to_string yields only digits and perhaps a minus sign. With 404
// both the title and the heading read "Error 404".
std::string HtmlPages::error(int status, std::string_view message) {
  return page("Error " + std::to_string(status),
              "<h1>Error " + std::to_string(status) + "</h1>\n<p>" + escape(message) + "</p>");
}

}  // namespace kvserver
