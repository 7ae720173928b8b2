// The twelve vehicle objects "data\veh\%s.vob", made from the readable
// sources content/vehicles/<family>.txt (see content/vehicles/README).
#pragma once

extern const char* const VehicleFamilies[12];

// Writes every vehicle object below gameDir. 1 on success; on failure a line
// on stderr says which source or file failed.
int BuildVehicleObjects(const char* contentDir, const char* gameDir);
