// A temporary program folder for one test; the old folder comes back after it.
#pragma once
#include <string>

class TempProgramFolder {
 public:
  TempProgramFolder();
  ~TempProgramFolder();
  const std::string& Path() const { return path_; }
  // Writes a file below the folder (slashes in the relative path), making folders.
  void Write(const std::string& relative, const std::string& contents) const;
  std::string Read(const std::string& relative) const;

 private:
  std::string path_;
  std::string old_;
};
