// Engine files: what is saved reads back, and damaged, later-version and
// unknown-content files are refused with their messages.
#include <gtest/gtest.h>

#include <string>

#include "car_fixture.h"
#include "test_support/last_message.h"
#include "test_support/temp_folder.h"

namespace {

struct EngineFile : ::testing::Test {
  TempProgramFolder Folder;
  std::string Image;

  void SetUp() override {
    auto car = LoadCar(4);
    Engine& e = car->CarEngine;
    e.Samples[2].Data = new float[2]{0.5f, -0.5f};
    e.Samples[2].Count = 2;
    Folder.Write("data/engine/folder", "");
    ASSERT_TRUE(e.SaveFile("data\\engine\\saved.eng", nullptr));
    Image = Folder.Read("data/engine/saved.eng");
    ASSERT_GT(Image.size(), 60u);
  }
  // Loads the bytes as an engine file; 1 when it read.
  int Load(const std::string& bytes) {
    Folder.Write("data/engine/test.eng", bytes);
    Engine e;
    e.Init();
    e.Reset();
    const int ok = e.LoadFile("data\\engine\\test.eng", nullptr, &e);
    e.Free();
    return ok;
  }
};

TEST_F(EngineFile, SavedFileReadsBackSamplesAndSound) {
  auto car = LoadCar(4);
  Engine back;
  back.Init();
  back.Reset();
  Folder.Write("data/engine/test.eng", Image);
  ASSERT_TRUE(back.LoadFile("data\\engine\\test.eng", nullptr, &back));
  EXPECT_EQ(back.Displacement, car->CarEngine.Displacement);
  EXPECT_EQ(back.RevLimitFactor, car->CarEngine.RevLimitFactor);
  ASSERT_EQ(back.Samples[2].Count, 2);
  EXPECT_EQ(back.Samples[2].Data[1], -0.5f);
  back.Free();
}

TEST_F(EngineFile, LaterSubVersionIsRefusedWithItsMessage) {
  std::string later = Image;
  later[12] = 13;  // the sub-version byte after the flags
  EXPECT_FALSE(Load(later));
  EXPECT_STREQ(LastMessageText(), "Could not read engine");
}

TEST_F(EngineFile, UnknownSampleTypeIsRefusedWithItsMessage) {
  std::string odd = Image;
  odd[44 + 2] = 9;  // type byte of the first sample record
  EXPECT_FALSE(Load(odd));
  EXPECT_STREQ(LastMessageText(), "Could not read wave");
}

TEST_F(EngineFile, LaterFileVersionAndEveryCutAreRefused) {
  std::string later = Image;
  later[7] = (char)251;
  EXPECT_FALSE(Load(later));
  for (size_t n : {size_t(0), size_t(7), size_t(12), size_t(30), size_t(45), Image.size() / 2, Image.size() - 1})
    EXPECT_FALSE(Load(Image.substr(0, n))) << n;
}

}  // namespace
