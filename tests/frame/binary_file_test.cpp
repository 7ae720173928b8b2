/*
 * Writes small binary files into a temporary program folder, reads them back through BinaryFile
 * and compares the bytes, return values and message box texts. A file begins with the eight bytes
 * that Header builds, and the same body is read as a stream, as a loaded file and from memory,
 * since the modes differ in what a missing byte gives. A created file has to be closed before its
 * contents are checked, because Close reports whether the save succeeded and a failed save leaves
 * the old file in place.
 */
#include "frame/binary_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/message_box.h"
#include "test_support/file_size_limit.h"
#include "test_support/replacement_leftovers.h"
#include "test_support/temp_folder.h"

namespace {

// Builds the eight bytes before a body: six of magic, a zero that readers hand back as the
// reserved value, and the version in one byte. The magic must hold at least six characters, as
// exactly six are copied.
std::string Header(const char* magic, int version) {
  return std::string(magic, 6) + std::string(1, '\0') + std::string(1, (char)version);
}

// Gives each test its own program folder, against which the relative paths of the tests are
// resolved. Failure texts are read back through LastMessageBoxText, so the boxes are made
// non-interactive first.
class BinaryFileTest : public ::testing::Test {
 protected:
  void SetUp() override { SetMessageBoxNonInteractive(1); }
  bool Exists(const std::string& relative) const {
    return std::filesystem::exists(std::filesystem::path(folder_.Path()) / relative);
  }
  // What a failure over a screen showed (empty when nothing was shown).
  std::string ShownAfter(void (*action)(Screen*), Screen* screen) {
    // An empty box replaces the last text, so a message from an earlier failure can't pass for one
    // from this action.
    MessageBoxA(nullptr, "", "", 0);
    action(screen);
    return LastMessageBoxText();
  }
  TempProgramFolder folder_;
  int dummy_ = 0;
  // Only a non-null address that stands for "there is a screen". It points at an int, so nothing
  // may read a Screen through it.
  Screen* screen_ = reinterpret_cast<Screen*>(&dummy_);
};

// The body that WriteEveryKind writes.
const unsigned char kBody[] = {
    0xC8,                                             // byte 200
    0xFE, 0xFF,                                       // short -2
    0x01, 0x00, 0x00, 0x80,                           // int 0x80000001
    0x00, 0x00, 0xC0, 0xBF,                           // float -1.5
    'x',  'y',  'z',                                  // bytes
    'a',  'b',  'c',  0,    0,   0,   0,   0,         // string "abc" in 8
    'e',  'x',  'a',  'c',  't', 'l', 'y', '8',       // string of exactly 8
    't',  'o',  'o',  'l',                            // string cut at 4
    0,    0,    0,    0,    0,   0,   0,   0,         // padding 8
    0,    0,    0,    0,                              // padding 6: one int
};

// Writes the 46 bytes of kBody through each kind of write. 0x1C8 checks that only the low byte,
// 200, is kept; the three strings are shorter than, equal to and longer than their fields;
// WritePadding(6) gives four bytes, as only whole ints are written.
void WriteEveryKind(BinaryFile& f) {
  f.WriteByte(0x1C8);
  f.WriteShort(-2);
  f.WriteInt(INT_MIN + 1);
  float value = -1.5f;
  int bits;
  memcpy(&bits, &value, 4);
  f.WriteInt(bits);
  f.WriteBytes("xyz", 3);
  f.WriteString("abc", 8);
  f.WriteString("exactly8", 8);
  f.WriteString("toolongtext", 4);
  f.WritePadding(8);
  f.WritePadding(6);
}

// Reads the body back; the stream-mode value of a missing byte is 0xFF, the
// others' 0.
void ExpectEveryKind(BinaryFile& f) {
  // The reads must follow the order of WriteEveryKind, as the file holds no field marks.
  EXPECT_EQ(f.ReadByte(), 200);
  EXPECT_EQ(f.ReadShort(), -2);
  EXPECT_EQ(f.ReadInt(), INT_MIN + 1);
  EXPECT_EQ(f.ReadFloat(), -1.5f);
  char bytes[3];
  EXPECT_EQ(f.ReadBytes(bytes, 3), 0);
  EXPECT_EQ(std::string(bytes, 3), "xyz");
  char block[8];
  EXPECT_EQ(f.ReadBlock(block, 8), 8);
  EXPECT_EQ(std::string(block, 8), std::string("abc\0\0\0\0\0", 8));
  EXPECT_EQ(f.ReadBlock(block, 8), 8);
  EXPECT_EQ(std::string(block, 8), "exactly8");
  EXPECT_EQ(f.ReadBlock(block, 4), 4);
  EXPECT_EQ(std::string(block, 4), "tool");
  // The 8 + 4 bytes of padding come back as three zero ints. PastEnd is still 0 after the very
  // last byte: it is set by a read that lacks bytes, not by reaching the end.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(f.ReadInt(), 0);
  EXPECT_EQ(f.PastEnd, 0);
}

TEST_F(BinaryFileTest, RoundTripInEveryMode) {
  // The folder is made first because Create makes none; a path into a missing folder is refused.
  mkdir((folder_.Path() + "/data").c_str(), 0755);
  BinaryFile out;
  ASSERT_EQ(out.Create(screen_, "data\\test.bin", "KVOTST", 0, 5), 1);
  ASSERT_NE(out.Stream, nullptr);
  WriteEveryKind(out);
  ASSERT_EQ(out.Close(), 1);
  const std::string image = folder_.Read("data/test.bin");
  EXPECT_EQ(image, Header("KVOTST", 5) + std::string((const char*)kBody, sizeof kBody));
  EXPECT_FALSE(ReplacementLeftBehind(folder_.Path() + "/data/test.bin"));

  for (int stream = 0; stream < 2; ++stream) {
    BinaryFile in;
    int reserved = -1, version = -1;
    // The name is opened in another letter case and with a backslash, so this also checks that
    // paths are matched regardless of both.
    in.Open(nullptr, "data\\TEST.BIN", "KVOTST", &reserved, &version, 5, stream);
    ASSERT_NE(in.Stream, nullptr);
    EXPECT_EQ(in.Mode, stream ? BinaryFile::StreamMode : BinaryFile::LoadedMode);
    EXPECT_EQ(reserved, 0);
    EXPECT_EQ(version, 5);
    ExpectEveryKind(in);
    // In a stream a missing byte is 0xFF, which ReadByte gives as -1, and four of them make the
    // int -1. A loaded file gives 0 for both.
    EXPECT_EQ(in.ReadByte(), stream ? -1 : 0);
    EXPECT_EQ(in.ReadInt(), stream ? -1 : 0);
    EXPECT_EQ(in.PastEnd, 1);
    EXPECT_EQ(in.Close(), 1);
    EXPECT_EQ(in.Stream, nullptr);
    EXPECT_EQ(in.Close(), 0);  // a second close does nothing
  }

  // The heap block is exactly as long as the image, so a memory checker can catch a read of even
  // one byte beyond it.
  std::unique_ptr<unsigned char[]> exact(new unsigned char[image.size()]);
  memcpy(exact.get(), image.data(), image.size());
  BinaryFile memory;
  int reserved = -1, version = -1;
  // OpenMemory is given no magic and returns the version, where Open returns 1 or 0.
  EXPECT_EQ(memory.OpenMemory(exact.get(), (int)image.size(), &reserved, &version), 5);
  EXPECT_EQ(reserved, 0);
  EXPECT_EQ(version, 5);
  ExpectEveryKind(memory);
  EXPECT_EQ(memory.ReadShort(), 0);
  EXPECT_EQ(memory.PastEnd, 1);
  EXPECT_EQ(memory.Close(), 1);
}

// Covers the checks made on opening: the magic has to match and the file's version may not exceed
// the reader's. Version 7 is accepted by readers 7 and 255 and refused by reader 6. A folder fails
// like a missing file.
TEST_F(BinaryFileTest, OpeningChecksMagicAndVersion) {
  folder_.Write("data/v.bin", Header("KVOTST", 7) + "body");
  folder_.Write("data/m.bin", Header("KVOTSU", 7) + "body");
  mkdir((folder_.Path() + "/data/folder.bin").c_str(), 0755);
  struct Case {
    const char* path;
    int readerVersion;
    const char* failure;  // null when accepted
  } cases[] = {
      {"data\\v.bin", 7, nullptr},
      {"data\\v.bin", 255, nullptr},
      {"data\\v.bin", 6, "File was created by a later version :"},
      {"data\\m.bin", 7, "File failed header check :"},
      {"data\\missing.bin", 7, "Could not open file :"},
      {"data\\folder.bin", 7, "Could not open file :"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.readerVersion));
    BinaryFile f;
    int reserved = -1, version = -1;
    // OpenStream returns the failure text, or null on success, and shows nothing itself; Open adds
    // the box.
    const char* failure = f.OpenStream(nullptr, c.path, "KVOTST", &reserved, &version, c.readerVersion);
    if (c.failure) {
      ASSERT_NE(failure, nullptr);
      EXPECT_STREQ(failure, c.failure);
      EXPECT_EQ(f.Stream, nullptr);
      EXPECT_EQ(f.Close(), 0);
    } else {
      EXPECT_EQ(failure, nullptr);
      // A block of zero bytes is allowed with a null buffer and must not move the position, as the
      // body is read whole after it.
      EXPECT_EQ(f.ReadBlock(nullptr, 0), 0);
      char body[4];
      EXPECT_EQ(f.ReadBlock(body, 4), 4);
      EXPECT_EQ(std::string(body, 4), "body");
      EXPECT_EQ(f.Close(), 1);
    }
    // The version of a refused later file is still handed back.
    if (c.failure && strstr(c.failure, "later")) {
      EXPECT_EQ(version, 7);
    }

    // Over a screen the failure is shown with the path; with none, nothing.
    for (int stream = 0; stream < 2; ++stream) {
      for (Screen* screen : {screen_, (Screen*)nullptr}) {
        MessageBoxA(nullptr, "", "", 0);
        BinaryFile g;
        EXPECT_EQ(g.Open(screen, c.path, "KVOTST", nullptr, nullptr, c.readerVersion, stream),
                  c.failure ? 0 : 1);
        // The shown path is the one the caller passed, backslash included.
        std::string expected = c.failure && screen ? std::string(c.failure) + " " + c.path : "";
        EXPECT_EQ(LastMessageBoxText(), expected);
        EXPECT_EQ(g.Stream != nullptr, c.failure == nullptr);
        g.Close();
      }
    }
  }
}

// Cuts a 28-byte file (8 of header, five ints) at lengths 0 to 27 and reads all five ints in each
// mode. A cut header makes Open fail, while OpenMemory returns 0, sets PastEnd and leaves an
// object that can still be read and closed.
TEST_F(BinaryFileTest, TruncatedFileAtEveryLength) {
  std::string full = Header("KVOTST", 1);
  for (int i = 1; i <= 5; ++i) full += std::string("\x01\x02\x03", 3) + (char)i;
  for (size_t length = 0; length < full.size(); ++length) {
    SCOPED_TRACE(length);
    const std::string image = full.substr(0, length);
    folder_.Write("t.bin", image);
    for (int mode : {BinaryFile::StreamMode, BinaryFile::LoadedMode, BinaryFile::MemoryMode}) {
      SCOPED_TRACE(mode);
      BinaryFile f;
      // At least one byte is allocated, so that length 0 has a real buffer too.
      std::unique_ptr<unsigned char[]> exact(new unsigned char[length ? length : 1]);
      memcpy(exact.get(), image.data(), length);
      if (mode == BinaryFile::MemoryMode) {
        int version = f.OpenMemory(exact.get(), (int)length, nullptr, nullptr);
        EXPECT_EQ(version, length >= 8 ? 1 : 0);
        EXPECT_EQ(f.PastEnd, length < 8 ? 1 : 0);
      } else {
        f.Open(nullptr, "t.bin", "KVOTST", nullptr, nullptr, 1, mode == BinaryFile::StreamMode);
        if (length < 8) {
          EXPECT_EQ(f.Stream, nullptr);
          continue;
        }
        ASSERT_NE(f.Stream, nullptr);
      }
      for (int i = 0; i < 5; ++i) {
        // Builds the int byte by byte, lowest first, with the mode's filler for bytes past the
        // cut. At length 14 the second int has only 01 02 left, so it is 0xFFFF0201 in a stream
        // and 0x00000201 otherwise.
        uint32_t expected = 0;
        for (int b = 0; b < 4; ++b) {
          size_t at = 8 + 4 * i + b;
          uint32_t byte = at < length ? (unsigned char)full[at] : mode == BinaryFile::StreamMode ? 0xFF : 0;
          expected |= byte << (8 * b);
        }
        EXPECT_EQ((uint32_t)f.ReadInt(), expected) << i;
      }
      // Holds at every length tried: the fifth int ends at byte 27, which even the longest image
      // lacks.
      EXPECT_EQ(f.PastEnd, 1);
      EXPECT_EQ(f.Close(), 1);
    }
  }
}

TEST_F(BinaryFileTest, BlocksPastTheEndAreCutAndZeroed) {
  folder_.Write("b.bin", Header("KVOTST", 0) + "abc");
  for (int stream = 0; stream < 2; ++stream) {
    BinaryFile f;
    f.Open(nullptr, "b.bin", "KVOTST", nullptr, nullptr, 0, stream);
    char block[6];
    memset(block, '#', sizeof block);
    EXPECT_EQ(f.ReadBlock(block, 5), 3);
    // Three bytes were there, two are zeroed and the sixth keeps its '#', so ReadBlock fills just
    // the size asked for. Its zeros are the same in both modes, unlike the filler of ReadBytes
    // below.
    EXPECT_EQ(std::string(block, 6), std::string("abc\0\0#", 6));
    EXPECT_EQ(f.PastEnd, 1);
    f.Close();
  }
  for (int stream = 0; stream < 2; ++stream) {
    BinaryFile f;
    f.Open(nullptr, "b.bin", "KVOTST", nullptr, nullptr, 0, stream);
    unsigned char bytes[5];
    f.ReadBytes(bytes, 5);
    const unsigned char missing = stream ? 0xFF : 0;
    const unsigned char expected[5] = {'a', 'b', 'c', missing, missing};
    EXPECT_EQ(memcmp(bytes, expected, 5), 0);
    f.Close();
  }
}

TEST_F(BinaryFileTest, CreateRefusesBadMagicAndUnwritablePlaces) {
  std::string shown = ShownAfter(
      [](Screen* s) {
        BinaryFile f;
        // The magic has five characters. It is refused before a file is made, and closing the
        // unopened object returns 0.
        EXPECT_EQ(f.Create(s, "x.bin", "KVOTS", 0, 1), 0);
        EXPECT_EQ(f.Stream, nullptr);
        EXPECT_EQ(f.Close(), 0);
      },
      screen_);
  EXPECT_EQ(shown, "Id length not 6");
  EXPECT_FALSE(Exists("x.bin"));

  shown = ShownAfter(
      [](Screen* s) {
        BinaryFile f;
        EXPECT_EQ(f.Create(s, "nofolder\\x.bin", "KVOTST", 0, 1), 0);
        EXPECT_EQ(f.Stream, nullptr);
      },
      screen_);
  EXPECT_EQ(shown, "Could not create file : nofolder\\x.bin");

  mkdir((folder_.Path() + "/adir").c_str(), 0755);
  BinaryFile f;
  // A folder of that name can't be replaced by a file and has to survive the attempt.
  EXPECT_EQ(f.Create(nullptr, "adir", "KVOTST", 0, 1), 0);
  EXPECT_TRUE(std::filesystem::is_directory(folder_.Path() + "/adir"));
}

// Create returns 1 even when not one byte fits, so the failure shows only in Close, which returns
// 0 and drops the new contents. In the second case 8 + 8 bytes meet a limit of 4.
TEST_F(BinaryFileTest, FailedWriteKeepsTheOldFile) {
  struct Case {
    const char* name;
    rlim_t limit;  // bytes a file may hold
    int bodyBytes;
  } cases[] = {
      {"write fails half-way", 1000, 100000},
      {"only the final flush fails", 4, 8},
      {"the header does not fit", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    folder_.Write("setup.set", "OLD CONTENTS");
    // Permissions of 0600 let the end of the test see that the replacing file takes over those of
    // the old one.
    chmod((folder_.Path() + "/setup.set").c_str(), 0600);
    BinaryFile f;
    {
      // The limit lasts for this block only, so the checks and the next round's write run without
      // it.
      FileSizeLimit limit(c.limit);
      ASSERT_EQ(f.Create(nullptr, "setup.set", "KVOSET", 0, 2), 1);
      for (int i = 0; i < c.bodyBytes / 4; ++i) f.WriteInt(i);
      EXPECT_EQ(f.Close(), 0);
    }
    EXPECT_EQ(folder_.Read("setup.set"), "OLD CONTENTS");
    EXPECT_FALSE(ReplacementLeftBehind(folder_.Path() + "/setup.set"));
  }
  // Without a limit the same save replaces the file and keeps its permissions.
  BinaryFile f;
  ASSERT_EQ(f.Create(nullptr, "setup.set", "KVOSET", 0, 2), 1);
  f.WriteInt(7);
  EXPECT_EQ(f.WriteFailed, 0);
  EXPECT_EQ(f.Close(), 1);
  EXPECT_EQ(folder_.Read("setup.set"), Header("KVOSET", 2) + std::string("\x07\0\0\0", 4));
  struct stat st{};
  stat((folder_.Path() + "/setup.set").c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(BinaryFileTest, WritesOnlyGoToACreatedFile) {
  folder_.Write("r.bin", Header("KVOTST", 0) + "abcd");
  BinaryFile f;
  f.Open(nullptr, "r.bin", "KVOTST", nullptr, nullptr, 0, 1);
  // On a file opened for reading the write only sets WriteFailed. The position stays, so the next
  // int is still "abcd", and Close returns 1.
  f.WriteInt(1);
  EXPECT_EQ(f.WriteFailed, 1);
  EXPECT_EQ(f.ReadInt(), 'a' | 'b' << 8 | 'c' << 16 | 'd' << 24);
  EXPECT_EQ(f.Close(), 1);
  EXPECT_EQ(folder_.Read("r.bin"), Header("KVOTST", 0) + "abcd");
}

}  // namespace
