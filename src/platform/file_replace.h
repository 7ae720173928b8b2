// Replacing a file whole: the new data go to a file with a unique name beside
// the target, reach the disk, and are renamed over the target only once
// complete. A crash, a full disk or a second copy of the program saving the
// same file at the same moment never leaves a part-written file.
#pragma once
#include <cstdio>
#include <string>

// Makes the new file beside the logical path's target and opens it for
// writing with the stdio mode ("w" or "wb"). It has the target's permission
// bits, or those of any new file when there is no target. Gives both native
// paths. Null when the target is not a regular file or nothing can be made.
FILE* OpenReplacement(const char* logical, const char* mode, std::string* target, std::string* temporary);
// Ends a replacement. With keep 1 and no error on the stream the data are
// flushed to the disk and the file renamed over the target; otherwise, or
// when any of that fails, the new file is removed and the target stays as it
// was. 1 when the target now holds the data.
int CloseReplacement(FILE* stream, int keep, const std::string& target, const std::string& temporary);

// Renames a file but never over another one: 1 when moved, 0 when the target
// exists (both files stay as they were), -1 on other failures. Where the file
// system cannot rename that way, a hard link is made in its place; where it
// has no hard links either, the target is looked for just before the rename.
int MoveFileNoReplace(const char* fromLogical, const char* toLogical);
int RenameNoReplace(const char* fromNative, const char* toNative);
// Tests: act as if the file system refused the no-replace rename (1), or
// also hard links (2).
extern int NoReplaceRenameRefused;
