// The 19 built-in car definition blocks, written by the content tool
// (kivora_cars) from content/cars/*.txt into car_data_blocks.inc.
#pragma once

struct CarDataBlock {
  const unsigned char* Data;
  int Length;
};

extern const CarDataBlock CarDataBlocks[19];
