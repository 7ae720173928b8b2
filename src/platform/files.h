// Files and folders by logical path (see paths.h).
#pragma once
#include <cstdint>
#include <cstdio>

FILE* OpenFile(const char* logical, const char* mode);
int FileExists(const char* logical);
// 1 when a native path (one the user gave) names a regular file.
int RegularFileExistsAt(const char* native);
// 1 when the stream is on a regular file (not a folder, a device or a pipe);
// its size in bytes when size is given.
int IsRegularFileStream(FILE* f, uint64_t* size);
int DeleteFileA(const char* logical);          // 1 when deleted
int CreateDirectoryA(const char* logical);     // 1 when made
int MoveFileReplace(const char* fromLogical, const char* toLogical);  // atomic rename, 1 on success
// Last-write time of a file in minutes since the epoch (from st_mtim); 1 on success.
int FileWriteMinutes(const char* logical, long* minutes);
// Flushes a stream's data to the disk; 1 on success.
int SyncFile(FILE* f);
