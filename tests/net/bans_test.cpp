// The ban lists on a moved clock, their file, and two processes banning at
// once.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "net/bans.h"
#include "net/connection.h"
#include "net/ip_clients.h"
#include "platform/secure_random.h"
#include "test_support/temp_folder.h"

namespace {

// Stands still unless a test moves it, so the end of a ban can be checked to a single unit of the
// clock.
uint64_t Now = 133000000000000000ull;
uint64_t Clock() { return Now; }

// The clock hook and the two list counts are process-wide, so they are set before and put back
// after each test. A hook left in place would freeze the ban clock for later tests in the same
// program.
class Bans : public ::testing::Test {
 protected:
  TempProgramFolder folder;
  void SetUp() override {
    FileTimeHook = Clock;
    Now = 133000000000000000ull;
    IPBanCount = UserBanCount = 0;
  }
  void TearDown() override {
    FileTimeHook = nullptr;
    IPBanCount = UserBanCount = 0;
  }
};

// Zero days means half a day; otherwise a day counts 24 hours. For 2 days the ban still holds at
// start + 48 * BanHour - 1 and is over at exactly start + 48 * BanHour, so the end itself is
// outside the ban.
TEST_F(Bans, BansLastTheirTime) {
  const struct {
    int Days;
    uint64_t Hours;  // how long the ban holds
  } cases[] = {{0, 12}, {1, 24}, {2, 48}, {30, 720}};
  for (const auto& t : cases) {
    SCOPED_TRACE(t.Days);
    // The clock goes back to the start after each case, where a ban left from the case before
    // could count again.
    IPBanCount = UserBanCount = 0;
    const uint64_t start = Now;
    AddIPBan(0x0100007Fu, t.Days);
    AddUserBan("Someone", t.Days);
    Now = start + t.Hours * BanHour - 1;
    EXPECT_TRUE(IsIPBanned(0x0100007Fu));
    EXPECT_TRUE(IsUserBanned("someone")) << "no case";
    Now = start + t.Hours * BanHour;
    EXPECT_FALSE(IsIPBanned(0x0100007Fu));
    EXPECT_FALSE(IsUserBanned("Someone"));
    Now = start;
  }
}

TEST_F(Bans, FullListsLoseTheirOldestAndExpiredBansLeaveTheFile) {
  // Adds addresses 1 to MaxIPBans + 1, one more than the list holds, so address 1 has to make
  // room.
  for (int i = 0; i < MaxIPBans + 1; ++i) AddIPBan((uint32_t)i + 1, 1);
  EXPECT_EQ(IPBanCount, MaxIPBans);
  EXPECT_FALSE(IsIPBanned(1)) << "the oldest went";
  EXPECT_TRUE(IsIPBanned(MaxIPBans + 1)) << "never the new one";
  for (int i = 0; i < MaxUserBans + 1; ++i) AddUserBan(("user " + std::to_string(i)).c_str(), 0);
  EXPECT_EQ(UserBanCount, MaxUserBans);
  EXPECT_FALSE(IsUserBanned("user 0"));
  EXPECT_TRUE(IsUserBanned("user 88"));
  // Everything of 0 days ends after 12 hours; at the next change only the
  // new ban is left in the file.
  Now += 13 * BanHour;
  AddUserBan("late", 0);
  // Only the counts in memory are emptied, so what is found after LoadBans must have come from the
  // file.
  IPBanCount = UserBanCount = 0;
  LoadBans();
  EXPECT_EQ(UserBanCount, 1);
  EXPECT_EQ(IPBanCount, MaxIPBans) << "the day-long IP bans hold";
  UnbanUser("LATE");
  EXPECT_FALSE(IsUserBanned("late"));
}

TEST_F(Bans, DamagedFilesLeaveTheListsAsTheyWere) {
  AddIPBan(7, 1);
  AddUserBan("kept", 1);
  // Called with no buffer, WriteBanFile returns the size it needs; the second call fills a buffer
  // of that size.
  std::vector<uint8_t> file((size_t)WriteBanFile(nullptr, 0));
  WriteBanFile(file.data(), (int)file.size());
  // Each entry is a copy of the good file with one thing changed. Bytes 8 to 11 hold the IP count,
  // low byte first: four 0xFF make -1, and 0x10 in byte 11 turns the count of 1 into 0x10000001.
  const struct {
    const char* What;
    std::vector<uint8_t> Bytes;
  } cases[] = {
      {"truncated", std::vector<uint8_t>(file.begin(), file.end() - 1)},
      {"empty", {}},
      {"wrong magic", [&] { auto b = file; b[0] = 'X'; return b; }()},
      {"newer reader needed", [&] { auto b = file; b[7] = 247; return b; }()},
      {"negative count", [&] { auto b = file; b[8] = b[9] = b[10] = b[11] = 0xFF; return b; }()},
      {"count past the end", [&] { auto b = file; b[11] = 0x10; return b; }()},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.What);
    EXPECT_EQ(ReadBanFile(t.Bytes.data(), (int)t.Bytes.size()), 0);
    EXPECT_EQ(IPBanCount, 1);
    EXPECT_EQ(UserBanCount, 1);
  }
  // The same bytes undamaged are accepted, so the refusals above come from the damage alone.
  EXPECT_EQ(ReadBanFile(file.data(), (int)file.size()), 1);
}

TEST_F(Bans, AFileWithMoreRecordsThanTheListsKeepsTheNewest) {
  // 50 IP records in the file's layout: the header of an empty file, then
  // the records by hand.
  std::vector<uint8_t> file((size_t)WriteBanFile(nullptr, 0));
  WriteBanFile(file.data(), (int)file.size());
  // Keeps the first 12 bytes, which end with the IP count; the user count that follows is added
  // again after the records.
  std::vector<uint8_t> big(file.begin(), file.begin() + 12);
  for (int i = 0; i < 50; ++i) {
    uint8_t r[16] = {};
    std::memcpy(r, &i, 4);
    std::memcpy(r + 8, &Now, 8);
    big.insert(big.end(), r, r + 16);
  }
  big[8] = 50;
  big.insert(big.end(), {0, 0, 0, 0});
  ASSERT_EQ(ReadBanFile(big.data(), (int)big.size()), 1);
  EXPECT_EQ(IPBanCount, MaxIPBans);
  // Addresses 0 to 49 were read in file order, so a list from 6 to 49 has dropped the first six.
  EXPECT_EQ(IPBans[0].Address, 6u);
  EXPECT_EQ(IPBans[MaxIPBans - 1].Address, 49u);
}

TEST_F(Bans, ABanMarksTheConnectionItNames) {
  ConnectionCount = 3;
  for (int i = 0; i < 2; ++i) {
    InitIPClientInfo(IPClients[i]);
    // Table entry i belongs to connection i + 1, so the name in entry 1 must mark connection 2 and
    // leave connection 1 alone, though both share one address.
    IPClients[i].ConnIndex = i + 1;
    IPClients[i].TcpPeer.Ip = 0x0100007Fu;  // two guests behind one router
  }
  IPClientCount = 2;
  std::snprintf(IPClients[1].UserName, 24, "Second");
  Connections[1].Leaving = Connections[2].Leaving = 0;
  BanUser("second", 0, 0);
  EXPECT_EQ(Connections[1].Leaving, 0);
  EXPECT_EQ(Connections[2].Leaving, 1);
  RemoveAllIPClients();
  ConnectionCount = 1;
  Connections[2].Leaving = 0;
}

TEST_F(Bans, TwoProcessesBanningAtOnceKeepBoth) {
  pid_t children[2];
  for (int k = 0; k < 2; ++k) {
    children[k] = fork();
    ASSERT_GE(children[k], 0);
    if (children[k] == 0) {
      for (int i = 0; i < 20; ++i) AddUserBan(("p" + std::to_string(k) + " " + std::to_string(i)).c_str(), 1);
      // Ends the child here, without going back into the test runner or running the fixture's
      // cleanup on the folder that the other processes still use.
      _exit(0);
    }
  }
  for (pid_t c : children) {
    int status = 0;
    waitpid(c, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // The children changed only their own copies of the lists, so the parent reads the file. All 2 *
  // 20 names must be there; a child that wrote back just its own list would lose the other's.
  UserBanCount = 0;
  LoadBans();
  EXPECT_EQ(UserBanCount, 40);
}

}  // namespace
