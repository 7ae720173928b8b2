/*
 * Writes a fixed-point transform and a vector to a binary file, then reads them back in the same
 * order and compares the bytes. A further read shows how running out of data is reported.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "frame/binary_file.h"
#include "frame/fixed_point_io.h"
#include "test_support/temp_folder.h"

TEST(FixedPointIo, TransformRoundTripAndShortFile) {
  TempProgramFolder folder;
  FixedTransform t{};
  // Runs from -160007 to 159993, so both signs and more than 16 bits must survive.
  for (int i = 0; i < 9; ++i) t.Matrix.m[i] = (i - 4) * 40000 - 7;
  t.Translation = {INT32_MIN, -1, INT32_MAX};
  BinaryFile out;
  ASSERT_EQ(out.Create(nullptr, "t.bin", "KVOTST", 0, 1), 1);
  WriteFixedTransform(t, out);
  FixedVec v{1, 2, 3};
  WriteFixedVec(v, out);
  ASSERT_EQ(out.Close(), 1);

  BinaryFile in;
  int reserved = 0, version = 0;
  ASSERT_EQ(in.Open(nullptr, "t.bin", "KVOTST", &reserved, &version, 1, 0), 1);
  FixedTransform back{};
  ReadFixedTransform(back, in);
  FixedVec w{};
  ReadFixedVec(w, in);
  EXPECT_EQ(memcmp(&back, &t, sizeof t), 0);
  EXPECT_EQ(w.z, 3);
  EXPECT_EQ(in.PastEnd, 0);
  // w.x was 1 before this read, so the 0 below shows that a failed read overwrites the vector.
  ReadFixedVec(w, in);  // nothing left
  EXPECT_EQ(in.PastEnd, 1);
  EXPECT_EQ(w.x, 0);
  in.Close();
}
