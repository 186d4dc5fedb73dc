// Registration on the web page and login through the Transcriber's login script.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <pugixml.hpp>
#include <thread>
#include <vector>

#include "TestServer.h"
#include "server/AccountStore.h"
#include "server/Database.h"
#include "server/HashingQueue.h"

namespace {

using namespace std::chrono_literals;

struct LoginAnswer {
  int status = 0;
  bool loggedIn = false;
  std::string name, key;
};

LoginAnswer login(httplib::Client& c, const std::string& name, const std::string& email,
                  const std::string& pass, const std::string& type = "login") {
  auto res =
      c.Post("/php/transLogin.php",
             httplib::Params{{"name", name}, {"email", email}, {"pass", pass}, {"type", type}});
  LoginAnswer a;
  if (!res) return a;
  a.status = res->status;
  pugi::xml_document doc;
  if (!doc.load_string(res->body.c_str())) return a;
  const pugi::xml_node root = doc.document_element();
  a.loggedIn = std::string(root.child("loggedIn").text().get()) == "true";
  a.name = root.child("loginName").text().get();
  a.key = root.child("key").text().get();
  return a;
}

httplib::Result registerAccount(httplib::Client& c, const std::string& name,
                                const std::string& email, const std::string& password,
                                const std::string& confirm) {
  return c.Post(
      "/register.php",
      httplib::Params{
          {"name", name}, {"email", email}, {"password", password}, {"confirm", confirm}});
}

httplib::Result registerAccount(httplib::Client& c, const std::string& name,
                                const std::string& email, const std::string& password) {
  return registerAccount(c, name, email, password, password);
}

std::vector<std::string> column(const std::filesystem::path& db, const char* sql) {
  std::vector<std::string> out;
  sqlite3* h = nullptr;
  if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(h);
    return out;
  }
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) == SQLITE_OK) {
    while (sqlite3_step(st) == SQLITE_ROW) {
      const void* blob = sqlite3_column_blob(st, 0);
      out.emplace_back(static_cast<const char*>(blob), sqlite3_column_bytes(st, 0));
    }
  }
  sqlite3_finalize(st);
  sqlite3_close(h);
  return out;
}

bool exec(const std::filesystem::path& db, const std::string& sql) {
  sqlite3* h = nullptr;
  const bool ok = sqlite3_open(db.c_str(), &h) == SQLITE_OK &&
                  sqlite3_exec(h, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(h);
  return ok;
}

// Argon2id runs as the server reports them (from its request threads).
struct PasswordWork {
  std::atomic<int> hashes{0}, verifications{0};
  std::function<void(kvserver::PasswordWork)> hook() {
    return [this](kvserver::PasswordWork w) {
      ++(w == kvserver::PasswordWork::Hash ? hashes : verifications);
    };
  }
  int total() const { return hashes + verifications; }
  void reset() { hashes = verifications = 0; }
};

TEST(Registration, PageOffersAFormThatPostsBack) {
  TestServer ts;
  ASSERT_TRUE(ts.started());
  auto c = ts.client();
  auto res = c.Get("/register.php");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_NE(res->get_header_value("Content-Type").find("text/html"), std::string::npos);
  for (const char* needle : {"<form method=\"post\" action=\"/register.php\"", "name=\"name\"",
                             "name=\"email\"", "name=\"password\"", "type=\"password\""}) {
    EXPECT_NE(res->body.find(needle), std::string::npos) << needle;
  }
}

TEST(Registration, RefusesTakenNamesAndWeakPasswordsWithClearMessages) {
  TestServer ts;
  ASSERT_TRUE(ts.started());
  auto c = ts.client();
  auto ok = registerAccount(c, "alice", "alice@example.org", "Green7Tea!");
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->status, 200);
  EXPECT_NE(ok->body.find("Account created"), std::string::npos);

  struct Case {
    std::string name, email, password, confirm;
    int status;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"alice", "other@example.org", "Green7Tea!", "Green7Tea!", 409, "is already taken"},
      {"ALICE", "other@example.org", "Green7Tea!", "Green7Tea!", 409, "is already taken"},
      {"alice2", "ALICE@example.org", "Green7Tea!", "Green7Tea!", 409, "already an account"},
      {"bob", "bob@example.org", "Ab1!", "Ab1!", 400, "at least 8 characters"},
      {"bob", "bob@example.org", "onlylowercase", "onlylowercase", 400, "two kinds"},
      {"bob", "bob@example.org", "password1", "password1", 400, "too common"},
      {"bobby", "x@example.org", "Bobby2024", "Bobby2024", 400, "must not contain your name"},
      {"bob", "bob@example.org", "Blue9Sky!", "Blue9Sky?", 400, "not the same"},
      {"b", "bob@example.org", "Blue9Sky!", "Blue9Sky!", 400, "3 to 32 characters"},
      {"bob@home", "bob@example.org", "Blue9Sky!", "Blue9Sky!", 400, "3 to 32 characters"},
      {"bob", "not-an-address", "Blue9Sky!", "Blue9Sky!", 400, "valid e-mail"},
      // A NUL is refused, not dropped (which would register "bobby").
      {std::string("bob\0by", 6), "bob@example.org", "Blue9Sky!", "Blue9Sky!", 400,
       "3 to 32 characters"},
      {"bob", std::string("bob@exa\0mple.org", 16), "Blue9Sky!", "Blue9Sky!", 400, "valid e-mail"},
  };
  for (const Case& k : cases) {
    auto res = registerAccount(c, k.name, k.email, k.password, k.confirm);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, k.status) << k.name << " / " << k.password;
    EXPECT_NE(res->body.find(k.message), std::string::npos) << k.name << " / " << k.password;
    // The form comes back filled in, without the password.
    EXPECT_EQ(res->body.find("value=\"" + k.password + "\""), std::string::npos);
  }
  // None of the refused attempts created an account.
  EXPECT_EQ(column(ts.dataDir() / "kelvor-server.sqlite3", "SELECT name FROM accounts"),
            std::vector<std::string>{"alice"});
}

TEST(Registration, EchoedValuesAreEscaped) {
  TestServer ts;
  ASSERT_TRUE(ts.started());
  auto c = ts.client();
  auto res = registerAccount(c, "<script>x</script>", "\"><b>@example.org", "Blue9Sky!");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 400);
  EXPECT_EQ(res->body.find("<script>"), std::string::npos);
  EXPECT_EQ(res->body.find("\"><b>"), std::string::npos);
  EXPECT_NE(res->body.find("&lt;script&gt;"), std::string::npos);
}

TEST(Login, RightAndWrongPasswordsByNameOrEmail) {
  TestServer ts;
  ASSERT_TRUE(ts.started());
  auto c = ts.client();
  ASSERT_EQ(registerAccount(c, "Alice", "alice@example.org", "Green7Tea!")->status, 200);

  struct Case {
    std::string name, email, pass;
    bool loggedIn;
  };
  const std::vector<Case> cases = {
      {"Alice", "", "Green7Tea!", true},
      {"alice", "", "Green7Tea!", true},                   // names ignore case
      {"", "ALICE@example.org", "Green7Tea!", true},       // so do addresses
      {"alice@example.org", "", "Green7Tea!", true},       // an address typed as the name
      {"Alice", "wrong@example.org", "Green7Tea!", true},  // the name is what counts
      {"Alice", "", "green7tea!", false},
      {"Alice", "", "", false},
      {"", "", "Green7Tea!", false},
      {"Bob", "", "Green7Tea!", false},
  };
  std::set<std::string> keys;
  for (const Case& k : cases) {
    const LoginAnswer a = login(c, k.name, k.email, k.pass);
    EXPECT_EQ(a.status, 200) << k.name << "/" << k.email << "/" << k.pass;
    EXPECT_EQ(a.loggedIn, k.loggedIn) << k.name << "/" << k.email << "/" << k.pass;
    if (k.loggedIn) {
      EXPECT_EQ(a.name, "Alice");
      EXPECT_TRUE(isLowerHex(a.key, 64)) << a.key;
      keys.insert(a.key);
    } else {
      EXPECT_TRUE(a.key.empty());
    }
  }
  EXPECT_EQ(keys.size(), 5u);  // a fresh key for every login

  EXPECT_EQ(login(c, "Alice", "", "Green7Tea!", "logout").status, 400);

  // Neither the password nor a key is stored as such.
  const auto db = ts.dataDir() / "kelvor-server.sqlite3";
  const auto hashes = column(db, "SELECT password_hash FROM accounts");
  ASSERT_EQ(hashes.size(), 1u);
  EXPECT_EQ(hashes[0].rfind("$argon2id$", 0), 0u);
  EXPECT_EQ(hashes[0].find("Green7Tea!"), std::string::npos);
  const auto stored = column(db, "SELECT key_hash FROM sessions");
  EXPECT_EQ(stored.size(), 5u);
  for (const std::string& k : keys) {
    for (const std::string& s : stored) {
      EXPECT_EQ(s.find(k), std::string::npos);
      EXPECT_NE(s.size(), k.size());
    }
  }
}

TEST(Login, FailedAttemptsAreLimitedPerAccountAndPerAddress) {
  kvserver::ServerOptions o;
  o.loginLimits.maxFailuresPerAccount = 3;
  o.loginLimits.maxFailuresPerAddress = 9;
  TestServer ts(o);
  ASSERT_TRUE(ts.started());
  auto c = ts.client();
  ASSERT_EQ(registerAccount(c, "alice", "alice@example.org", "Green7Tea!")->status, 200);
  ASSERT_EQ(registerAccount(c, "bob", "bob@example.org", "Blue9Sky!")->status, 200);

  // A success clears the account's count.
  for (int i = 0; i < 2; ++i) EXPECT_FALSE(login(c, "alice", "", "guess").loggedIn);
  EXPECT_TRUE(login(c, "alice", "", "Green7Tea!").loggedIn);
  // Three more wrong guesses (by name or address) lock the account, even for the right password.
  EXPECT_FALSE(login(c, "alice", "", "guess").loggedIn);
  EXPECT_FALSE(login(c, "", "alice@example.org", "guess").loggedIn);
  EXPECT_FALSE(login(c, "ALICE", "", "guess").loggedIn);
  const LoginAnswer locked = login(c, "alice", "", "Green7Tea!");
  EXPECT_EQ(locked.status, 429);
  EXPECT_FALSE(locked.loggedIn);
  EXPECT_TRUE(locked.key.empty());
  // Another account is not affected...
  EXPECT_TRUE(login(c, "bob", "", "Blue9Sky!").loggedIn);
  // ...and a name that does not exist locks the same way, so a lock-out tells nothing.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(login(c, "ghost", "", "guess").status, 200);
  EXPECT_EQ(login(c, "ghost", "", "guess").status, 429);
  // One more failure makes nine from this address: now every account is refused from it.
  EXPECT_EQ(login(c, "carol", "", "guess").status, 200);
  const LoginAnswer blocked = login(c, "bob", "", "Blue9Sky!");
  EXPECT_EQ(blocked.status, 429);
  EXPECT_FALSE(blocked.loggedIn);
}

// A login for an unknown name answers like a wrong password and costs the same single Argon2id
// run; starting the server costs none, in a fresh data folder or an existing one.
TEST(Login, UnknownNamesCostWhatWrongPasswordsCostAndStartsCostNothing) {
  const auto root = TestServer::makeTempDir("kv-server-data");
  PasswordWork work;
  kvserver::ServerOptions o;
  o.dataDir = root / "data";
  o.onPasswordWork = work.hook();
  const auto db = o.dataDir / "kelvor-server.sqlite3";
  const auto failed = [](httplib::Client& c, const std::string& name) {
    auto res = c.Post(
        "/php/transLogin.php",
        httplib::Params{{"name", name}, {"email", ""}, {"pass", "Wrong1Guess"}, {"type", "login"}});
    return res ? std::to_string(res->status) + " " + res->body : std::string("no answer");
  };

  std::string wrongPassword;
  {
    TestServer fresh(o);
    ASSERT_TRUE(fresh.started()) << fresh.error();
    EXPECT_EQ(work.total(), 0);
    auto c = fresh.client();
    ASSERT_EQ(registerAccount(c, "alice", "alice@example.org", "Green7Tea!")->status, 200);
    work.reset();
    wrongPassword = failed(c, "alice");
    EXPECT_EQ(wrongPassword.rfind("200 ", 0), 0u) << wrongPassword;
    EXPECT_EQ(work.verifications, 1);
    // The first unknown name in a new folder makes the hash unknown names are checked against:
    // that is its one run.
    EXPECT_EQ(failed(c, "ghost"), wrongPassword);
    EXPECT_EQ(work.total(), 2);
    EXPECT_EQ(failed(c, "ghost2"), wrongPassword);
    EXPECT_EQ(work.hashes, 1);
    EXPECT_EQ(work.verifications, 2);
  }

  // The next start reads that hash back.
  work.reset();
  {
    TestServer again(o);
    ASSERT_TRUE(again.started()) << again.error();
    EXPECT_EQ(work.total(), 0);
    auto c = again.client();
    EXPECT_EQ(failed(c, "nobody"), wrongPassword);
    EXPECT_EQ(work.hashes, 0);
    EXPECT_EQ(work.verifications, 1);
  }

  // A damaged one, or one cheaper than a real check, is made again.
  for (const char* stored :
       {"garbage",
        "$argon2id$v=19$m=8,t=1,p=1$o1YApqEwW5j5OcGfIOqavA$wOqG+44SeavsZChgt8O+o6h9dY9bHX"
        "3jouiQNvlmImA"}) {
    ASSERT_TRUE(exec(db, std::string("UPDATE server_state SET value = '") + stored + "'"));
    work.reset();
    TestServer damaged(o);
    ASSERT_TRUE(damaged.started()) << damaged.error();
    auto c = damaged.client();
    EXPECT_EQ(failed(c, "nobody"), wrongPassword) << stored;
    EXPECT_EQ(work.hashes, 1) << stored;
    EXPECT_EQ(work.verifications, 0) << stored;
    EXPECT_NE(column(db, "SELECT value FROM server_state"), std::vector<std::string>{stored});
  }
  std::filesystem::remove_all(root);
}

}  // namespace

namespace {

// Holds every Argon2id run at its start while closed, as a slow machine would.
struct SlowHashing {
  std::mutex m;
  std::condition_variable cv;
  bool open = true;
  int started = 0;
  std::function<void(kvserver::PasswordWork)> hook() {
    return [this](kvserver::PasswordWork) {
      std::unique_lock lock(m);
      ++started;
      cv.notify_all();
      cv.wait(lock, [this] { return open; });
    };
  }
  void close() {
    std::lock_guard lock(m);
    open = false;
  }
  void release() {
    {
      std::lock_guard lock(m);
      open = true;
    }
    cv.notify_all();
  }
  void waitForStarted(int n) {
    std::unique_lock lock(m);
    cv.wait_for(lock, std::chrono::seconds(30), [&] { return started >= n; });
  }
};

// While a hash runs, what needs none is answered at once: a locked-out login, a login that finds
// the queue full, a second guess at the account being checked, and static content.
TEST(Login, HashingWaitsForNobodyElse) {
  SlowHashing slow;
  kvserver::ServerOptions o;
  o.passwordWorkers = 1;
  o.passwordQueue = 0;
  o.loginLimits.maxFailuresPerAccount = 1;
  o.onPasswordWork = slow.hook();
  TestServer ts(o);
  ASSERT_TRUE(ts.started()) << ts.error();
  auto c = ts.client();
  ASSERT_EQ(registerAccount(c, "alice", "alice@example.org", "Green7Tea!")->status, 200);
  ASSERT_EQ(registerAccount(c, "bob", "bob@example.org", "Blue9Sky!")->status, 200);
  EXPECT_EQ(login(c, "mallory", "", "guess").status, 200);  // one failure locks this name

  slow.close();
  const int before = slow.started;
  auto guess = std::async(std::launch::async, [&] {
    auto other = ts.client();
    return login(other, "alice", "", "guess");
  });
  slow.waitForStarted(before + 1);
  auto quick = ts.client();
  quick.set_read_timeout(5);  // each of these must not wait for the hash
  EXPECT_EQ(login(quick, "mallory", "", "guess").status, 429);     // locked: no hash needed
  EXPECT_EQ(login(quick, "alice", "", "Green7Tea!").status, 429);  // the pending guess counts
  const LoginAnswer busy = login(quick, "bob", "", "Blue9Sky!");
  EXPECT_EQ(busy.status, 503);
  EXPECT_FALSE(busy.loggedIn);
  auto list = quick.Get("/xml/demoSongList.php");
  ASSERT_TRUE(list);
  EXPECT_EQ(list->status, 200);

  slow.release();
  EXPECT_FALSE(guess.get().loggedIn);
  EXPECT_TRUE(login(c, "bob", "", "Blue9Sky!").loggedIn);
}

// A client with no recent failures takes the place of a guessing one in a full queue.
TEST(Login, ARealUserGoesBeforeGuessers) {
  SlowHashing slow;
  kvserver::ServerOptions o;
  o.passwordWorkers = 1;
  o.passwordQueue = 1;
  o.trustedProxy = "127.0.0.1";  // so the test can speak for several addresses
  o.onPasswordWork = slow.hook();
  TestServer ts(o);
  ASSERT_TRUE(ts.started()) << ts.error();
  const auto from = [&](const std::string& address, const std::string& name,
                        const std::string& pass) {
    auto c = ts.client();
    auto res = c.Post("/php/transLogin.php", {{"X-Forwarded-For", address}},
                      "name=" + name + "&email=&pass=" + pass + "&type=login",
                      "application/x-www-form-urlencoded");
    LoginAnswer a;
    if (!res) return a;
    a.status = res->status;
    a.loggedIn = res->body.find("<loggedIn>true</loggedIn>") != std::string::npos;
    return a;
  };
  auto c = ts.client();
  ASSERT_EQ(registerAccount(c, "alice", "alice@example.org", "Green7Tea!")->status, 200);
  EXPECT_EQ(from("192.0.2.66", "x1", "guess").status, 200);  // this address has failed before

  slow.close();
  const int before = slow.started;
  auto running = std::async(std::launch::async, [&] { return from("192.0.2.66", "x2", "guess"); });
  slow.waitForStarted(before + 1);
  auto waiting = std::async(std::launch::async, [&] { return from("192.0.2.66", "x3", "guess"); });
  auto real =
      std::async(std::launch::async, [&] { return from("192.0.2.7", "alice", "Green7Tea!"); });
  // Whichever came first, the guess is the one turned away.
  EXPECT_EQ(waiting.get().status, 503);
  slow.release();
  EXPECT_TRUE(real.get().loggedIn);
  EXPECT_EQ(running.get().status, 200);
}

// Turns at the hash: urgent ones go first and, in a full queue, take the place of the last other.
TEST(Login, HashingQueueTurns) {
  kvserver::HashingQueue queue(1, 2);
  std::mutex m;
  std::condition_variable cv;
  bool finish = false;
  std::vector<std::string> order;
  const auto take = [&](const std::string& who, bool urgent) {
    return std::async(std::launch::async, [&, who, urgent] {
      const kvserver::HashingQueue::Turn turn(queue, urgent);
      if (!turn.granted()) return false;
      std::unique_lock lock(m);
      order.push_back(who);
      cv.notify_all();
      cv.wait(lock, [&] { return finish; });
      return true;
    });
  };
  const auto waitFor = [&](size_t n) {
    // A thread that has not reached the queue yet, on a busy machine: up to half a minute.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (queue.waiting() != n && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(1ms);
    return queue.waiting() == n;
  };
  auto running = take("running", false);
  {
    std::unique_lock lock(m);
    cv.wait_for(lock, 30s, [&] { return !order.empty(); });
  }
  auto first = take("first", false);
  ASSERT_TRUE(waitFor(1));
  auto second = take("second", false);
  ASSERT_TRUE(waitFor(2));
  EXPECT_FALSE(kvserver::HashingQueue::Turn(queue, false).granted());  // full
  auto urgent = take("urgent", true);
  EXPECT_FALSE(second.get());  // its place went to the urgent one
  EXPECT_EQ(queue.waiting(), 2u);
  {
    std::lock_guard lock(m);
    finish = true;
  }
  cv.notify_all();
  EXPECT_TRUE(running.get());
  EXPECT_TRUE(urgent.get());
  EXPECT_TRUE(first.get());
  EXPECT_EQ(order, (std::vector<std::string>{"running", "urgent", "first"}));
}

// A session key names its account until the session's lifetime has passed.
TEST(Login, SessionsExpire) {
  const auto root = TestServer::makeTempDir("kv-server-data");
  kvserver::Database db;
  std::string error;
  ASSERT_TRUE(db.open(root / "accounts.sqlite3", &error)) << error;
  int64_t now = 1'800'000'000;
  kvserver::AccountStore::Settings settings;
  settings.sessionLifetime = std::chrono::hours(1);
  settings.now = [&] { return now; };
  kvserver::AccountStore accounts(db, settings);
  ASSERT_TRUE(accounts.init(&error)) << error;
  ASSERT_EQ(accounts.create("alice", "alice@example.org", "Green7Tea!"),
            kvserver::AccountStore::Created::Ok);
  const auto first = accounts.login("alice", "Green7Tea!", "192.0.2.1");
  ASSERT_EQ(first.status, kvserver::AccountStore::Login::Status::Ok);
  EXPECT_EQ(accounts.sessionOwner(first.key), "alice");
  EXPECT_EQ(accounts.sessionOwner(std::string(first.key.size(), '0')), "");

  now += 3599;
  const auto second = accounts.login("alice", "Green7Tea!", "192.0.2.1");
  EXPECT_EQ(accounts.sessionOwner(first.key), "alice");
  now += 2;
  EXPECT_EQ(accounts.sessionOwner(first.key), "");  // an hour old
  EXPECT_EQ(accounts.sessionOwner(second.key), "alice");
  std::filesystem::remove_all(root);
}

}  // namespace
