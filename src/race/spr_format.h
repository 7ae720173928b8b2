// The layout of single-player replay files, shared by their writer and reader.
#pragma once
#include <cstdint>

struct Race;

#define SprMagic "KVOSPR"
#define SprPathFormat "data\\spr\\%s.spr"
enum {
  SprFileVersion = 250,  // byte 7
  SprRevision = 8,       // byte 8; 7 still plays
  SprOldestRevision = 7,
  SprNameOffset = 64,
  SprRaceBlockOffset = 192,
  SprSkinListSize = 960,
  SprMessageSize = 64,
  SprMaxControl = 17,  // the car's inputs 0..17
  // Packet codes.
  SprEnd = 255, SprControls = 254, SprMessage = 253, SprCheck = 252,
};

// The file key: the first 16 bytes of the stored name as four little-endian
// words, each combined with the seed, the flags, the last stored time and the
// file length in turn.
void BuildSPRKey(const char name[32], int32_t seed, uint16_t flags, int32_t lastTime, uint32_t length,
                 uint32_t key[4]);
// The four key words, two words of the car name and the car-data check.
uint32_t SPRIntegrityWord(const uint32_t key[4], const char carName[32]);
// The race a revision 7 replay built (it records as revision 7 too).
const Race* SprRevisionRace();
// Ends a playback and closes its file.
void CloseSPRPlayback();
