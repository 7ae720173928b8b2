/*
 * Stores fixed-point values as their raw integers, with no scaling. Each reader must take the
 * fields in the order its writer puts them.
 */
#include "frame/fixed_point_io.h"

void ReadFixedVec(FixedVec& v, BinaryFile& file) {
  v.x = file.ReadInt();
  v.y = file.ReadInt();
  v.z = file.ReadInt();
}

void WriteFixedVec(const FixedVec& v, BinaryFile& file) {
  file.WriteInt(v.x);
  file.WriteInt(v.y);
  file.WriteInt(v.z);
}

void ReadFixedMatrix(FixedMatrix& m, BinaryFile& file) {
  for (int32_t& e : m.m) e = file.ReadInt();
}

void WriteFixedMatrix(const FixedMatrix& m, BinaryFile& file) {
  for (int32_t e : m.m) file.WriteInt(e);
}

void ReadFixedTransform(FixedTransform& t, BinaryFile& file) {
  // Nine matrix entries row by row, then three of translation: twelve integers, as
  // WriteFixedTransform writes them.
  ReadFixedMatrix(t.Matrix, file);
  ReadFixedVec(t.Translation, file);
}

void WriteFixedTransform(const FixedTransform& t, BinaryFile& file) {
  WriteFixedMatrix(t.Matrix, file);
  WriteFixedVec(t.Translation, file);
}
