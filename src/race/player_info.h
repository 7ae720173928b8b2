// A player's description: the same 64 bytes in memory and in game packets 3
// and 4.
#pragma once
#include <cstdint>

class Car;

struct PlayerInfo {
  enum { LocalHuman = 0, RemoteHuman = 1, LocalAI = 2, RemoteAI = 3 };
  char Name[24];   // with colour markup
  char Plate[8];
  uint8_t Connection;  // the owning connection's index
  uint8_t Kind;
  // Option bits: 0 left-hand drive, 1 throttle cut on up-shifts, 2 blip on
  // down-shifts, 3 automatic gears, 6 anti-lock brakes, 9 automatic clutch,
  // 10..12 keyboard steering modes 0..2; bit 8 is cleared when the cars go.
  uint16_t Flags;
  uint8_t DriverFigure;
  uint8_t PlayerId;
  uint8_t Carried[2];
  uint8_t Strategy[4];  // fuel at the start, fuel a pit stop fills to, tyre limit, strategy
  int32_t SkinTime;     // minutes, 0 for DEFAULT
  char HelmetSkin[16];

  // This computer's human player, for the given car (or the selected one).
  static void SetLocal(PlayerInfo* info, const Car* car);
  // A local computer driver of the given 32-byte name field.
  static void SetAI(PlayerInfo* info, const char* name, int figureKey);
  // Terminates every text of a received or read record.
  void Terminate();
};
static_assert(sizeof(PlayerInfo) == 64, "record layout");
