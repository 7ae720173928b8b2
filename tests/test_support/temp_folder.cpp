/*
 * Points the process-wide program folder at a fresh directory from mkdtemp, and on destruction
 * puts the former folder back before deleting the directory with all it holds. The setting is
 * shared, so nested instances must end in reverse order of their making.
 */
#include "test_support/temp_folder.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/paths.h"

TempProgramFolder::TempProgramFolder() {
  std::string templ = (std::filesystem::temp_directory_path() / "kivora_test_XXXXXX").string();
  char* made = mkdtemp(templ.data());
  path_ = made ? made : templ;
  old_ = ProgramFolder();
  SetProgramFolder(path_);
}

TempProgramFolder::~TempProgramFolder() {
  SetProgramFolder(old_);
  std::error_code ec;
  // The error_code form reports a failed removal instead of throwing out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

void TempProgramFolder::Write(const std::string& relative, const std::string& contents) const {
  std::filesystem::path p = std::filesystem::path(path_) / relative;
  std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out << contents;
}

std::string TempProgramFolder::Read(const std::string& relative) const {
  std::ifstream in(std::filesystem::path(path_) / relative, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
