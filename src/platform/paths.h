// The program keeps logical paths ("data\wld\%s.wld"); this maps them to
// native paths below the program's folder.
#pragma once
#include <string>

// The folder of the executable (from /proc/self/exe), unless set otherwise.
const std::string& ProgramFolder();
// Tests and tools point the program at another folder.
void SetProgramFolder(const std::string& folder);
// Changes the working folder to the program folder; 0 on failure.
int EnterProgramFolder();

// Logical path to native path. Backslashes become slashes; a relative path is
// taken below the program folder. Each part is matched exactly first, then
// without regard to case; a part that does not exist is kept as written, so
// new files are made with the given name. Absolute paths are only cleaned.
std::string NativePath(const char* logical);

// 1 when a name that came from outside (a file name, a script name) is a plain
// name: not empty, no path separators, no "..", no control characters.
int IsPlainFileName(const char* name);
