/*
 * Reads one light scheme field by field, so the order of the calls is the record's layout.
 */
#include "world/light_scheme.h"

#include "frame/binary_file.h"
#include "world/world_reading.h"

int LightScheme::Read(BinaryFile& file) {
  TableFlag = (uint8_t)file.ReadByte();
  TimeOfDay = (uint8_t)file.ReadByte();
  Sky = (uint8_t)file.ReadByte();
  Byte = (uint8_t)file.ReadByte();
  uint8_t reserved[16];
  // Flagged records carry extra bytes around the name; reading them keeps later fields in step.
  if (TableFlag) file.ReadBytes(reserved, 12);
  ReadWorldName(file, SkyTexture, 16);
  if (TableFlag) file.ReadBytes(reserved, 16);
  ReadColour4(&LitColour, file);
  ReadColour4(&SecondColour, file);
  ReadColour4(&ThirdColour, file);
  ThirdStrength = file.ReadFloat();
  LitStrength = file.ReadFloat();
  DistanceFactor = file.ReadFloat();
  SunHeading = file.ReadFloat();
  SunElevation = file.ReadFloat();
  FogStart = file.ReadFloat();
  FogEnd = file.ReadFloat();
  Flags = file.ReadInt();
  ReadColour4(&FogColour, file);
  // Out-of-range values get a default: time 8 becomes 3.
  if (TimeOfDay > 7) TimeOfDay = 3;
  if (Sky > 2) Sky = 0;
  return !file.PastEnd;
}
