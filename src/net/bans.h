// The host's bans by IPv4 address and by user name, each with its expiry,
// kept in "data\misc\bans.ban" (shared by every host on the computer: the
// file is read again before each change, under a lock beside it). Times are
// Windows file times (100-ns units since 1601) of the system clock.
#pragma once
#include <cstdint>

enum { MaxIPBans = 44, MaxUserBans = 88 };
extern const uint64_t BanHour;  // 36,000,000,000 units

struct IPBan {
  uint32_t Address;  // as in the socket address (network order bytes)
  uint32_t Unused;
  uint64_t Base;     // holds while now - Base is below 12 hours
};
struct UserBan {
  char Name[24];
  uint64_t Start;
  int32_t Hours;  // 24 x days, 12 for a ban of 0 days
  int32_t Unused;
};

extern IPBan IPBans[MaxIPBans];
extern int IPBanCount;
extern UserBan UserBans[MaxUserBans];
extern int UserBanCount;
extern const char* BanFilePath;  // "data\misc\bans.ban"

// Reads the file: a missing, damaged or truncated file leaves the lists as
// they are (a file with more records than a list holds keeps the newest);
// then drops the expired bans. 1 when the file was read.
int LoadBans();
// The lists in the file's layout (n bytes written into out when it is big
// enough); ReadBanFile is the reader LoadBans uses, 1 when the bytes are a
// whole ban file (the lists are then replaced).
int WriteBanFile(uint8_t* out, int size);
int ReadBanFile(const uint8_t* data, int n);
int SaveBans();
void DropExpiredBans();
// Each loads, adds (the oldest goes when the list is full) and saves under
// the lock.
void AddIPBan(uint32_t address, int days);
void AddUserBan(const char* name, int days);
// The store flag bans (with its line); either way the connection of that
// address or user name (no case) is marked leaving.
void BanConnection(uint32_t address, int store, int days);
void BanUser(const char* name, int store, int days);
int IsIPBanned(uint32_t address);
int IsUserBanned(const char* name);
void UnbanUser(const char* name);
void RemoveIPBan(int i);
void RemoveUserBan(int i);
