// The connections' race votes, the host's restart check, the guests' request
// pace, and the kick and ban votes, as tables of sessions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frame/globals.h"
#include "net/connection.h"
#include "net/game_blocks.h"
#include "net/ip_clients.h"
#include "net/kick_votes.h"
#include "net/net_session.h"
#include "net/online_session.h"
#include "race/race.h"
#include "race/votes.h"
#include "test_support/last_message.h"
#include "test_support/temp_folder.h"
#include "ui/message_lines.h"

namespace {

// The hook copies the bytes it is shown, so a test can read a packet after the sender's buffer is
// gone. Index -1 goes to Queued and every other index to Sent, which lets a test tell a queued
// reply from one addressed to a single connection.
std::vector<std::vector<uint8_t>> Queued, Sent;
void Watch(int index, const void* data, int length) {
  const uint8_t* p = (const uint8_t*)data;
  (index == -1 ? Queued : Sent).push_back(std::vector<uint8_t>(p, p + length));
}

class Votes : public ::testing::Test {
 protected:
  Race race;
  int session = 0;  // ProcessVotes needs one; no action runs in these tests
  void SetUp() override {
    ClearMessages();
    Queued.clear(), Sent.clear();
    OnlinePacketHook = Watch;
    CurrentRace = &race;
    GameState = 2;
    OnlineMode = ONLINE_HOST;
    IsHost = 1;
    CancelVotes();
    CancelKickVote();
  }
  // The race is a member of the fixture and the hook writes to this file's vectors, so both global
  // pointers are dropped before the next test starts.
  void TearDown() override {
    OnlinePacketHook = nullptr;
    CurrentRace = nullptr;
    GameState = 1;
    OnlineMode = ONLINE_NONE;
    CancelVotes();
    CancelKickVote();
    RemoveAllIPClients();
    InitGameSession(1, 0);
  }
  // Connection i gets UCID i + 1, so a vote naming UCID 3 is aimed at connection 2. Player ids
  // start at 10, which keeps them apart from connection indices and slot numbers.
  void Session(int connections, std::initializer_list<int> owners) {
    InitGameSession(connections, 0);
    for (int i = 0; i < connections; ++i) {
      Connections[i].UCID = (uint8_t)(i + 1);
      std::snprintf(Connections[i].Name, 24, "C%d", i);
    }
    race.SlotCount = 0;
    for (int owner : owners) {
      PlayerInfo p{};
      p.Connection = (uint8_t)owner;
      p.PlayerId = (uint8_t)(race.SlotCount + 10);
      race.AddPlayer(p);
    }
    // The host's table: entry i - 1 serves connection i.
    RemoveAllIPClients();
    for (int i = 1; i < connections; ++i) {
      InitIPClientInfo(IPClients[i - 1]);
      IPClients[i - 1].ConnIndex = i;
      IPClients[i - 1].Active = 1;
    }
    IPClientCount = connections - 1;
    GameState = 2;  // racing (the session's start set the menus)
  }
  // The pointer leads only to an int, so a test that steps until a pending action is carried out
  // would need a real GameSession.
  void Step() { ProcessVotes(reinterpret_cast<GameSession*>(&session)); }
};

TEST_F(Votes, AVoteWinsWithHalfTheConnectionsThatOwnPlayers) {
  const struct {
    const char* What;
    int Connections;
    std::vector<int> Owners;
    std::vector<std::pair<int, int>> VotesOf;  // connection, action
    int Pending;
  } cases[] = {
      {"one owner, one vote", 2, {1}, {{1, ActionRestart}}, ActionRestart},
      {"four owners, one vote", 5, {1, 2, 3, 4}, {{1, ActionEnd}}, ActionNone},
      {"four owners, two votes", 5, {1, 2, 3, 4}, {{1, ActionEnd}, {3, ActionEnd}}, ActionEnd},
      {"the highest action that has enough", 5, {1, 2, 3, 4}, {{1, ActionEnd}, {2, ActionEnd}, {3, ActionRestart}, {4, ActionRestart}},
       ActionRestart},
      {"a vote of a connection without players does not count", 5, {1, 2, 3, 4}, {{1, ActionEnd}, {0, ActionEnd}}, ActionNone},
      {"nobody owns a player: qualifying with no votes", 3, {7}, {}, ActionQualify},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.What);
    // Clears the action the case before left pending, which would otherwise be read as this case's
    // result.
    CancelVotes();
    Session(t.Connections, {});
    // The owners come from a vector, which cannot be turned into the initializer list that Session
    // takes, so the players are added here.
    for (int owner : t.Owners) {
      PlayerInfo p{};
      p.Connection = (uint8_t)owner;
      p.PlayerId = (uint8_t)(race.SlotCount + 10);
      race.AddPlayer(p);
    }
    // A time of 2000 outlasts the single step below; with 1 the vote would expire in it.
    for (const auto& v : t.VotesOf) Connections[v.first].Vote = v.second, Connections[v.first].VoteTime = 2000;
    Step();
    EXPECT_EQ(PendingAction, t.Pending);
    if (t.Pending) EXPECT_EQ(ActionCountdown, 300);
  }
}

TEST_F(Votes, AVoteExpiresByItself) {
  Session(2, {1});
  // One vote of the only owner would be enough to win, so an empty PendingAction also shows that
  // expiry comes before the count.
  Connections[1].Vote = ActionEnd;
  Connections[1].VoteTime = 1;
  Step();
  EXPECT_EQ(PendingAction, ActionNone);
  EXPECT_EQ(Connections[1].Vote, 0);
  EXPECT_STREQ(LastMessageText(), "C1^8's vote expired");
}

TEST_F(Votes, TheHostRefusesAnEarlyRestart) {
  const struct {
    const char* What;
    std::vector<int> Owners;
    // In hundredths like the race's step counter: with StartDelay 0, 5999 is 59.99 s after the
    // green light. The finish cases count from a result at 100000, so 102999 is 29.99 s after it.
    uint32_t Step;
    int FirstFinish;  // hundredths, -1 no result
    int Refused;
  } cases[] = {
      {"59.99 s after the green light", {0, 1}, 5999, -1, 1},
      {"60 s after the green light", {0, 1}, 6000, -1, 0},
      {"29.99 s after the first finish", {0, 1}, 100000 + 2999, 100000, 1},
      {"30 s after the first finish, nobody racing", {0, 1}, 100000 + 3000, 100000, 0},
      {"one connection owns players", {1, 1}, 100, -1, 0},
  };
  // In the last case both players belong to connection 1. The restart is then allowed after only 1
  // s, because the time limits hold only when more than one connection owns players.
  for (const auto& t : cases) {
    SCOPED_TRACE(t.What);
    CancelVotes();
    Session(3, {});
    for (int owner : t.Owners) {
      PlayerInfo p{};
      p.Connection = (uint8_t)owner;
      p.PlayerId = (uint8_t)(race.SlotCount + 10);
      race.AddPlayer(p);
    }
    race.SessionState = 1;
    race.StartDelay = 0;
    race.StepCounter = t.Step;
    race.ResultCount = t.FirstFinish >= 0 ? 1 : 0;
    race.Results[0].Time = t.FirstFinish;
    Queued.clear(), Sent.clear();
    const uint8_t restart[4] = {17, 1, 0, 0};
    HandleRaceRequest(restart, 4, 1);
    EXPECT_EQ(Connections[1].Vote, ActionRestart) << "the vote is applied first";
    // A refusal has two parts: a queued packet 17 with 8 in its second byte, and a packet 43 whose
    // text starts at byte 4.
    const int cancel = !Queued.empty() && Queued[0][0] == 17 && Queued[0][1] == 8;
    EXPECT_EQ(cancel, t.Refused);
    EXPECT_EQ(!Sent.empty() && Sent[0][0] == 43, t.Refused) << "the text goes to the voter alone";
    if (t.Refused && !Sent.empty())
      EXPECT_STREQ((const char*)Sent[0].data() + 4, "Too early to restart race");
  }
}

TEST_F(Votes, AGuestAsksOncePerFourSeconds) {
  Session(2, {1});
  OnlineMode = ONLINE_GUEST;
  IsHost = 0;
  OwnConnIndex = 1;
  RequestEndRace();
  RequestEndRace();
  EXPECT_EQ(Queued.size(), 1u);
  // A different request is held back too, so both kinds share one pace.
  RequestRestart();
  EXPECT_EQ(Queued.size(), 1u) << "within 4 s of the last request";
}

// The need is half the computers rounded up: two of three, three of five. A repeated voter, or a
// vote for another target while one runs, adds nothing to the first target's count.
TEST_F(Votes, KickVotesCompleteWithHalfTheComputers) {
  TempProgramFolder folder;  // a ban vote writes the bans file
  const struct {
    const char* What;
    int Connections;
    std::vector<std::vector<uint8_t>> Votes;  // {voter, kind, target UCID}
    int TargetLeaves;
  } cases[] = {
      {"three computers: two votes", 3, {{1, 1, 3}, {2, 1, 3}}, 1},
      {"three computers: one vote", 3, {{1, 1, 3}}, 0},
      {"the same voter twice", 3, {{1, 1, 3}, {1, 1, 3}}, 0},
      {"against the host", 3, {{1, 1, 1}, {2, 1, 1}}, 0},
      {"a kind of no vote", 3, {{1, 3, 3}, {2, 3, 3}}, 0},
      {"another target while one runs", 3, {{1, 1, 3}, {2, 1, 2}}, 0},
      {"a ban vote", 3, {{1, 2, 3}, {2, 2, 3}}, 1},
      {"five computers: three votes", 5, {{1, 1, 5}, {2, 1, 5}, {3, 1, 5}}, 1},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.What);
    CancelKickVote();
    Session(t.Connections, {});
    // UCIDs are one above the connection index. The first vote opens the ballot, so its target is
    // the one checked.
    const int target = t.Votes[0][2] - 1;
    for (const auto& v : t.Votes) {
      const uint8_t packet[8] = {21, v[1], v[2]};
      HandleVote(packet, 8, v[0]);
    }
    EXPECT_EQ(Connections[target].Leaving, t.TargetLeaves);
    EXPECT_EQ(Connections[0].Leaving, 0);
  }
}

TEST_F(Votes, AVoteAgainstAnAdminIsIgnoredAndARunningVoteTimesOut) {
  Session(4, {});
  Connections[3].Admin = 1;
  // UCID 4 is connection 3, the admin; the vote below names UCID 3, connection 2.
  const uint8_t admin[8] = {21, 1, 4};
  HandleVote(admin, 8, 1);
  EXPECT_EQ(KickVoteKind, 0);
  const uint8_t vote[8] = {21, 1, 3};
  HandleVote(vote, 8, 1);
  EXPECT_EQ(KickVoteKind, 1);
  ASSERT_FALSE(Sent.empty());
  EXPECT_EQ(Sent.back()[0], 37);
  EXPECT_EQ(Sent.back()[3], 1) << "votes";
  EXPECT_EQ(Sent.back()[4], 2) << "needed";
  // The time is passed in, so no real waiting is needed. One millisecond short of the limit the
  // vote still runs, and the last one cancels it.
  StepKickVote(KickVoteMs - 1);
  EXPECT_EQ(KickVoteKind, 1);
  StepKickVote(1);
  EXPECT_EQ(KickVoteKind, 0);
  EXPECT_STREQ(LastMessageText(), "Vote cancelled");
  EXPECT_EQ(Connections[2].Leaving, 0);
}

}  // namespace
