// The car's lap-data output file (least form until the lap-data recorder
// lands: no file can be made, so a requested recording ends at once).
#pragma once

class Car;

// Creates the car's lap-data file and writes its header: 1 on success, 0 when
// it cannot be made.
int OpenRAF(Car* car);
// Finishes and closes the car's file when one is recording; RafState 0.
void CloseRAF(Car* car);
