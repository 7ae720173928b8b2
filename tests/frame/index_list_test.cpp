/*
 * Tests a growable list of small index entries: changing it in memory, and reading and writing its
 * file form. The helpers build file images byte by byte, so the reader is checked against a fixed
 * layout and not just against the writer. The file form is a four-byte count followed by four
 * bytes per entry, with two bytes of padding after an odd count in older versions. A refused read
 * must leave the list empty.
 */
#include "frame/index_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frame/binary_file.h"
#include "test_support/temp_folder.h"

// Lists grow only from a first entry that a reader or owner puts there.
static void Fill(IndexList& list, std::vector<int> indices) {
  // The list must be empty because Entries is overwritten below without being freed. A failed
  // ASSERT leaves only this helper, and the calling test goes on.
  ASSERT_EQ(list.Count, 0);
  if (indices.empty()) return;
  list.Entries = new IndexEntry[1]{{(int16_t)indices[0], 255, 0}};
  list.Count = 1;
  for (size_t i = 1; i < indices.size(); ++i) list.Append(indices[i]);
}

static std::vector<int> Indices(const IndexList& list) {
  std::vector<int> v;
  for (int i = 0; i < list.Count; ++i) v.push_back(list.Entries[i].Index);
  return v;
}

TEST(IndexList, AppendOnlyGrowsAListThatHasEntries) {
  IndexList list;
  // Appending to a list without entries does nothing, which is why Fill places the first one
  // itself.
  list.Append(4);
  EXPECT_EQ(list.Count, 0);
  EXPECT_EQ(list.Entries, nullptr);
  Fill(list, {9});
  // A flag other than the default shows that growing the list keeps the old entries, while the new
  // one starts with 255.
  list.Entries[0].Flags = 3;
  list.Append(-2);
  ASSERT_EQ(list.Count, 2);
  EXPECT_EQ(Indices(list), (std::vector<int>{9, -2}));
  EXPECT_EQ(list.Entries[0].Flags, 3);
  EXPECT_EQ(list.Entries[1].Flags, 255);
  EXPECT_EQ(list.Entries[1].Zero, 0);
}

TEST(IndexList, RemoveIndex) {
  struct Case {
    std::vector<int> before;
    int remove;
    std::vector<int> after;
  } cases[] = {
      {{5}, 5, {}},
      {{1, 2, 3}, 1, {3, 2}},
      {{1, 2, 3}, 3, {1, 2}},
      {{1, 2, 3}, 7, {1, 2, 3}},
      {{4, 1, 4, 2}, 4, {2, 1}},  // both found: the moved entries are not 4
  };
  for (const Case& c : cases) {
    IndexList list;
    Fill(list, c.before);
    // The last entry moves into the gap, so order is not kept: taking 1 out of {1, 2, 3} gives {3,
    // 2}. A value that is not found changes nothing.
    list.RemoveIndex(c.remove);
    EXPECT_EQ(Indices(list), c.after);
    if (c.after.empty()) {
      EXPECT_EQ(list.Entries, nullptr);
    }
  }
}

TEST(IndexList, SwapReverseAndAssign) {
  IndexList list;
  Fill(list, {3, 7, 5});
  // The arguments are index values to look for, not positions in the list.
  list.SwapIndexes(3, 7);
  EXPECT_EQ(Indices(list), (std::vector<int>{7, 3, 5}));

  list.Entries[0].Flags = 0x01;
  list.Entries[1].Flags = 0xF0;
  // 0x96 is 10010110 in binary and reads 01101001 backwards, which is 0x69.
  list.Entries[2].Flags = 0x96;
  list.ReverseFlagBits();
  EXPECT_EQ(list.Entries[0].Flags, 0x80);
  EXPECT_EQ(list.Entries[1].Flags, 0x0F);
  EXPECT_EQ(list.Entries[2].Flags, 0x69);

  IndexList copy;
  copy.Assign(list);
  EXPECT_EQ(Indices(copy), Indices(list));
  // The copy must own a separate array, or changing one list would alter the other.
  EXPECT_NE(copy.Entries, list.Entries);
  IndexList empty;
  copy.Assign(empty);
  EXPECT_EQ(copy.Count, 0);
  EXPECT_EQ(copy.Entries, nullptr);
}

// A file image: the 8-byte header, then the body.
static std::string Image(const std::string& body) {
  // The explicit length is needed because the header contains a zero byte, where a plain C string
  // would end.
  return std::string("KVOTST\0\1", 8) + body;
}
// Puts the low byte first whatever the host's byte order; -1 becomes four 0xFF bytes.
static std::string Int(int v) {
  uint32_t u = (uint32_t)v;
  return std::string{(char)u, (char)(u >> 8), (char)(u >> 16), (char)(u >> 24)};
}
static std::string Entry(int index, int flags) {
  return std::string{(char)index, (char)(index >> 8), (char)flags, 0};
}

struct ReadResult {
  int ok;
  std::vector<int> indices;
  long consumed;
};

// The version goes straight to Read and the one in the header is not used, so the same image can
// be read as an old or a new file. The image must stay alive while the file is open, as ReadPtr
// points into it.
static ReadResult ReadFromMemory(const std::string& image, int version) {
  BinaryFile file;
  int reserved, fileVersion;
  file.OpenMemory(image.data(), (int)image.size(), &reserved, &fileVersion);
  IndexList list;
  ReadResult r;
  r.ok = list.Read(&file, version);
  r.indices = Indices(list);
  // Subtracts the 8 header bytes, so consumed counts the body alone.
  r.consumed = (long)(file.ReadPtr - (const unsigned char*)image.data()) - 8;
  file.Close();
  return r;
}

TEST(IndexList, ReadConsumesTheOldPadding) {
  // Three entries are an odd count, so version 227 skips the two 0x55 bytes and uses 4 + 12 + 2 =
  // 18, while 228 stops at 16. The integer at the end leaves data after the padding, so the end of
  // the file cannot hide a wrong skip.
  std::string body = Int(3) + Entry(10, 1) + Entry(-1, 255) + Entry(300, 0) + "\x55\x55" + Int(9);
  ReadResult old = ReadFromMemory(Image(body), 227);
  EXPECT_EQ(old.ok, 1);
  EXPECT_EQ(old.indices, (std::vector<int>{10, -1, 300}));
  EXPECT_EQ(old.consumed, 4 + 12 + 2);
  ReadResult current = ReadFromMemory(Image(body), 228);
  EXPECT_EQ(current.consumed, 16);
  // An even count has no padding in old files either.
  EXPECT_EQ(ReadFromMemory(Image(Int(2) + Entry(1, 0) + Entry(2, 0) + "xx"), 200).consumed, 12);
  ReadResult none = ReadFromMemory(Image(Int(0)), 228);
  EXPECT_EQ(none.ok, 1);
  EXPECT_TRUE(none.indices.empty());
}

TEST(IndexList, RefusesCountsTheFileCannotHold) {
  struct Case {
    // The count has to be checked against the bytes left before it is used as a size: 0x7fffffff
    // entries of four bytes exceed a 32-bit size.
    std::string body;
    const char* why;
  } cases[] = {
      {Int(-1), "negative"},
      {Int(0x7fffffff), "huge"},
      {Int(3) + Entry(1, 0) + Entry(2, 0), "one entry short"},
      {Int(1) + "abc", "three bytes of four"},
  };
  for (const Case& c : cases) {
    ReadResult r = ReadFromMemory(Image(c.body), 228);
    EXPECT_EQ(r.ok, 0) << c.why;
    EXPECT_TRUE(r.indices.empty()) << c.why;
  }
  // A count that fits the file exactly is still accepted.
  EXPECT_EQ(ReadFromMemory(Image(Int(2) + Entry(1, 0) + Entry(2, 0)), 228).ok, 1);
}

TEST(IndexList, WriteThenReadFromAStream) {
  TempProgramFolder folder;
  IndexList list;
  Fill(list, {12, -300, 7});
  list.Entries[1].Flags = 0x42;
  BinaryFile out;
  ASSERT_EQ(out.Create(nullptr, "list.bin", "KVOTST", 0, 228), 1);
  list.Write(&out);
  out.WriteInt(0x7fffffff);  // a second list whose count the file cannot hold
  ASSERT_EQ(out.Close(), 1);

  std::string bytes = folder.Read("list.bin");
  // Skips the 8-byte header; the count and three entries take 4 + 3 * 4 = 16 bytes.
  EXPECT_EQ(bytes.substr(8, 16),
            Int(3) + Entry(12, 255) + Entry(-300, 0x42) + Entry(7, 255));

  for (int stream : {1, 0}) {  // read from the stream, and from the loaded body
    BinaryFile in;
    int reserved = -1, version = -1;
    in.Open(nullptr, "list.bin", "KVOTST", &reserved, &version, 228, stream);
    ASSERT_NE(in.Stream, nullptr);
    EXPECT_EQ(version, 228);
    IndexList back;
    EXPECT_EQ(back.Read(&in, version), 1);
    EXPECT_EQ(Indices(back), Indices(list));
    EXPECT_EQ(back.Entries[1].Flags, 0x42);
    IndexList second;
    // Must follow the first read, since it continues where that one stopped. The count has to be
    // refused in both modes.
    EXPECT_EQ(second.Read(&in, version), 0) << stream;
    EXPECT_EQ(second.Count, 0);
    in.Close();
  }
}
