/*
 * Checks what happens to a file named on the command line, and the text form in which a file
 * request is passed on. The argument's ending selects the kind, the file's first bytes are checked
 * against that kind, and the file is then copied below the data folder. A result of 1 lets
 * start-up go on, with a replay left as a request in global variables; 0 ends the program after a
 * message box. The tests therefore look at the result, the copied file, the request and the last
 * message.
 */
#include <gtest/gtest.h>

#include <string>

#include "frame/start_argument.h"
#include "platform/message_box.h"
#include "test_support/replacement_leftovers.h"
#include "test_support/temp_folder.h"

namespace {

class StartArgumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The request lives in globals that outlast a test, so an earlier replay would otherwise still
    // be seen as requested.
    FileRequestKind = FILE_REQUEST_NONE;
    FileRequestText[0] = 0;
    incoming_.Write("in/race.spr", std::string("KVOSPR") + std::string(20, '\1'));
    incoming_.Write("in/car.set", std::string("ZNSETT") + std::string(20, '\2'));
    incoming_.Write("in/short.spr", "KVOS");
    // Carries the mark of an SPR file under the MPR ending, so it is long enough but must fail on
    // its format.
    incoming_.Write("in/wrong.mpr", "KVOSPRxxxxxxxx");
  }
  std::string In(const char* name) const { return incoming_.Path() + "/in/" + name; }
  TempProgramFolder incoming_;  // also the program folder: data\ lies below it
};

TEST_F(StartArgumentTest, OptionsAndOtherTextsAreNoFileArgument) {
  EXPECT_EQ(HandleStartArgument(""), 1);
  // Compare "no_such_folder/missing.spr" below: without the leading slash a missing file is an
  // error that ends the program, while here it passes as an option.
  EXPECT_EQ(HandleStartArgument(In("missing.spr").c_str()), 1);  // a slash and no such file
  EXPECT_EQ(HandleStartArgument("/host=a.spr"), 1);
  EXPECT_EQ(HandleStartArgument("notes.txt"), 1);
  EXPECT_EQ(FileRequestKind, FILE_REQUEST_NONE);
}

TEST_F(StartArgumentTest, ReplayIsCopiedAndRequestedWhenNoCopyRuns) {
  EXPECT_EQ(HandleStartArgument(In("race.spr").c_str()), 1);
  EXPECT_EQ(FileRequestKind, FILE_REQUEST_SPR);
  EXPECT_STREQ(FileRequestText, "race.spr");
  EXPECT_EQ(incoming_.Read("data/spr/race.spr"), incoming_.Read("in/race.spr"));
  EXPECT_FALSE(ReplacementLeftBehind(incoming_.Path() + "/data/spr/race.spr"));
  // The same file again needs no copy and still opens.
  EXPECT_EQ(HandleStartArgument(("\"" + In("race.spr") + "\"").c_str()), 1);
}

TEST_F(StartArgumentTest, SetupIsCopiedAndTheProgramEnds) {
  EXPECT_EQ(HandleStartArgument(In("car.set").c_str()), 0);
  EXPECT_STREQ(LastMessageBoxCaption(), "Copied file");
  EXPECT_EQ(incoming_.Read("data/settings/car.set"), incoming_.Read("in/car.set"));
  // The second run finds an identical file in place, so it reports that no saving is needed, and
  // the program still ends.
  EXPECT_EQ(HandleStartArgument(In("car.set").c_str()), 0);
  EXPECT_STREQ(LastMessageBoxText(), "The same file already exists");
  EXPECT_STREQ(LastMessageBoxCaption(), "No need to save");
}

TEST_F(StartArgumentTest, DifferentFileIsReplacedAfterTheQuestion) {
  // The old file differs from the incoming one, so this takes the path with the question and not
  // the one for identical files.
  incoming_.Write("data/settings/car.set", "ZNSETT old contents");
  SetMessageBoxNonInteractive(1);  // takes the default answer, yes
  EXPECT_EQ(HandleStartArgument(In("car.set").c_str()), 0);
  EXPECT_STREQ(LastMessageBoxCaption(), "Copied file");
  EXPECT_EQ(incoming_.Read("data/settings/car.set"), incoming_.Read("in/car.set"));
}

TEST_F(StartArgumentTest, BadFilesAreRefusedWithTheirKind) {
  const struct {
    std::string Argument;
    const char* Message;
  } cases[] = {
      {"no_such_folder/missing.spr", "Could not open SPR file"},
      {In("short.spr"), "SPR file is too short"},
      {In("wrong.mpr"), "MPR file of unknown format"},
      {std::string(300, 'a') + ".lyt", "LYT file name is too long"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Argument);
    EXPECT_EQ(HandleStartArgument(c.Argument.c_str()), 0);
    EXPECT_STREQ(LastMessageBoxText(), c.Message);
  }
  // A replay name must fit the request text of 64 characters.
  std::string longName = std::string(64, 'r') + ".spr";
  incoming_.Write("in/" + longName, std::string("KVOSPR") + std::string(8, '\0'));
  EXPECT_EQ(HandleStartArgument(In(longName.c_str()).c_str()), 0);
  EXPECT_STREQ(LastMessageBoxText(), "SPR file name is too long");
}

TEST(FileRequest, ArrivingNamesAreCheckedLikeOutsideInput) {
  char request[96];
  FormatFileRequest(request, sizeof request, FILE_REQUEST_MPR, "night race.mpr");
  int kind = 0;
  char name[64];
  ASSERT_EQ(ParseFileRequest(request, &kind, name, sizeof name), 1);
  EXPECT_EQ(kind, FILE_REQUEST_MPR);
  EXPECT_STREQ(name, "night race.mpr");
  // This kind is sent without a name, so null is a valid argument and the parser must accept the
  // text that has none.
  FormatFileRequest(request, sizeof request, FILE_REQUEST_LYT, nullptr);
  ASSERT_EQ(ParseFileRequest(request, &kind, name, sizeof name), 1);
  EXPECT_EQ(kind, FILE_REQUEST_LYT);
  // Besides folder separators, these cover a missing or empty name for kinds 1 and 2, an unknown
  // kind, another leading word and a name after kind 3, which takes none. The last name has 64
  // characters, one too many for the buffer with its terminator.
  const char* refused[] = {"file 1 ../../etc/passwd", "file 1 a/b.spr", "file 2 ", "file 5 x",
                           "file 1", "open 1 x.spr", "file 3 extra",
                           "file 1 0123456789012345678901234567890123456789012345678901234567890123"};
  for (const char* r : refused) EXPECT_EQ(ParseFileRequest(r, &kind, name, sizeof name), 0) << r;
}

}  // namespace
