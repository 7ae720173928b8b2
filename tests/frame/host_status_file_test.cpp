/*
 * Checks the text file that tells other programs the state of a multiplayer session. Each test
 * fills the global HostStatus, calls WriteHostStatusFile and compares the text. A host writes to a
 * file named after its port, a guest to guest.txt, and the online state decides how many lines
 * follow.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "frame/config_keys.h"
#include "frame/host_status_file.h"
#include "test_support/temp_folder.h"

namespace {

class HostStatusFileTest : public ::testing::Test {
 protected:
  // HostStatus is global, so it is cleared before each test. The port text becomes part of the
  // file name, here host63392.txt.
  void SetUp() override {
    SetConfigDefaults();
    HostStatus = HostStatusInfo{};
    HostStatus.IsHost = 1;
    snprintf(HostStatus.PortText, sizeof HostStatus.PortText, "63392");
  }
  TempProgramFolder folder_;
};

TEST_F(HostStatusFileTest, OnlineHostWritesEveryLine) {
  HostStatus.Online = 1;
  snprintf(HostStatus.HostName, sizeof HostStatus.HostName, "Test^1Host");
  snprintf(HostStatus.TrackConfigText, sizeof HostStatus.TrackConfigText, "GM1R");
  HostStatus.QualMinutes = 10;
  // The length is a coded value: 115 comes out as laps=250, and 192 further down as hours=2.
  HostStatus.RaceLength = 115;
  // The host is one of the two connections, so the file says guests=1.
  HostStatus.ConnectionCount = 2;
  snprintf(HostStatus.ConnectionNames[0], 32, "Host Player");
  // A peer's name must not forge a line of its own.
  snprintf(HostStatus.ConnectionNames[1], 32, "Bob\nstatus=offline");
  // Bits 0 and 1 become the first two digits of the cars line, lowest bit first.
  Config::MPRules = 0x3;
  WriteHostStatusFile();
  EXPECT_EQ(folder_.Read("host63392.txt"),
            "kvo=0.5V2\nstatus=online\nguests=1\nmaxguests=3\nhost=Test^1Host\nusemaster=yes\n"
            "trackcfg=GM1R\ncars=1100000000000000000\nqual=10\nlaps=250\nconn=Host Player\n"
            "conn=Bobstatus=offline\n");
  HostStatus.RaceRunning = 1;
  HostStatus.RaceLength = 192;
  WriteHostStatusFile();
  std::string text = folder_.Read("host63392.txt");
  EXPECT_NE(text.find("status=ingame\n"), std::string::npos);
  EXPECT_NE(text.find("hours=2\n"), std::string::npos);
  RemoveHostStatusFile();
  EXPECT_EQ(folder_.Read("host63392.txt"), "");
}

TEST_F(HostStatusFileTest, OfflineHostGuestAndReplay) {
  // Online is still 0 here, so the file ends after the status line.
  WriteHostStatusFile();
  EXPECT_EQ(folder_.Read("host63392.txt"), "kvo=0.5V2\nstatus=offline\n");
  HostStatus.IsHost = 0;
  snprintf(HostStatus.HostName, sizeof HostStatus.HostName, "Far Host");
  WriteHostStatusFile();
  EXPECT_EQ(folder_.Read("guest.txt"), "kvo=0.5V2\nstatus=online\njoined=Far Host\n");
  // During a replay the removal must leave the existing file alone.
  HostStatus.PlayingMultiplayerReplay = 1;
  RemoveHostStatusFile();
  EXPECT_EQ(folder_.Read("guest.txt"), "kvo=0.5V2\nstatus=online\njoined=Far Host\n");
  // A port text that is no plain name never makes a path.
  HostStatus = HostStatusInfo{};
  HostStatus.IsHost = 1;
  snprintf(HostStatus.PortText, sizeof HostStatus.PortText, "/../x");
  WriteHostStatusFile();
  EXPECT_EQ(folder_.Read("host/../x.txt"), "");
}

}  // namespace
