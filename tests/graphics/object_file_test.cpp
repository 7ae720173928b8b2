/*
 * Writes a small model tree to bytes, reads it back, and checks round trips, refusal of damaged
 * input and the edits made to a tree in memory. WrittenImage returns the bytes and also leaves
 * them in fixture.zne, which LoadModelFile then reads. LoadModelImage takes bytes from memory, so
 * tests can cut or patch them first. A target object is cleared before each load and freed after a
 * successful one, while a refused image must leave it all zero. Comparing written images is also
 * how the mirroring tests compare whole trees.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "graphics/object_fixture.h"
#include "graphics/object_file.h"
#include "test_support/temp_folder.h"

namespace {

class ObjectFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The car code is global and takes part in texture names during loading, so it is set before
    // any test reads a file.
    strcpy(CurrentCarCode, "ABC");
    SmallModel().Build(&model_);
  }
  void TearDown() override { EObject::Free(&model_); }
  TempProgramFolder folder_;
  EObject model_{};
};

TEST_F(ObjectFile, WrittenFileReadsBackTheSameTree) {
  const std::vector<unsigned char> image = WrittenImage(&model_, ModelFileVersion);
  ASSERT_FALSE(image.empty());
  EObject read;
  EObject::Clear(&read);
  ASSERT_EQ(LoadModelFile(&read, nullptr, "fixture.zne", 0), 1);
  EXPECT_EQ(read.PointCount, model_.PointCount);
  EXPECT_EQ(read.TriangleCount, model_.TriangleCount);
  EXPECT_EQ(0, memcmp(read.Triangles, model_.Triangles, model_.TriangleCount * sizeof(ModelTriangle)));
  EXPECT_EQ(0, memcmp(read.Colours.Cells, model_.Colours.Cells, 6 * sizeof(ColourCell)));
  EXPECT_EQ(read.Points[3].Position.x, model_.Points[3].Position.x);
  EXPECT_STREQ(read.Textures.Items[1].Name, "ABC_SKIN");  // the car code goes in front
  EXPECT_STREQ(read.PartNames[0], "main");
  ASSERT_EQ(read.ChildCount, 1);
  EXPECT_EQ(read.Children[0].Heading, 1000);
  EXPECT_EQ(read.Children[0].Flags, EObject::MirrorTwinBit);
  // Written again, the same bytes.
  EXPECT_EQ(WrittenImage(&read, ModelFileVersion), image);
  EObject::Free(&read);
}

TEST_F(ObjectFile, OldVersionHasNoPartNames) {
  memcpy(model_.PartNames[1], "roof", 5);
  // Version 248 has no room for part names, so "roof" is lost and the reader supplies "main" for
  // part 0 by itself. Version 250 keeps the name.
  WrittenImage(&model_, 248);
  EObject read;
  EObject::Clear(&read);
  ASSERT_EQ(LoadModelFile(&read, nullptr, "fixture.zne", 0), 1);
  EXPECT_STREQ(read.PartNames[0], "main");
  EXPECT_STREQ(read.PartNames[1], "");
  EObject::Free(&read);
  WrittenImage(&model_, 250);
  EObject::Clear(&read);
  ASSERT_EQ(LoadModelFile(&read, nullptr, "fixture.zne", 0), 1);
  EXPECT_STREQ(read.PartNames[1], "roof");
  EObject::Free(&read);
}

TEST_F(ObjectFile, RootFlagPutsTheRootAtItsOrigin) {
  model_.Pitch = 100;
  model_.Roll = 200;
  model_.Heading = 300;
  model_.SpareAngle = 7;
  model_.Hidden = 1;
  model_.Flags = EObject::MirrorTwinBit;
  WrittenImage(&model_, ModelFileVersion);
  EObject read;
  EObject::Clear(&read);
  ASSERT_EQ(LoadModelFile(&read, nullptr, "fixture.zne", 1), 1);
  // The OR is zero only when each of the five fields is zero. The spare angle and the child's own
  // placement are not part of the reset and must survive.
  EXPECT_EQ(read.Pitch | read.Roll | read.Heading | read.Hidden | read.Flags, 0);
  EXPECT_EQ(read.SpareAngle, 7);
  EXPECT_EQ(read.Children[0].Heading, 1000);
  EXPECT_EQ(read.Children[0].Flags, EObject::MirrorTwinBit);
  EObject::Free(&read);
}

TEST_F(ObjectFile, MissingWrongAndLaterFilesAreRefused) {
  EObject read;
  EObject::Clear(&read);
  EXPECT_EQ(LoadModelFile(&read, nullptr, "none.zne", 1), 0);
  // The length is given because the header contains a zero byte, at which a plain C string would
  // end.
  folder_.Write("bad.zne", std::string("ZNEOBX\0\xfa", 8));
  EXPECT_EQ(LoadModelFile(&read, nullptr, "bad.zne", 1), 0);
  // The letters are right here but the last byte is 0xfb, or 251, one above the version 250 used
  // elsewhere in these tests.
  folder_.Write("later.zne", std::string("ZNEOBJ\0\xfb", 8));
  EXPECT_EQ(LoadModelFile(&read, nullptr, "later.zne", 1), 0);
}

bool IsCleared(const EObject& o) {
  static const EObject zero{};
  // Compares raw bytes, so a pointer or count left behind by a failed load shows up. The static
  // object is zero-filled, padding included.
  return memcmp(&o, &zero, sizeof o) == 0;
}

TEST_F(ObjectFile, EveryTruncationIsRefusedAndLeavesNothing) {
  const std::vector<unsigned char> image = WrittenImage(&model_, ModelFileVersion);
  // The cut runs from an empty image to one byte short, so it falls inside every table and inside
  // the child record too. Nothing is freed in the loop, because a refused load may not leave any
  // allocation behind.
  for (size_t size = 0; size < image.size(); ++size) {
    EObject read;
    EObject::Clear(&read);
    ASSERT_EQ(LoadModelImage(&read, image.data(), (int)size, 1), 0) << size;
    ASSERT_TRUE(IsCleared(read)) << size;
  }
  // The whole file through the same path reads.
  EObject read;
  EObject::Clear(&read);
  EXPECT_EQ(LoadModelImage(&read, image.data(), (int)image.size(), 1), 1);
  EObject::Free(&read);
}

TEST_F(ObjectFile, OutOfRangeCountsAndIndicesAreRefused) {
  struct Damage {
    const char* What;
    std::function<void(EObject&)> Apply;
  };
  const Damage damages[] = {
      {"point index", [](EObject& o) { o.Triangles[2].Refs[1] = (uint16_t)(o.PointCount | 0x8000); }},
      {"child point index", [](EObject& o) { o.Children[0].Triangles[0].Refs[0] = 500; }},
      {"colour column", [](EObject& o) { o.Triangles[0].Column = 3; }},
      {"part number", [](EObject& o) { o.Triangles[0].Part = 32; }},
      {"mapping index", [](EObject& o) { o.Colours.Cell(1, 0)->Mapping = 3; }},
      {"front surface", [](EObject& o) { o.Mappings.Items[1].FrontSurface = 3; }},
      {"back surface", [](EObject& o) { o.Mappings.Items[1].BackSurface = -1; }},
      {"texture index", [](EObject& o) { o.Surfaces.Items[2].TextureIndex = 2; }},
      {"orientation", [](EObject& o) { o.Surfaces.Items[0].Orientation = 8; }},
      {"level count", [](EObject& o) { o.LevelCount = 5; }},
      {"negative level count", [](EObject& o) { o.LevelCount = -1; }},
  };
  for (const Damage& d : damages) {
    EObject broken;
    // Each case starts from a fresh model with a single value changed, so a refusal can only come
    // from that value.
    SmallModel().Build(&broken);
    d.Apply(broken);
    const int levels = broken.LevelCount;
    if (levels < 0 || levels > 4) broken.LevelCount = 0;  // the writer writes the count it is given
    std::vector<unsigned char> image = WrittenImage(&broken, ModelFileVersion);
    // The level count sits 20 bytes into the root record, after the 8-byte header, low byte first:
    // 5 becomes 05 00 and -1 becomes FF FF.
    if (levels < 0 || levels > 4) image[8 + 20] = (unsigned char)levels, image[8 + 21] = (unsigned char)(levels >> 8);
    EObject::Free(&broken);
    EObject read;
    EObject::Clear(&read);
    EXPECT_EQ(LoadModelImage(&read, image.data(), (int)image.size(), 1), 0) << d.What;
    EXPECT_TRUE(IsCleared(read)) << d.What;
  }
}

TEST_F(ObjectFile, CountsBeyondTheFileAreRefused) {
  const std::vector<unsigned char> image = WrittenImage(&model_, ModelFileVersion);
  // Offsets in the root record after the 8-byte header: point, triangle and
  // child counts follow the name, four shorts and two level distances.
  const size_t counts = 8 + 16 + 8 + 8;
  // The three counts are two bytes each at offsets 40, 42 and 44. Setting one to FFFF asks for far
  // more data than the image holds.
  for (int field = 0; field < 3; ++field) {
    std::vector<unsigned char> bad = image;
    bad[counts + 2 * field] = 0xff;
    bad[counts + 2 * field + 1] = 0xff;
    EObject read;
    EObject::Clear(&read);
    EXPECT_EQ(LoadModelImage(&read, bad.data(), (int)bad.size(), 1), 0) << field;
    EXPECT_TRUE(IsCleared(read));
  }
}

TEST_F(ObjectFile, MirroringTwiceGivesTheTreeBack) {
  const std::vector<unsigned char> before = WrittenImage(&model_, ModelFileVersion);
  EObject::Mirror(&model_);
  // Without this check a Mirror that did nothing would pass the test.
  EXPECT_NE(WrittenImage(&model_, ModelFileVersion), before);
  EXPECT_EQ(model_.Mappings.Items[2].UA, -Fixed(0.8));  // a car-code texture keeps its picture
  EObject::Mirror(&model_);
  EXPECT_EQ(WrittenImage(&model_, ModelFileVersion), before);

  // Flagging every second triangle mixes both kinds, so the test covers triangles that change
  // beside others that do not.
  for (int i = 0; i < model_.TriangleCount; i += 2) model_.Triangles[i].Flags = ModelTriangle::MirroredSideBit;
  const std::vector<unsigned char> flagged = WrittenImage(&model_, ModelFileVersion);
  EObject::ApplyMirrorFlags(&model_);
  EXPECT_NE(WrittenImage(&model_, ModelFileVersion), flagged);
  EObject::ApplyMirrorFlags(&model_);
  EXPECT_EQ(WrittenImage(&model_, ModelFileVersion), flagged);
}

TEST_F(ObjectFile, MirrorOfMappingsByKind) {
  TextureMapping m{};
  m.AxisType = 2;
  m.UA = 10;
  m.UB = 30;
  m.Rotation = 5;
  m.FrontSurface = 0;  // a plain texture
  TextureMapping::Mirror(&m, &model_);
  // Negating both ends without swapping them makes the picture turn over together with the shape.
  EXPECT_EQ(m.UA, -10);
  EXPECT_EQ(m.UB, -30);
  EXPECT_EQ(m.Rotation, -5);
  strcpy(m.Name, "u_keep");
  TextureMapping::Mirror(&m, &model_);
  // With "u_" at the front of the mapping name the ends are swapped as well as negated, so -10 and
  // -30 become 30 and 10 and the picture keeps its direction.
  EXPECT_EQ(m.UA, 30);
  EXPECT_EQ(m.UB, 10);
  m.AxisType = 3;
  m.BackSurface = 1;
  // On this axis type mirroring exchanges the two sides, so the front and back surfaces change
  // places.
  TextureMapping::Mirror(&m, &model_);
  EXPECT_EQ(m.FrontSurface, 1);
  EXPECT_EQ(m.BackSurface, 0);
}

TEST_F(ObjectFile, ColourResolutionFromMasters) {
  ColourTable::Resolve(&model_.Colours, 1);
  const ColourCell* d = model_.Colours.Cell(0, 1);
  const ColourCell* e = model_.Colours.Cell(0, 2);
  EXPECT_EQ((int)d->Colour.R, 120);
  EXPECT_EQ((int)d->Colour.G, 60);
  EXPECT_EQ((int)d->Colour.B, 30);
  EXPECT_EQ((int)d->Colour.Extra, 9);  // kept
  // Both cells keep the proportions 4:2:1 and differ only in brightness.
  EXPECT_EQ((int)e->Colour.R, 80);
  EXPECT_EQ((int)e->Colour.G, 40);
  EXPECT_EQ((int)e->Colour.B, 20);
  // A "K_" cell of the given row reaches every row.
  model_.Colours.Cell(1, 2)->Code[0] = 'K';
  model_.Colours.Cell(1, 2)->Code[1] = '_';
  model_.Colours.Cell(1, 2)->Colour = Colour4{9, 8, 7, 0};
  // The second argument picks the row whose cells are consulted: row 1 holds the "K_" cell, and
  // its colour arrives in row 0.
  ColourTable::Resolve(&model_.Colours, 1);
  EXPECT_EQ((int)model_.Colours.Cell(0, 2)->Colour.R, 9);
}

TEST_F(ObjectFile, DialTexturesFollowTheDialType) {
  strcpy(model_.Textures.Items[0].Name, "S_CLOCK");
  strcpy(model_.Children[0].Textures.Items[0].Name, "s_clock");
  EObject::SetDialTexture(&model_, 4);
  // The name is matched without regard to case and written back in lower case with a suffix for
  // the dial type.
  EXPECT_STREQ(model_.Textures.Items[0].Name, "s_clock_f1");
  EXPECT_STREQ(model_.Children[0].Textures.Items[0].Name, "s_clock");  // type 5 is not entered
  model_.Children[0].Type = 2;
  EObject::SetDialTexture(&model_, 2);
  // The new suffix replaces "_f1" instead of being added to it, so switching types repeatedly does
  // not lengthen the name. The child changes too now that its type is 2.
  EXPECT_STREQ(model_.Textures.Items[0].Name, "s_clock_white");
  EXPECT_STREQ(model_.Children[0].Textures.Items[0].Name, "s_clock_white");
  EObject::SetDialTexture(&model_, 6);
  // A dial type of 6 leaves the current names as they are.
  EXPECT_STREQ(model_.Textures.Items[0].Name, "s_clock_white");
}

}  // namespace
