// Writes an object tree as a "ZNEOBJ" file that LoadModelFile reads back.
#pragma once

struct EObject;
struct BinaryFile;

// 1 when the whole file was written. Car-code texture entries hold their
// four-character prefix in memory (as read); the file gets the name after it.
int WriteModelFile(const EObject* root, const char* path, int version);
void WriteModelRecord(const EObject* object, BinaryFile& file, int version, int isRoot);
