// The custom views file: round trip, the older versions and their defaults,
// damaged and later files, the values held to their ranges, and the saving
// of changed values when another car's views are loaded.
#include "screens/custom_views.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "test_support/temp_folder.h"

namespace {

// Writes view files byte by byte into a temporary program folder and checks what LoadCustomViews
// leaves in the global CustomView and what SaveCustomViews writes. Image builds such a file from
// seven fixed bytes and the version, with choice bytes and floats appended in file order. A load
// first saves changed values under the view name still held, so the order of loads matters, and
// the fixture clears the name and resets the values before each test.
struct Image {
  std::string Bytes;
  // The length 7 is given because the literal holds a zero byte, at which a string built from the
  // pointer alone would stop.
  explicit Image(int version) { Bytes = std::string("KVOCVW\0", 7) + (char)version; }
  Image& Byte(int v) {
    Bytes += (char)v;
    return *this;
  }
  Image& Float(float f) {
    uint32_t u;
    memcpy(&u, &f, 4);
    // The lowest byte goes first whatever the host's own order: 1.0f, with the bits 0x3F800000,
    // becomes 00 00 80 3F.
    for (int i = 0; i < 4; ++i) Byte((u >> (8 * i)) & 0xFF);
    return *this;
  }
};

class CustomViews : public ::testing::Test {
 protected:
  void SetUp() override {
    memset(CustomView.ViewName, 0, 4);
    ResetCustomViews();
  }
  void TearDown() override { memset(CustomView.ViewName, 0, 4); }
  TempProgramFolder folder_;
};

TEST_F(CustomViews, SavedValuesComeBack) {
  ASSERT_EQ(LoadCustomViews("XRT"), 1);
  EXPECT_EQ(CustomView.DrawMain, 1);
  EXPECT_EQ(CustomView.DrawLook, -1);
  CustomView.DrawMain = 2;
  CustomView.DrawLook = 0;
  CustomView.ClocksMode = 3;
  CustomView.DriverAndWheel = 2;
  CustomView.MirrorMode = 1;
  CustomView.AccelerationShift = 1;
  CustomView.Offset[0] = -0.5f, CustomView.Offset[1] = 1.25f, CustomView.Offset[2] = 0.3f;
  CustomView.Pitch = -0.2f, CustomView.Rotate = 2.5f;
  CustomView.InCarPitch = 0.1f, CustomView.InCarRotate = -0.4f;
  CustomView.MirrorOffset[0] = 0.2f, CustomView.MirrorOffset[1] = 0.05f;
  CustomView.InCarMirrorOffset[0] = 0.3f, CustomView.InCarMirrorOffset[1] = 0.07f;
  const CustomViewValues saved = CustomView;
  ASSERT_EQ(SaveCustomViews(), 1);
  // Eight header bytes, eight choice bytes and eleven floats (three offsets, four angles, four
  // mirror offsets) make 60 bytes.
  EXPECT_EQ(folder_.Read("data/views/XRT.cvw").size(), 8u + 8u + 11u * 4u);
  // If the load below took this reset for a change, it would save the defaults over the file and
  // the comparison would fail.
  ResetCustomViews();
  ASSERT_EQ(LoadCustomViews("XRTLONG"), 1);  // the first three characters name it
  // The whole structure is compared, the view name included, so the longer code must end up as the
  // same stored name.
  EXPECT_EQ(memcmp(&saved, &CustomView, sizeof saved), 0);
}

TEST_F(CustomViews, OlderVersionsGiveTheDefaultsOfWhatTheyLack) {
  // Version 1: no choice bytes, the floats at offset 4, no mirror offsets.
  Image v1(1);
  v1.Byte(2).Byte(2).Byte(1).Byte(0).Float(0.5f).Float(1).Float(0.1f).Float(0.2f).Float(0.3f).Float(0.05f).Float(
      0.06f);
  folder_.Write("data/views/AAA.cvw", v1.Bytes);
  ASSERT_EQ(LoadCustomViews("AAA"), 1);
  EXPECT_EQ(CustomView.DrawMain, 2);
  // The file holds the look choice one higher than DrawLook: byte 2 gives 1, and byte 0 gives -1.
  EXPECT_EQ(CustomView.DrawLook, 1);
  EXPECT_EQ(CustomView.ClocksMode, 2);
  EXPECT_EQ(CustomView.MirrorMode, 2);
  EXPECT_FLOAT_EQ(CustomView.Offset[1], 1.0f);
  EXPECT_FLOAT_EQ(CustomView.Rotate, 0.3f);
  EXPECT_FLOAT_EQ(CustomView.InCarRotate, 0.06f);
  EXPECT_EQ(CustomView.MirrorOffset[0], 0.0f);

  // Version 2 with a marker byte 0: mirror mode 2 whatever the file says;
  // a second byte 0 is draw look -1.
  Image v2(2);
  // The seventh of these bytes is the mirror mode. It is 0 here, yet 2 is expected, because the
  // marker in the third byte is 0.
  v2.Byte(1).Byte(0).Byte(0).Byte(0).Byte(1).Byte(1).Byte(0).Byte(1);
  for (int i = 0; i < 7; ++i) v2.Float(0.01f);
  folder_.Write("data/views/BBB.cvw", v2.Bytes);
  ASSERT_EQ(LoadCustomViews("BBB"), 1);
  EXPECT_EQ(CustomView.DrawLook, -1);
  EXPECT_EQ(CustomView.MirrorMode, 2);
  EXPECT_EQ(CustomView.ClocksMode, 1);
  EXPECT_EQ(CustomView.AccelerationShift, 1);

  // Version 3: mirror offsets but not the in-car ones.
  Image v3(3);
  v3.Byte(1).Byte(1).Byte(1).Byte(0).Byte(0).Byte(0).Byte(3).Byte(0);
  for (int i = 0; i < 7; ++i) v3.Float(0.0f);
  v3.Float(0.25f).Float(0.08f);
  folder_.Write("data/views/CCC.cvw", v3.Bytes);
  ASSERT_EQ(LoadCustomViews("CCC"), 1);
  EXPECT_EQ(CustomView.MirrorMode, 3);
  EXPECT_FLOAT_EQ(CustomView.MirrorOffset[0], 0.25f);
  EXPECT_EQ(CustomView.InCarMirrorOffset[0], 0.0f);
}

TEST_F(CustomViews, DamagedLaterAndOutOfRangeFiles) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* Name;
    std::string Bytes;
  };
  // One image has a version above the known four, the other ends after two choice bytes. Both
  // begin with 2 and 3, which differ from the defaults, so a partly used file would show in
  // DrawMain and DrawLook.
  Image later(5), truncated(4), wild(4);
  later.Byte(2).Byte(3).Byte(1).Byte(0);
  truncated.Byte(2).Byte(3);
  // NaN, 99 and -5 are the offsets, 3 the pitch and -9 the rotation; the six floats of the loop
  // below fill the other places. NaN compares false with both ends of a range, so a plain clamp
  // could let it through; 0 is expected instead.
  wild.Byte(9).Byte(9).Byte(1).Byte(0).Byte(7).Byte(9).Byte(200).Byte(5).Float(nan).Float(99).Float(-5).Float(3).Float(
      -9);
  for (int i = 0; i < 6; ++i) wild.Float(1e9f);
  folder_.Write("data/views/LTR.cvw", later.Bytes);
  folder_.Write("data/views/TRC.cvw", truncated.Bytes);
  folder_.Write("data/views/WLD.cvw", wild.Bytes);
  for (const char* name : {"LTR", "TRC"}) {
    SCOPED_TRACE(name);
    // A file that can't be used is no failure: the load still returns 1 and gives the defaults.
    ASSERT_EQ(LoadCustomViews(name), 1);
    EXPECT_EQ(CustomView.DrawMain, 1);
    EXPECT_EQ(CustomView.DrawLook, -1);
  }
  ASSERT_EQ(LoadCustomViews("WLD"), 1);
  const CustomViewValues& v = CustomView;
  EXPECT_EQ(v.DrawMain, 2);
  EXPECT_EQ(v.DrawLook, 2);
  EXPECT_EQ(v.ClocksMode, 3);
  EXPECT_EQ(v.DriverAndWheel, 2);
  EXPECT_EQ(v.MirrorMode, 3);
  EXPECT_EQ(v.AccelerationShift, 1);
  EXPECT_EQ(v.Offset[0], 0.0f);
  EXPECT_EQ(v.Offset[1], 3.0f);
  EXPECT_FLOAT_EQ(v.Offset[2], -0.6f);
  EXPECT_FLOAT_EQ(v.Pitch, 0.78539819f);
  // The angle is clamped, not wrapped: -9 stops at minus pi, where adding a whole turn would give
  // about -2.72.
  EXPECT_FLOAT_EQ(v.Rotate, -3.1415927f);
  EXPECT_FLOAT_EQ(v.InCarPitch, 0.39269909f);
  EXPECT_FLOAT_EQ(v.MirrorOffset[0], 0.4f);
  EXPECT_FLOAT_EQ(v.InCarMirrorOffset[1], 0.1f);
}

TEST_F(CustomViews, ShortCodesAndSavingWithoutAName) {
  ASSERT_EQ(SaveCustomViews(), 1);  // nothing to write
  EXPECT_EQ(folder_.Read("data/views/.cvw"), "");
  ASSERT_EQ(LoadCustomViews("XRT"), 1);
  CustomView.ClocksMode = 0;
  // A code of fewer than three characters is refused before anything changes, so both the name and
  // the edited clocks mode stay.
  EXPECT_EQ(LoadCustomViews("XR"), 0);
  EXPECT_EQ(LoadCustomViews(""), 0);
  EXPECT_EQ(LoadCustomViews(nullptr), 0);
  EXPECT_STREQ(CustomView.ViewName, "XRT");
  EXPECT_EQ(CustomView.ClocksMode, 0);
}

TEST_F(CustomViews, ChangedValuesAreSavedBeforeAnotherCarsReplaceThem) {
  ASSERT_EQ(LoadCustomViews("XRT"), 1);
  EXPECT_EQ(folder_.Read("data/views/XRT.cvw"), "");  // unchanged: nothing written
  ASSERT_EQ(LoadCustomViews("FZR"), 1);
  EXPECT_EQ(folder_.Read("data/views/XRT.cvw"), "");
  CustomView.MirrorMode = 0;
  // This load has to write mirror mode 0 to the FZR file before it brings in XRT's default of 2;
  // the next load of FZR then reads the 0 back.
  ASSERT_EQ(LoadCustomViews("XRT"), 1);
  EXPECT_EQ(CustomView.MirrorMode, 2);
  ASSERT_EQ(LoadCustomViews("FZR"), 1);
  EXPECT_EQ(CustomView.MirrorMode, 0);
}

}  // namespace
