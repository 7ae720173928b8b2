// Fuzzes the colour-file reader: a file that loads holds channels from 10 to
// 160 and a name that ends inside its field, and saves back to the same
// record; a file that does not load leaves the record as it was.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "fuzz_support.h"
#include "ui/colours.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static const char* const names[] = {"a.col", "b.col"};
  MakeFuzzProgramFolder("kivora_colour_fuzz", names, 2);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WriteFuzzInput("a.col", data, size);
  ColourConfig record, before;
  memcpy(record.Name, "untouched", 10);
  before = record;
  if (!record.Load("a.col")) {
    FUZZ_CHECK(!record.Differs(before));
    return 0;
  }
  FUZZ_CHECK(size >= 56);
  FUZZ_CHECK(strnlen(record.Name, sizeof record.Name) < sizeof record.Name);
  for (const Colour4* group : {record.First, record.Second})
    for (int i = 0; i < 4; ++i)
      for (uint8_t channel : {group[i].R, group[i].G, group[i].B}) FUZZ_CHECK(channel >= 10 && channel <= 160);
  FUZZ_CHECK(record.Save("b.col") == 1);
  ColourConfig again;
  FUZZ_CHECK(again.Load("b.col") == 1);
  FUZZ_CHECK(!again.Differs(record));
  return 0;
}
