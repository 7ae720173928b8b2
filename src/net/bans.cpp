/*
 * Keeps two arrays of bans in the order they were added and mirrors them in one small binary file.
 * A change takes the lock, reloads the file, edits the arrays and writes them back, so that bans
 * stored by another host are not lost. Expiry is worked out from the system clock when the lists
 * are loaded or an address is tested. Banning somebody who is connected only sets a Leaving mark
 * on the connection here.
 */
#include "net/bans.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "net/connection.h"
#include "net/ip_clients.h"
#include "platform/file_lock.h"
#include "platform/files.h"
#include "platform/secure_random.h"
#include "ui/message_lines.h"

const uint64_t BanHour = 36000000000ull;
IPBan IPBans[MaxIPBans];
int IPBanCount = 0;
UserBan UserBans[MaxUserBans];
int UserBanCount = 0;
const char* BanFilePath = "data\\misc\\bans.ban";

namespace {

const char Magic[6] = {'K', 'V', 'O', 'B', 'A', 'N'};
// OldestReader is written to byte 7 and is also the highest value ReadBanFile accepts there. The
// record sizes are the file's layout and must stay in step with the offsets used below.
enum { Version = 0, OldestReader = 246, HeaderSize = 8, IPRecord = 16, UserRecord = 40 };

// Numbers are built byte by byte, lowest first, so the file does not depend on the machine's byte
// order or alignment.
uint32_t Get32(const uint8_t* p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24; }
uint64_t Get64(const uint8_t* p) { return Get32(p) | (uint64_t)Get32(p + 4) << 32; }
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = (uint8_t)(v >> 8 * i);
}
void Put64(uint8_t* p, uint64_t v) { Put32(p, (uint32_t)v), Put32(p + 4, (uint32_t)(v >> 32)); }

// A signed difference: a ban whose base lies in the future (a ban of days)
// holds until the base is 12 hours past.
int Holds(uint64_t start, uint64_t length, uint64_t now) { return (int64_t)(now - start) < (int64_t)length; }

void MakeFolder() {
  CreateDirectoryA("data");
  CreateDirectoryA("data\\misc");
}

// The folder must exist before the lock file can be made in it. Loading after the lock is taken
// means the change starts from the newest saved lists.
void LockedLoad(int* lock) {
  MakeFolder();
  *lock = LockFileExclusive("data\\misc\\bans.lck");
  LoadBans();
}

void SaveAndUnlock(int lock) {
  SaveBans();
  UnlockFile(lock);
}

// Marks the first matching guest and stops. Entries whose connection index is 0, negative or past
// the table are passed over before the index is used.
void MarkLeaving(int (*match)(const IPClientInfo&, const void*), const void* key) {
  for (int i = 0; i < IPClientCount; ++i) {
    const IPClientInfo& e = IPClients[i];
    const int conn = e.ConnIndex;
    if (conn <= 0 || conn >= ConnectionCount || !match(e, key)) continue;
    Connections[conn].Leaving = 1;
    return;
  }
}

}  // namespace

int WriteBanFile(uint8_t* out, int size) {
  const int n = HeaderSize + 4 + IPBanCount * IPRecord + 4 + UserBanCount * UserRecord;
  // A null buffer asks for the size, as SaveBans does: one address and two names need 8 + 4 + 16 +
  // 4 + 80 = 112 bytes.
  if (!out || size < n) return n;
  std::memcpy(out, Magic, 6);
  out[6] = Version, out[7] = OldestReader;
  uint8_t* p = out + HeaderSize;
  Put32(p, (uint32_t)IPBanCount), p += 4;
  for (int i = 0; i < IPBanCount; ++i, p += IPRecord) {
    std::memcpy(p, &IPBans[i].Address, 4);
    Put32(p + 4, 0);
    Put64(p + 8, IPBans[i].Base);
  }
  Put32(p, (uint32_t)UserBanCount), p += 4;
  for (int i = 0; i < UserBanCount; ++i, p += UserRecord) {
    // Clearing the record first leaves the name's 24th byte and the last four bytes zero.
    std::memset(p, 0, UserRecord);
    std::memcpy(p, UserBans[i].Name, 23);
    Put64(p + 24, UserBans[i].Start);
    Put32(p + 32, (uint32_t)UserBans[i].Hours);
  }
  return n;
}

int ReadBanFile(const uint8_t* data, int n) {
  // The smallest file is 16 bytes, the header and two zero counts.
  if (n < HeaderSize + 8 || std::memcmp(data, Magic, 6) != 0 || OldestReader < data[7]) return 0;
  const uint8_t* p = data + HeaderSize;
  const uint8_t* end = data + n;
  const int32_t ips = (int32_t)Get32(p);
  p += 4;
  // The product is taken in 64 bits so that a huge count cannot wrap, and the 4 keeps room for the
  // user count that follows. Both counts are checked before either list is touched, so a refused
  // file changes nothing.
  if (ips < 0 || (int64_t)ips * IPRecord > end - p - 4) return 0;
  const uint8_t* ipAt = p;
  p += (int64_t)ips * IPRecord;
  const int32_t users = (int32_t)Get32(p);
  p += 4;
  if (users < 0 || (int64_t)users * UserRecord > end - p) return 0;
  // More records than a list holds: the newest (the last) are kept.
  const int ipSkip = ips > MaxIPBans ? ips - MaxIPBans : 0;
  // With 50 stored addresses and room for 44, the first 6 are skipped.
  IPBanCount = ips - ipSkip;
  for (int i = 0; i < IPBanCount; ++i) {
    const uint8_t* r = ipAt + (int64_t)(ipSkip + i) * IPRecord;
    std::memcpy(&IPBans[i].Address, r, 4);
    IPBans[i].Unused = 0;
    IPBans[i].Base = Get64(r + 8);
  }
  const int userSkip = users > MaxUserBans ? users - MaxUserBans : 0;
  UserBanCount = users - userSkip;
  for (int i = 0; i < UserBanCount; ++i) {
    const uint8_t* r = p + (int64_t)(userSkip + i) * UserRecord;
    std::memcpy(UserBans[i].Name, r, 24);
    // The file's name field need not end in a zero, and the comparisons and copies rely on one.
    UserBans[i].Name[23] = 0;
    UserBans[i].Start = Get64(r + 24);
    UserBans[i].Hours = (int32_t)Get32(r + 32);
    UserBans[i].Unused = 0;
  }
  return 1;
}

int LoadBans() {
  FILE* f = OpenFile(BanFilePath, "rb");
  if (!f) return 0;
  std::vector<uint8_t> data;
  // Reading stops once about 1 MB is held, far more than full lists need, which also keeps the
  // size within an int.
  uint8_t buffer[4096];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, f)) > 0 && data.size() < (1u << 20)) data.insert(data.end(), buffer, buffer + got);
  fclose(f);
  const int ok = ReadBanFile(data.data(), (int)data.size());
  if (!ok) AddErrorMessage("Ban file is damaged - bans kept as they were");
  DropExpiredBans();
  return ok;
}

int SaveBans() {
  std::vector<uint8_t> data((size_t)WriteBanFile(nullptr, 0));
  WriteBanFile(data.data(), (int)data.size());
  MakeFolder();
  char temp[64];
  // The lists go to a temporary file which replaces the real one only when wholly written and
  // synced. IsUserBanned loads without the lock, so the real file should not be seen half written.
  std::snprintf(temp, sizeof temp, "%s.new", BanFilePath);
  FILE* f = OpenFile(temp, "wb");
  if (!f) return 0;
  const int written = fwrite(data.data(), 1, data.size(), f) == data.size() && SyncFile(f);
  fclose(f);
  if (!written || !MoveFileReplace(temp, BanFilePath)) {
    DeleteFileA(temp);
    AddErrorMessage("Could not save bans");
    return 0;
  }
  return 1;
}

void DropExpiredBans() {
  const uint64_t now = SystemFileTime();
  // Packs the kept bans towards the front in place. Their order must survive, because index 0 is
  // the one dropped when a list is full.
  int n = 0;
  for (int i = 0; i < IPBanCount; ++i)
    if (Holds(IPBans[i].Base, 12 * BanHour, now)) IPBans[n++] = IPBans[i];
  IPBanCount = n;
  n = 0;
  for (int i = 0; i < UserBanCount; ++i)
    if (UserBans[i].Hours > 0 && Holds(UserBans[i].Start, (uint64_t)UserBans[i].Hours * BanHour, now)) UserBans[n++] = UserBans[i];
  UserBanCount = n;
}

void AddIPBan(uint32_t address, int days) {
  if (days < 0) days = 0;
  int lock;
  LockedLoad(&lock);
  DropExpiredBans();
  if (IPBanCount >= MaxIPBans) RemoveIPBan(0);
  const uint64_t now = SystemFileTime();
  // An address record has no length, so a longer ban moves its base into the future: 2 days give
  // now + 36 hours, and the fixed 12 hours then end it at 48. The signed difference in Holds makes
  // such a base count as still running.
  IPBans[IPBanCount++] = IPBan{address, 0, days ? now + (uint64_t)days * 24 * BanHour - 12 * BanHour : now};
  SaveAndUnlock(lock);
}

void AddUserBan(const char* name, int days) {
  if (days < 0) days = 0;
  int lock;
  LockedLoad(&lock);
  DropExpiredBans();
  if (UserBanCount >= MaxUserBans) RemoveUserBan(0);
  UserBan& b = UserBans[UserBanCount++];
  std::memset(&b, 0, sizeof b);
  std::snprintf(b.Name, sizeof b.Name, "%.23s", name);
  b.Start = SystemFileTime();
  // A name record carries its own length, so Start is simply the present time.
  b.Hours = days ? 24 * days : 12;
  SaveAndUnlock(lock);
}

void BanConnection(uint32_t address, int store, int days) {
  if (store) {
    AddIPBan(address, days);
    if (days == 0) AddInfoMessage("12 hour ban imposed on IP address");
  }
  // MarkLeaving takes a plain function pointer, so the lambda captures nothing and gets the
  // address through key.
  MarkLeaving([](const IPClientInfo& e, const void* key) { return (int)(e.TcpPeer.Ip == *(const uint32_t*)key); }, &address);
}

void BanUser(const char* name, int store, int days) {
  if (!name || !name[0]) return;
  if (store) {
    AddUserBan(name, days);
    if (days == 0) AddInfoMessage("12 hour ban imposed on user name");
    else if (days == 1) AddInfoMessage("User is banned for 1 day");
    else AddMessageFormat("User is banned for %d days", days);
  }
  MarkLeaving([](const IPClientInfo& e, const void* key) {
    // Entries without a user name yet are never matched.
    return (int)(e.UserName[0] && strncasecmp(e.UserName, (const char*)key, 24) == 0);
  }, name);
}

int IsIPBanned(uint32_t address) {
  // Tests the lists in memory without reading the file, whereas IsUserBanned loads it at each
  // call.
  DropExpiredBans();
  for (int i = 0; i < IPBanCount; ++i)
    if (IPBans[i].Address == address) return 1;
  return 0;
}

int IsUserBanned(const char* name) {
  if (!name || !name[0]) return 0;
  LoadBans();
  for (int i = 0; i < UserBanCount; ++i)
    if (strncasecmp(UserBans[i].Name, name, 24) == 0) return 1;
  return 0;
}

void UnbanUser(const char* name) {
  int lock;
  LockedLoad(&lock);
  // Goes backwards because RemoveUserBan shifts the later entries down. The same name can be
  // stored more than once, and each copy is removed.
  for (int i = UserBanCount - 1; i >= 0; --i)
    if (strncasecmp(UserBans[i].Name, name, 24) == 0) RemoveUserBan(i);
  SaveAndUnlock(lock);
}

void RemoveIPBan(int i) {
  if (i < 0 || i >= IPBanCount) return;
  // The ranges overlap, hence memmove; for the last entry the length is 0.
  std::memmove(IPBans + i, IPBans + i + 1, sizeof(IPBan) * (size_t)(IPBanCount - i - 1));
  --IPBanCount;
}

void RemoveUserBan(int i) {
  if (i < 0 || i >= UserBanCount) return;
  std::memmove(UserBans + i, UserBans + i + 1, sizeof(UserBan) * (size_t)(UserBanCount - i - 1));
  --UserBanCount;
}
