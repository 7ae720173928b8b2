// A temporary program folder with its own key file and locale for the
// configuration tests.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "frame/protected_values.h"
#include "test_support/temp_folder.h"

class ConfigFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetProtectedKeyFile((folder_.Path() + "/home/kivora/secret.key").c_str());
    const char* old = getenv("LC_ALL");
    oldLocale_ = old ? old : "";
    hadLocale_ = old != nullptr;
    setenv("LC_ALL", "C", 1);
  }
  void TearDown() override {
    SetProtectedKeyFile("");
    if (hadLocale_)
      setenv("LC_ALL", oldLocale_.c_str(), 1);
    else
      unsetenv("LC_ALL");
  }
  TempProgramFolder folder_;

 private:
  std::string oldLocale_;
  bool hadLocale_ = false;
};
