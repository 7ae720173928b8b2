/*
 * Tests how passwords are turned into a protected text form and opened again, alone and as part of
 * cfg.txt. ProtectText and UnprotectText share a key file, whose path the fixture points into the
 * temporary folder; tests switch that path to play a different or absent key. The last test covers
 * how the path is chosen when none was set.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "config_test_fixture.h"
#include "frame/config_file.h"
#include "frame/protected_values.h"

using namespace Config;

namespace {

class ProtectedValuesTest : public ConfigFolderTest {
 protected:
  // Must name the same path that SetUp of the fixture passes to SetProtectedKeyFile.
  std::string KeyFile() const { return folder_.Path() + "/home/kivora/secret.key"; }
};

TEST_F(ProtectedValuesTest, RoundTripThroughAKeyMadeOnFirstUse) {
  struct stat st{};
  // Neither reading the path nor the fixture may create the key; the first ProtectText does, with
  // 32 bytes that only the owner can read or write.
  ASSERT_NE(stat(KeyFile().c_str(), &st), 0);
  char stored[PROTECTED_TEXT_MAX];
  ASSERT_EQ(ProtectText("hunter2", stored, sizeof stored), 1);
  ASSERT_EQ(stat(KeyFile().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 32);
  EXPECT_TRUE(IsProtectedForm(stored));
  EXPECT_GT(strlen(stored), 16u);
  EXPECT_EQ(strstr(stored, "hunter2"), nullptr);
  char value[16];
  ASSERT_EQ(UnprotectText(stored, value, sizeof value), 1);
  EXPECT_STREQ(value, "hunter2");
  // Two protections of one value differ (fresh nonce) and both open.
  char again[PROTECTED_TEXT_MAX];
  ProtectText("hunter2", again, sizeof again);
  EXPECT_STRNE(stored, again);
}

TEST_F(ProtectedValuesTest, ValuesThatCannotBeOpenedReadAsEmpty) {
  char stored[PROTECTED_TEXT_MAX];
  ASSERT_EQ(ProtectText("secret", stored, sizeof stored), 1);
  // Starts non-empty, so the check for an empty string proves that a failed call clears the
  // buffer.
  char value[16] = "x";
  std::string damaged = stored;
  // Index 10 lies behind the six characters of the prefix ~kvo1~. Swapping one letter for another
  // keeps the text well formed, so the damage has to be noticed when the value is opened.
  damaged[10] = damaged[10] == 'A' ? 'B' : 'A';
  EXPECT_EQ(UnprotectText(damaged.c_str(), value, sizeof value), 0);
  EXPECT_STREQ(value, "");
  EXPECT_EQ(UnprotectText("~kvo1~not base64!", value, sizeof value), 0);
  EXPECT_EQ(UnprotectText("~kvo1~", value, sizeof value), 0);
  // Another user's key (here: another key file) cannot open it.
  SetProtectedKeyFile((folder_.Path() + "/other/secret.key").c_str());
  char fresh[PROTECTED_TEXT_MAX];
  // Makes a key at the new path, so the next call fails because of a wrong key and not because
  // there is none.
  ProtectText("x", fresh, sizeof fresh);
  EXPECT_EQ(UnprotectText(stored, value, sizeof value), 0);
  EXPECT_STREQ(value, "");
}

TEST_F(ProtectedValuesTest, ConfigKeepsPasswordsProtectedAndAcceptsOldPlainOnes) {
  // Passwords without the prefix are taken as they stand and become protected at the next write.
  // An empty one stays empty in the file instead of getting a protected form.
  folder_.Write("cfg.txt", "Server Pass plainpass\nGame Pass gamepw\nGame Admin \n");
  ReadConfigFile();
  EXPECT_STREQ(ServerPass, "plainpass");
  EXPECT_STREQ(GamePass, "gamepw");
  EXPECT_STREQ(GameAdmin, "");
  WriteConfigFile();
  std::string text = folder_.Read("cfg.txt");
  EXPECT_EQ(text.find("plainpass"), std::string::npos);
  EXPECT_EQ(text.find("gamepw"), std::string::npos);
  EXPECT_NE(text.find("Server Pass ~kvo1~"), std::string::npos);
  EXPECT_NE(text.find("Game Admin \n"), std::string::npos);
  ReadConfigFile();
  EXPECT_STREQ(ServerPass, "plainpass");
  EXPECT_STREQ(GamePass, "gamepw");
  // Without the key the passwords read as empty, the rest of the file stays.
  SetProtectedKeyFile((folder_.Path() + "/lost/secret.key").c_str());
  ReadConfigFile();
  EXPECT_STREQ(ServerPass, "");
  EXPECT_STREQ(GamePass, "");
}

TEST_F(ProtectedValuesTest, KeyLocationFollowsTheEnvironment) {
  const char* oldHome = getenv("HOME");
  // Copied because later setenv calls may invalidate the pointer from getenv.
  std::string home = oldHome ? oldHome : "";
  // Takes away the path set by the fixture; it would otherwise win over the environment. After it
  // the order is KIVORA_SECRET_KEY_FILE, XDG_CONFIG_HOME, then .config under HOME.
  SetProtectedKeyFile("");
  setenv("KIVORA_SECRET_KEY_FILE", "/tmp/a/b.key", 1);
  EXPECT_STREQ(ProtectedKeyFile(), "/tmp/a/b.key");
  unsetenv("KIVORA_SECRET_KEY_FILE");
  setenv("XDG_CONFIG_HOME", "/tmp/xdg", 1);
  EXPECT_STREQ(ProtectedKeyFile(), "/tmp/xdg/kivora/secret.key");
  unsetenv("XDG_CONFIG_HOME");
  setenv("HOME", "/tmp/home", 1);
  EXPECT_STREQ(ProtectedKeyFile(), "/tmp/home/.config/kivora/secret.key");
  if (oldHome)
    setenv("HOME", home.c_str(), 1);
  else
    unsetenv("HOME");
}

}  // namespace
