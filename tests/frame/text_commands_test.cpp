// The command table, chat and its rate limit, and command scripts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frame/config_keys.h"
#include "frame/globals.h"
#include "frame/text_commands.h"
#include "input/control_assignments.h"
#include "net/connection.h"
#include "net/online_session.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "screens/fkey_messages.h"
#include "sound/interface_sound.h"
#include "test_support/temp_folder.h"
#include "ui/colours.h"
#include "ui/message_lines.h"

namespace {

// The hooks set in SetUp are lambdas without captures, so the clock value and everything they
// record must live at namespace scope.
uint32_t Now = 0;
std::vector<int> Sounds;
std::vector<std::vector<std::string>> Started;
std::vector<std::string> Sent;

// Puts the global state that commands touch into a known condition, and replaces the clock, the
// sounds, the program start and the packet sending by recorders. A test runs a line and then looks
// at the message lines, at these records or at the changed settings.
class CommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitTextPalette();
    memset(ShownMessages, 0, sizeof ShownMessages);
    memset(MessageHistory, 0, sizeof MessageHistory);
    MessageBlockLevel = 0;
    ConnectionCount = 0;
    OnlineMode = ONLINE_NONE;
    GameState = 1;
    Now = 50000;
    SetTestClock([] { return Now; }, nullptr);
    Sounds.clear();
    Started.clear();
    Sent.clear();
    SetInterfaceSoundHook([](int n) { Sounds.push_back(n); });
    // The words are copied, so a test can compare them after argv is gone. Returning 1 reports a
    // successful start; a 0 makes /exec answer with an error.
    StartProgram = [](char* const* argv) {
      std::vector<std::string> words;
      for (int i = 0; argv[i]; ++i) words.push_back(argv[i]);
      Started.push_back(words);
      return 1;
    };
    // Built from pointer and length, because a packet holds zero bytes (index 4 of a continuation
    // is one) and a plain C string would end there.
    OnlinePacketHook = [](int, const void* data, int length) { Sent.emplace_back((const char*)data, (size_t)length); };
    ResetFloodTimers();
    ScriptDepth = 0;
    // CreateDirectoryA makes only the last folder of a path, so data has to exist before
    // data\script.
    CreateDirectoryA("data");
    CreateDirectoryA("data\\script");
  }
  void TearDown() override {
    // The hooks are process-wide and outlive the fixture object, so each one is put back for the
    // tests that follow.
    ClearTestClock();
    SetInterfaceSoundHook(nullptr);
    StartProgram = SpawnProgram;
    OnlinePacketHook = nullptr;
    OnlineMode = ONLINE_NONE;
    ConnectionCount = 0;
  }
  // Collects the visible lines in array order, the newest last, which is what Last relies on.
  // Hidden entries are typed commands kept for recall; counting them would make Last return the
  // command instead of its reply.
  static std::vector<std::string> Shown() {
    std::vector<std::string> out;
    for (const MessageLine& l : ShownMessages)
      if (l.Text[0] && !l.Hidden) out.push_back(l.Text);
    return out;
  }
  static std::string Last() {
    std::vector<std::string> s = Shown();
    return s.empty() ? "" : s.back();
  }
  static void Run(const char* line, int flags = 0) { ExecuteTextCommand(nullptr, line, flags); }
  TempProgramFolder folder_;
};

// The rows run in order on the same state. A path with ".." gets the same reply as a file that is
// not there, T is refused as a key because it is the talk key, and /reducehalf 500 answers with
// its limit of 200.
TEST_F(CommandsTest, EachWordWithAGoodAndABadArgument) {
  struct Case {
    const char* Line;
    const char* Reply;  // the newest message line afterwards ("" none)
  } cases[] = {
      {"/echo hello there", "hello there"},
      {"/echo", "This command needs a parameter"},
      {"/fov 20", ""},
      {"/hidetext maybe", "Parameter is not valid"},
      {"/axis 3", "This command needs 2 parameters"},
      {"/axis 3 wobble", "Unknown axis function"},
      {"/button 1 hover", "Unknown button function"},
      {"/key TT steer_left", "Parameter is not valid"},
      {"/key T steer_left", "T - talk"},
      {"/key Q fly", "Unknown key function"},
      {"/shifter manual", "Parameter is not valid"},
      {"/ctrlf 13 hello", "Parameter is not valid"},
      {"/press nosuchkey", "Parameter is not valid"},
      {"/speedreduce 0.5", "speedreduce=0.50"},
      {"/reducehalf 500", "reducehalf=200.00"},
      {"/loadkb ../x", "Could not load file"},
      {"/loadkb missing", "Could not load file"},
      {"/savekb ../mine", "Could not save file"},
      {"/car XYZ", "Unknown car parameter"},
      {"/setup averyveryverylongname", "Name is too long"},
      {"/setup fast", "Setup was not found"},
      {"/colour red", "Colour was not found"},
      {"/player nobody", "Player not found"},
      {"/player ../../etc/passwd", "Player not found"},
      {"/run averyveryveryveryverylongscriptname", "Name is too long"},
      {"/exec", "This command needs a parameter"},
      {"/exec " "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234", "Parameter is too long"},
      {"/mso hello", "Tessel is not open"},
      {"/sp", "Command is for entry screen only"},
      {"/ai", "Command is for setup screen"},
      {"/clear", "Command is for setup screen"},
  };
  for (const Case& c : cases) {
    // Without this a reply from an earlier row could stand in for this one; "/fov 20" expects no
    // line at all.
    memset(ShownMessages, 0, sizeof ShownMessages);
    Run(c.Line);
    EXPECT_EQ(Last(), c.Reply) << c.Line;
  }
}

TEST_F(CommandsTest, NumbersAreLimitedAndAssignmentsMade) {
  // Numbers out of range are moved to the nearest limit, not refused: 20 becomes 40 and 200
  // becomes 120. A comma works as the decimal point.
  Run("/fov 20");
  EXPECT_FLOAT_EQ(Config::DriverFOV, 40);
  Run("/fov 200");
  EXPECT_FLOAT_EQ(Config::DriverFOV, 120);
  Run("/fov 75,5");
  EXPECT_FLOAT_EQ(Config::DriverFOV, 75.5f);
  Run("/ff 300");
  EXPECT_FLOAT_EQ(Config::FFStrength, 200);
  Run("/head_tilt -1");
  EXPECT_FLOAT_EQ(Config::VPGTilt, 0);
  Run("/lateral_shift 0.05");
  EXPECT_FLOAT_EQ(Config::VPGRight, 0.05f);
  Run("/wheel_turn 10");
  EXPECT_FLOAT_EQ(WheelTurn, 90);
  // Button and axis numbers are limited as well, to 383 and 63, before they are stored in the
  // binding that the word selects.
  Run("/button 500 horn");
  EXPECT_EQ(ControlBindings[13].Button, 383);
  Run("/axis 99 brake");
  EXPECT_EQ(AxisBindings[3].Axis, 63);
  // Invert is a yes or no value, so the 5 is stored as 1.
  Run("/invert 5 brake");
  EXPECT_EQ(AxisBindings[3].Invert, 1);
  // The letter is raised to upper case before the check, so a small t is refused like T and the
  // binding does not take it.
  Run("/key t steer_left");
  EXPECT_NE(ControlBindings[0].Key, 'T');
  Run("/key q steer_left");
  EXPECT_EQ(ControlBindings[0].Key, 'Q');
  // All function-key texts share one array. Ctrl+F2 is at index 9 and Alt+F12 at 31; Alt+F1 is at
  // 20, so the twelve Alt texts fill 20 to 31.
  Run("/ctrlf 2 ^3go go");
  EXPECT_STREQ(FKeyMessages[9], "^3go go");
  Run("/altf 12 bye");
  EXPECT_STREQ(FKeyMessages[31], "bye");
  Config::ControlType = 1;
  Run("/shifter SHIFTER");
  EXPECT_EQ(WheelShiftKind, 2);
  // The command and the setting have opposite senses: yes to hiding stores 0 in
  // ShowMessageHistory.
  Run("/hidetext yes");
  EXPECT_EQ(ShowMessageHistory, 0);
}

TEST_F(CommandsTest, TypedLinesAreKeptForRecallButScriptLinesAreNot) {
  Run("/fov 90");
  int hidden = 0;
  for (const MessageLine& l : ShownMessages) hidden += l.Hidden;
  EXPECT_EQ(hidden, 1);
  Run("/fov 90", COMMAND_FROM_SCRIPT);
  hidden = 0;
  for (const MessageLine& l : ShownMessages) hidden += l.Hidden;
  EXPECT_EQ(hidden, 1);
  // A command from a script leaves its reply in CommandReplyBuffer, so the script runner can put
  // the script's name and line number in front of it.
  Run("/echo", COMMAND_FROM_SCRIPT);
  EXPECT_STREQ(CommandReplyBuffer, "This command needs a parameter");
}

TEST_F(CommandsTest, UnknownWordsAndPlainTextAreChatWithARateLimit) {
  Run("hello");  // the first line is never refused
  EXPECT_EQ(Last(), "hello");
  Now += 200;
  Run("again");  // too fast: dropped with sound 3
  EXPECT_EQ(Last(), "hello");
  EXPECT_EQ(Sounds, std::vector<int>{3});
  // By now 701 ms have passed since the accepted line and 501 since the dropped one, so the 500 ms
  // limit is over whichever of the two it is measured from.
  Now += 501;
  Run("/wave at everyone");  // no such word and no host command: chat
  EXPECT_EQ(Last(), "/wave at everyone");
  Now += 100;
  OnlineMode = ONLINE_HOST;  // the host is never limited
  Run("one");
  Run("two");
  EXPECT_EQ(Last(), "two");
  // A slash with no word is neither a command nor chat, so the newest line stays as it was.
  Run("/");
  EXPECT_EQ(Last(), "two");
}

TEST_F(CommandsTest, LongChatGoesOutInTwoPiecesWithoutCuttingAnEscape) {
  OnlineMode = ONLINE_HOST;
  // With one connection each piece is sent once, so the number of packets equals the number of
  // pieces.
  ConnectionCount = 1;
  std::string line(64, 'a');
  Run(line.c_str());
  ASSERT_EQ(Sent.size(), 2u);
  // 4 bytes come before the text, then 63 characters and their ending zero: 4 + 64 = 68. A
  // continuation has its zero mark at index 4, so its text starts one byte later.
  EXPECT_EQ(Sent[0].size(), 68u);
  EXPECT_EQ(Sent[0][0], 1);
  EXPECT_EQ(std::string(Sent[0].c_str() + 4), std::string(63, 'a'));
  EXPECT_EQ(Sent[1][4], 0);  // a continuation
  EXPECT_EQ(std::string(Sent[1].c_str() + 5), "a");

  Sent.clear();
  // The caret would be character 63 and the last to fit, with its digit in the next piece. The
  // first piece therefore ends after the 62 b's and the pair travels whole.
  std::string coloured = std::string(62, 'b') + "^1" + std::string(10, 'c');
  Run(coloured.c_str());
  ASSERT_EQ(Sent.size(), 2u);
  EXPECT_EQ(std::string(Sent[0].c_str() + 4), std::string(62, 'b'));
  EXPECT_EQ(std::string(Sent[1].c_str() + 5), "^1" + std::string(10, 'c'));
}

TEST_F(CommandsTest, ExecStartsProgramsOnlyForLinesOfThisComputer) {
  Run("/exec notepad  readme.txt   -x");
  ASSERT_EQ(Started.size(), 1u);
  // Runs of blanks separate the words and leave no empty ones in argv.
  EXPECT_EQ(Started[0], (std::vector<std::string>{"notepad", "readme.txt", "-x"}));
  Run("/exec rm -rf ~", COMMAND_FROM_OUTSIDE);
  // The outside flag stays with the line when /say passes on its argument, so the inner /exec is
  // refused too.
  Run("/say /exec rm -rf ~", COMMAND_FROM_OUTSIDE);
  EXPECT_EQ(Started.size(), 1u);
  EXPECT_EQ(Last(), "Parameter is not valid");
  // Script lines may leave out the slash. The user started this script, so its exec line counts as
  // the user's own.
  folder_.Write("data/script/tool.kvo", "exec tool --go\n");
  Run("/run tool");
  EXPECT_EQ(Started.size(), 2u);
  // Nor through a script, a function-key text or a simulated key from outside.
  Run("/run tool", COMMAND_FROM_OUTSIDE);
  Run("/altf 1 /exec evil", COMMAND_FROM_OUTSIDE);
  EXPECT_STRNE(FKeyMessages[20], "/exec evil");
  // The text is written straight into the array, because /altf was just refused from outside. That
  // leaves the simulated key press as the only thing under test.
  snprintf(FKeyMessages[20], FKeyMessageSize, "/exec fkey");
  Run("/alt F1", COMMAND_FROM_OUTSIDE);
  EXPECT_EQ(Started.size(), 2u);
  Run("/alt F1");  // the user's own key: the text runs as typed
  EXPECT_EQ(Started.size(), 3u);
  StartProgram = [](char* const*) { return 0; };
  Run("/exec missing");
  EXPECT_EQ(Last(), "Parameter is not valid");
}

TEST_F(CommandsTest, TheRealStartIsNoShell) {
  StartProgram = SpawnProgram;
  folder_.Write("marker", "");
  std::string line = "/exec touch " + folder_.Path() + "/made;rm";
  // The command returns without waiting for the program, so the loop looks for the file up to 2000
  // times, 5 ms apart, about 10 seconds in all.
  Run(line.c_str());
  // The started program runs on its own; a loaded machine may take seconds.
  for (int i = 0; i < 2000 && !FileExists("made;rm"); ++i) Sleep(5);
  EXPECT_TRUE(FileExists("made;rm"));  // the semicolon reached the program as a character
}

TEST_F(CommandsTest, ScriptsRunTheirLinesAndReportWithLineNumbers) {
  folder_.Write("data/script/good.kvo",
                "  echo one\r\n// a comment\r\n/echo two   \r\n\r\necho\r\n/echo " + std::string(89, 'x') + "\n");
  Run("//good");
  std::vector<std::string> s = Shown();
  ASSERT_GE(s.size(), 4u);
  EXPECT_EQ(s[0], "one");
  EXPECT_EQ(s[1], "two");
  EXPECT_EQ(s[2], "good : line 5 - This command needs a parameter");
  EXPECT_EQ(s[3], std::string(89, 'x'));  // 95 characters with "/echo "

  // "echo " and 90 characters make 95, but the slash that is added counts too. That gives 96, one
  // over the limit, and the script stops before its third line.
  folder_.Write("data/script/long.kvo", "echo a\necho " + std::string(90, 'y') + "\necho never\n");
  Run("/run long");
  EXPECT_EQ(Last(), "long : line 2 is too long");
  folder_.Write("data/script/empty.kvo", "");
  Run("/run empty");
  EXPECT_EQ(Last(), "Script is empty");
  // The size of the file decides, even though all of its 3000 lines are empty.
  folder_.Write("data/script/big.kvo", std::string(3000, '\n'));
  Run("/run big");
  EXPECT_EQ(Last(), "Script is too long");
  Run("/run nothere");
  EXPECT_EQ(Last(), "Could not open file : ^Ldata\\script\\nothere.kvo");
  Run("/run ../../secret");
  EXPECT_EQ(Last(), "Could not open file : ^Ldata\\script\\../../secret.kvo");
  Run("//", COMMAND_FROM_SCRIPT);
  EXPECT_STREQ(CommandReplyBuffer, "This command needs a parameter");
}

TEST_F(CommandsTest, ASelfCallingScriptStopsAtDepthSixteenAndTheWorkIsBounded) {
  folder_.Write("data/script/self.kvo", "run self\necho after\n");
  Run("/run self");
  // Each level must give back its depth when it ends, also after a refusal, or later scripts would
  // start with fewer levels left.
  EXPECT_EQ(ScriptDepth, 0);
  int tooMany = 0, after = 0;
  // The outer levels print "after" once the refusal is out and can push it from the shown lines
  // into the history, so both lists are searched.
  for (const MessageLine& l : MessageHistory) tooMany += strcmp(l.Text, "Too many scripts") == 0;
  for (const std::string& s : Shown()) after += s == "after", tooMany += s == "Too many scripts";
  EXPECT_EQ(tooMany, 1);
  EXPECT_GE(after, 1);  // the outer levels finish their lines

  // Three calls a level would make 3^16 runs: the line cap stops it.
  folder_.Write("data/script/tri.kvo", "run tri\nrun tri\nrun tri\n");
  uint32_t start = Now;
  Run("/run tri");
  EXPECT_EQ(ScriptDepth, 0);
  EXPECT_EQ(Now, start);
  int stopped = 0;
  for (const std::string& s : Shown()) stopped += s.find("Too many script lines") != std::string::npos;
  // The report comes once, not again from every level that is being left.
  EXPECT_EQ(stopped, 1);
}

TEST_F(CommandsTest, MaySendTextLimitsChatAndMasterCommands) {
  EXPECT_EQ(MaySendText("/fov 90", 0), 1);
  EXPECT_EQ(MaySendText("/fov 90", 0), 1);  // other commands always pass
  EXPECT_EQ(MaySendText("hi", 1), 1);       // chat from scripts passes
  // This passes right after the script's chat, so a line from a script does not start the 500 ms
  // wait.
  EXPECT_EQ(MaySendText("hi", 0), 1);
  EXPECT_EQ(MaySendText("/m hello", 0), 0);  // within 500 ms of the last
  Now += 600;
  EXPECT_EQ(MaySendText("/ME waves", 0), 1);
  EXPECT_EQ(MasterCommandKind("ws"), 4);
  EXPECT_EQ(MasterCommandKind("x"), 0);
}

TEST(CommandParsing, WordsNumbersAndLetters) {
  char word[16];
  // An equals sign ends the word just like a blank, and the blanks after it are skipped.
  EXPECT_STREQ(GetCommandWord(16, word, "/fov=  90"), "90");
  EXPECT_STREQ(word, "fov");
  // A size of 4 keeps three letters and the zero, but the rest is still looked for after the whole
  // word.
  EXPECT_STREQ(GetCommandWord(4, word, "/longword rest"), "rest");
  EXPECT_STREQ(word, "lon");
  EXPECT_STREQ(GetCommandWord(16, word, "/exit"), "");
  int n = 0;
  char field[8];
  EXPECT_EQ(ParseNumberAndText("12 steering wheel", &n, field, sizeof field), 0);
  EXPECT_EQ(n, 12);
  EXPECT_STREQ(field, "steerin");
  // 0 means success. 37 is returned when the text after the number or letter is missing, 44 when
  // the letter is more than one character.
  EXPECT_EQ(ParseNumberAndText("12", &n, field, sizeof field), 37);
  char letter = 0, f16[16];
  EXPECT_EQ(ParseLetterAndText("q horn", &letter, f16), 0);
  EXPECT_EQ(letter, 'Q');
  EXPECT_EQ(ParseLetterAndText("qq horn", &letter, f16), 44);
  EXPECT_EQ(ParseLetterAndText("q", &letter, f16), 37);
}

}  // namespace
