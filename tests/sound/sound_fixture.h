// Sound on the test backend: nothing is heard and tests move the cursors.
#pragma once
#include <gtest/gtest.h>

#include "frame/config_keys.h"
#include "frame/globals.h"
#include "platform/audio_device.h"
#include "sound/car_sound_scene.h"
#include "sound/interface_sound.h"
#include "sound/sound_stream.h"
#include "sound/sound_system.h"
#include "sound/sound_volumes.h"
#include "ui/message_lines.h"

// Gives each test a running sound system with known volumes and speed. The test backend is chosen
// before InitSound and given up after ShutdownSound, so the real device is never opened through
// the fixture.
class SoundFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearMessages();
    AudioUseTestBackend(1);
    Config::SoundDelay = 0.1f;
    TimeSpeedFactor = 1.0f;
    TimeStopped = 0;
    SetCarSoundVolume(20);
    SetInterfaceVolume(20);
    ASSERT_EQ(InitSound(), 1);
    CarSoundScene::Init();
    CarSoundScene::Reset();
    CarSoundScene::Init();
    SoundScene.Live = 1;
  }
  void TearDown() override {
    ShutdownSound();
    AudioUseTestBackend(0);
    // These globals outlive the test, so whatever a test set is put back here.
    SoundScene.Prepared = SoundScene.Live = 0;
    TimeSpeedFactor = 1.0f;
    MessageBlockLevel = 0;
  }
};
