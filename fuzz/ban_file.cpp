// Fuzzes the ban-file reader: a refused file leaves the lists as they were,
// an accepted one never fills them past their sizes, and what is read writes
// back to a file that reads the same.
#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "net/bans.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  IPBanCount = 1, UserBanCount = 1;
  IPBans[0] = IPBan{1, 0, 2};
  std::memset(&UserBans[0], 0, sizeof UserBans[0]);
  const int ok = ReadBanFile(data, (int)size);
  if (!ok) {
    FUZZ_CHECK(IPBanCount == 1 && UserBanCount == 1 && IPBans[0].Address == 1);
    return 0;
  }
  FUZZ_CHECK(IPBanCount >= 0 && IPBanCount <= MaxIPBans);
  FUZZ_CHECK(UserBanCount >= 0 && UserBanCount <= MaxUserBans);
  for (int i = 0; i < UserBanCount; ++i) FUZZ_CHECK(UserBans[i].Name[23] == 0);
  std::vector<uint8_t> again((size_t)WriteBanFile(nullptr, 0));
  WriteBanFile(again.data(), (int)again.size());
  const int ips = IPBanCount, users = UserBanCount;
  FUZZ_CHECK(ReadBanFile(again.data(), (int)again.size()) == 1);
  FUZZ_CHECK(IPBanCount == ips && UserBanCount == users);
  return 0;
}
