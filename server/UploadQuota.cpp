/*
 * Limits each address by the sum of two things: rows in the database for uploads that ended, and
 * claims in memory for uploads still arriving. An upload goes through begin, then fits as its
 * bytes come in, then end, which swaps the claim for a row with the bytes received. Where both
 * locks are needed, mutex_ is taken before the database's; keep that order, or two threads can
 * deadlock.
 */
#include "server/UploadQuota.h"

#include <algorithm>

#include "server/Database.h"
#include "server/Statement.h"

namespace kvserver {

namespace {

constexpr const char* kSchema = R"sql(
BEGIN;
CREATE TABLE IF NOT EXISTS upload_traffic (
  address TEXT NOT NULL,
  at INTEGER NOT NULL,
  bytes INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS upload_traffic_address ON upload_traffic(address, at);
COMMIT;
)sql";

}  // namespace

UploadQuota::UploadQuota(Database& db, uint64_t bytesPerHour, std::function<int64_t()> now)
    : db_(db), bytesPerHour_(bytesPerHour), now_(std::move(now)) {}

bool UploadQuota::init(std::string* error) {
  std::lock_guard lock(db_.mutex());
  return db_.execScript(kSchema, error);
}

// Called with mutex_ held, because it reads claimed_. Expired rows of every address are deleted
// first, so the sum needs no time condition.
uint64_t UploadQuota::used(const std::string& address, int64_t now) {
  std::lock_guard lock(db_.mutex());
  Statement(db_, "DELETE FROM upload_traffic WHERE at <= ?1").bind(1, now - kWindowSeconds).run();
  Statement q(db_, "SELECT COALESCE(SUM(bytes), 0) FROM upload_traffic WHERE address = ?1");
  q.bind(1, address);
  const int64_t sum = q.row() ? q.integer(0) : 0;
  const auto it = claimed_.find(address);
  return static_cast<uint64_t>(std::max<int64_t>(sum, 0)) + (it == claimed_.end() ? 0 : it->second);
}

bool UploadQuota::begin(const std::string& address, uint64_t announced) {
  std::lock_guard lock(mutex_);
  if (bytesPerHour_ > 0) {
    const uint64_t u = used(address, now_());
    // Testing u first keeps the subtraction from wrapping below zero. With a limit of 100 and 70
    // used, 30 announced bytes pass and 31 do not.
    if (u >= bytesPerHour_ || announced > bytesPerHour_ - u) return false;
  }
  claimed_[address] += announced;
  return true;
}

bool UploadQuota::fits(const std::string& address, uint64_t announced, uint64_t received) {
  if (bytesPerHour_ == 0 || received <= announced) return true;
  std::lock_guard lock(mutex_);
  // The claim is already part of used, so only the excess over it is added.
  return used(address, now_()) + (received - announced) <= bytesPerHour_;
}

void UploadQuota::end(const std::string& address, uint64_t announced, uint64_t received) {
  std::lock_guard lock(mutex_);
  auto it = claimed_.find(address);
  if (it != claimed_.end()) {
    it->second -= std::min(it->second, announced);
    if (it->second == 0) claimed_.erase(it);
  }
  if (received == 0) return;
  std::lock_guard dbLock(db_.mutex());
  Statement(db_, "INSERT INTO upload_traffic (address, at, bytes) VALUES (?1, ?2, ?3)")
      .bind(1, address)
      .bind(2, now_())
      .bind(3, static_cast<int64_t>(received))
      .run();
}

int64_t UploadQuota::retryAfter(const std::string& address) {
  const int64_t now = now_();
  std::lock_guard lock(db_.mutex());
  Statement q(db_,
              "SELECT COALESCE(MIN(at), ?3) FROM upload_traffic WHERE address = ?1 AND at > ?2");
  q.bind(1, address).bind(2, now - kWindowSeconds).bind(3, now);
  const int64_t oldest = q.row() ? q.integer(0) : now;
  // A row 3000 seconds old gives 600; with no rows the answer is the whole window.
  return std::clamp<int64_t>(oldest + kWindowSeconds - now, 60, kWindowSeconds);
}

}  // namespace kvserver
