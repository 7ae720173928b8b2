// Advisory locks between processes on a file of its own (load, change and
// save under one lock, so that two programs never lose each other's changes).
#pragma once

// Opens (creating) the lock file and waits for the exclusive lock; a handle
// (>= 0), or -1 when the file cannot be opened.
int LockFileExclusive(const char* logical);
void UnlockFile(int handle);
