// A device on the recording backend, made the way start-up makes it.
#pragma once
#include <gtest/gtest.h>

#include "frame/globals.h"
#include "graphics/d3d_device.h"
#include "test_support/temp_folder.h"

class RecordingDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GpuBackendChoice = GPU_BACKEND_RECORDING;
    ASSERT_EQ(PreInitialiseD3D(0, -1, 0, 0, 0), 0);
    ASSERT_EQ(CreateD3DDevice(nullptr, 0, -1), 0);
  }
  void TearDown() override { ReleaseD3D(); }
  TempProgramFolder folder_;
};
