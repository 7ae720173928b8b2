// Fixed-point vectors, matrices and transforms in binary data files.
#pragma once
#include "frame/binary_file.h"
#include "frame/fixed_point.h"

void ReadFixedVec(FixedVec& v, BinaryFile& file);
void WriteFixedVec(const FixedVec& v, BinaryFile& file);
void ReadFixedMatrix(FixedMatrix& m, BinaryFile& file);
void WriteFixedMatrix(const FixedMatrix& m, BinaryFile& file);
void ReadFixedTransform(FixedTransform& t, BinaryFile& file);
void WriteFixedTransform(const FixedTransform& t, BinaryFile& file);
