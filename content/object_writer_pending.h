// Stand-in for the object-file writer that the vehicle-object generators
// bring: one object record and its children, as LoadModelFile reads them.
#pragma once

struct EObject;
struct BinaryFile;

void WriteModelRecord(const EObject* object, BinaryFile& file, int version, int isRoot);
