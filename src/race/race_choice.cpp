// The players' descriptions and car choices: filling them on this computer,
// the join packet with its enciphered setup, check registers and the player
// record of files.
#include <strings.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "frame/binary_file.h"
#include "frame/config_keys.h"
#include "frame/crc.h"
#include "frame/file_helpers.h"
#include "frame/text_helpers.h"
#include "graphics/human_system.h"
#include "net/connection.h"
#include "net/game_blocks.h"
#include "net/online_session.h"
#include "physics/car.h"
#include "physics/car_player_choice.h"
#include "physics/car_tables.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "race/race.h"
#include "screens/driver_names.h"
#include "screens/player_profile.h"
#include "world/world.h"

// Challenge that takes the place of the first four bytes of the car data before its CRC is taken,
// so a guest's answer depends on this value as well as on the data.
uint32_t CarDataChallenge = 0;

namespace {

// Byte positions in the join packet. The choice starts at 8, its setup 84 bytes further on at 92,
// and 15 cipher blocks of 8 bytes make 120, so the packet ends at 212, the size SendJoin reserves.
enum { ChoiceAt = 8, SetupAt = ChoiceAt + 84, SetupBlocks = 15 };

// A fixed text field of n bytes always ends in a zero.
void EndText(char* field, int n) { field[n - 1] = 0; }

// Fills what a human and an AI description share. Both callers clear the record first and call
// this last.
void SetCommonFields(PlayerInfo* info) {
  info->Connection = (uint8_t)OwnConnIndex;
  std::memcpy(info->Strategy, &Config::StrategyValues, 4);
  CopyStringPadded(info->HelmetSkin, "DEFAULT", sizeof info->HelmetSkin);
  info->SkinTime = 0;
  if (strcasecmp(info->HelmetSkin, "DEFAULT") && IsPlainFileName(info->HelmetSkin)) {
    char path[64];
    snprintf(path, sizeof path, "data\\skins\\%s_%s.jpg", "HEL", info->HelmetSkin);
    info->SkinTime = (int32_t)FileTimeMinutes(path);
  }
}

// Whether the scheme names a skin of its own that this computer has.
int HasCustomSkin(const CarChoice& choice) {
  const int index = FindCarName(choice.CarName);
  // The scheme name goes into a path only once it has proved to be a plain file name, and the
  // index is known to be in the table before its code is used.
  if (index < 0 || !strcasecmp(choice.Colours.Name, "DEFAULT") || !IsPlainFileName(choice.Colours.Name)) return 0;
  char path[64];
  snprintf(path, sizeof path, "data\\skins\\%s_%s.jpg", CarTable[index].Code, choice.Colours.Name);
  return FileExists(path);
}

// The built-in setup and colours of indexes that are not -1 replace the
// choice's; an index past the built-in ones is brought back, and the setting
// with it.
void ApplyBuiltIns(CarChoice* choice, int* setupIndex, int* coloursIndex) {
  // The indexes come in by pointer so that a corrected value goes back to the caller's setting.
  // With both at -1 the costly loading of a car definition is skipped.
  if (*setupIndex == -1 && *coloursIndex == -1) return;
  const int index = FindCarName(choice->CarName);
  if (index < 0) return;
  auto car = std::make_unique<Car>();
  // This car serves only for its lists of built-in setups and colours. If it can't be loaded, the
  // choice and both indexes stay as they were.
  if (!car->LoadDefinition(CarTable[index].Name, 0, 0, 0, nullptr, 0, nullptr, 0, "", 1, "DEFAULT", 0)) return;
  if (*setupIndex != -1 && car->SetupCount > 0) {
    // A setup index out of range falls back to the first setup, unlike the colours, which wrap
    // round.
    if (*setupIndex < 0 || *setupIndex >= car->SetupCount) *setupIndex = 0;
    choice->Setup = car->BuiltInSetups[*setupIndex].Setup;
  }
  // Adding the count before the second remainder keeps negative indexes in range: with 5 schemes,
  // 7 becomes 2 and -2 becomes 3.
  if (*coloursIndex != -1 && car->ColourCount > 0) {
    *coloursIndex = ((*coloursIndex % car->ColourCount) + car->ColourCount) % car->ColourCount;
    choice->Colours = car->ColourSchemes[*coloursIndex];
  }
}

}  // namespace

// Needed after raw copies into the record: a field filled to its last byte loses that byte instead
// of running on into the next field.
void PlayerInfo::Terminate() {
  EndText(Name, sizeof Name);
  EndText(Plate, sizeof Plate);
  EndText(HelmetSkin, sizeof HelmetSkin);
}

// Describes the human at this computer from the settings. The car may be null; plate, player id
// and driver figure stay zero.
void PlayerInfo::SetLocal(PlayerInfo* info, const Car* car) {
  std::memset(info, 0, sizeof *info);
  info->Kind = LocalHuman;
  CopyStringPadded(info->Name, Config::PlyName, sizeof info->Name);
  const int carIndex = car ? FindCarCode(car->CarCode) : -1;
  // A car found in the table by its code decides about the shifter; without one, the selected car
  // does.
  const int hShifter = carIndex >= 0 ? CarTable[carIndex].HShifter : CarHasHShifter(Config::SelectedCar);
  info->Flags = (uint16_t)PlayerProfile::GetPlayerFlags(hShifter);
  // With keyboard control its steering mode 0..2 as bit 10..12.
  if (Config::ControlType == 2 && Config::SteerKB >= 0 && Config::SteerKB <= 2)
    info->Flags |= (uint16_t)(1u << (10 + Config::SteerKB));
  SetCommonFields(info);
}

void PlayerInfo::SetAI(PlayerInfo* info, const char* name, int figureKey) {
  std::memset(info, 0, sizeof *info);
  info->Kind = LocalAI;
  // Of the local player's flags only bit 0 carries over to the AI; the others are the fixed bits
  // 2, 4, 8 and 0x200, together 0x20E.
  info->Flags = (uint16_t)((PlayerProfile::GetPlayerFlags(0) & 1) | 2 | 4 | 8 | 0x200);
  // A raw copy across two neighbouring fields, so the caller's name must have 32 readable bytes
  // even if its text is shorter.
  std::memcpy(info->Name, name, 32);  // name and plate
  info->Terminate();
  info->DriverFigure = (uint8_t)HumanSystem::FindPoseFromEnd(figureKey);
  SetCommonFields(info);
}

// The order matters: the player's own setup and colours come first, built-in ones then replace
// them where the setting isn't -1, and the skin test comes last because it depends on the final
// scheme name.
void LoadLocalCarChoice(CarChoice* choice) {
  // The whole structure is later sent as raw bytes, so anything not filled in below must be zero.
  std::memset(static_cast<void*>(choice), 0, sizeof *choice);
  CopyStringPadded(choice->CarName, Config::SelectedCar, sizeof choice->CarName);
  LoadPlayerCarSetup(&choice->Setup);
  LoadPlayerCarColours(reinterpret_cast<uint8_t*>(&choice->Colours));
  ApplyBuiltIns(choice, &Config::SetupIndex, &Config::ColoursIndex);
  EndText(choice->Colours.Name, sizeof choice->Colours.Name);
  choice->CustomSkin = HasCustomSkin(*choice);
}

// Reuses LoadLocalCarChoice by changing the player's settings for the length of the call. A return
// added between the changes and the restoring lines would leave the AI's values in the player's
// settings.
void LoadAICarChoice(CarChoice* choice, int nameIndex) {
  const int savedSetup = Config::SetupIndex, savedColours = Config::ColoursIndex;
  char savedName[sizeof Config::ColoursName];
  std::memcpy(savedName, Config::ColoursName, sizeof savedName);
  // The built-in setups: 1 suits dirt tracks, 0 the rest.
  if (!Config::AIUsePlySetup) Config::SetupIndex = CurrentWorld && CurrentWorld->IsDirtTrack() ? 1 : 0;
  const char* driver = DriverName(nameIndex);
  char path[96];
  const int index = FindCarName(Config::SelectedCar);
  // The path is built inside the condition, after the tests for a known car, a driver name under
  // 16 characters and a plain file name, so a driver failing them counts as having no file.
  const int ownFile = index >= 0 && strlen(driver) < 16 && IsPlainFileName(driver) &&
                      (snprintf(path, sizeof path, "data\\settings\\%s_%s.col", CarTable[index].Code, driver), FileExists(path));
  if (ownFile) {
    CopyStringPadded(Config::ColoursName, driver, sizeof Config::ColoursName);
    // With -1 no built-in scheme replaces the colours loaded under the driver's name.
    Config::ColoursIndex = -1;
  } else if (!Config::AIUsePlyColours) {
    // The driver's number picks the scheme, and ApplyBuiltIns wraps it: with 5 schemes, driver 7
    // gets scheme 2.
    Config::ColoursIndex = nameIndex;
  }
  LoadLocalCarChoice(choice);
  // This also drops any correction ApplyBuiltIns made to the indexes during the call.
  Config::SetupIndex = savedSetup;
  Config::ColoursIndex = savedColours;
  std::memcpy(Config::ColoursName, savedName, sizeof savedName);
}

// Gives the CRC of a car's data with the challenge written over its start. For an index outside
// 0..2, or data missing or shorter than four bytes, the challenge comes back unchanged.
uint32_t CarDataCheckValue(int carIndex, uint32_t challenge) {
  if (carIndex < 0 || carIndex > 2) return challenge;
  const unsigned char* data = nullptr;
  int length = 0;
  GetCarDataBlock(carIndex, &data, &length);
  if (!data || length < 4) return challenge;
  // The challenge goes into a copy, since the block belongs to the car tables and must stay intact
  // for the next call.
  std::unique_ptr<unsigned char[]> copy(new unsigned char[(size_t)length]);
  std::memcpy(copy.get(), data, (size_t)length);
  // Low byte first: 0x11223344 is stored as 44 33 22 11. The data's own first four bytes therefore
  // don't enter the CRC.
  for (int i = 0; i < 4; ++i) copy[(size_t)i] = (unsigned char)(challenge >> (8 * i));
  return Crc32Block(copy.get(), length);
}

// Mixes the first 16 name bytes with the packet's word, flags, id and figure. Sender and receiver
// must hold the same Info, down to the bytes after the end of the name, or the setup deciphers to
// nonsense.
void RacePlayer::BuildKey(uint32_t keyWord, uint32_t key[4]) const {
  std::memcpy(key, Info.Name, 16);
  key[0] ^= keyWord;
  key[1] ^= Info.Flags;
  key[2] ^= Info.PlayerId;
  key[3] ^= Info.DriverFigure;
}

static uint32_t KeyWordOf(const uint8_t* packet) {
  return (uint32_t)packet[4] | (uint32_t)packet[5] << 8 | (uint32_t)packet[6] << 16 | (uint32_t)packet[7] << 24;
}

// Bytes 4 to 7 must be filled before this call, because they go into the key. The packet needs 212
// bytes, and its first byte is left to the caller.
void RacePlayer::PackCarChoice(uint8_t* packet) const {
  packet[1] = Info.PlayerId;
  std::memcpy(packet + ChoiceAt, &Choice, sizeof Choice);
  uint32_t key[4];
  BuildKey(KeyWordOf(packet), key);
  // Only the setup is enciphered, in place and block by block; the car name and colours travel
  // plain.
  for (int b = 0; b < SetupBlocks; ++b) TeaEncipher(packet + SetupAt + 8 * b, packet + SetupAt + 8 * b, key);
}

// Reverses PackCarChoice on a copy, as the packet is read-only. It reads 212 bytes, and this
// player's Info must already match the sender's for the key to come out right.
void RacePlayer::StoreCarChoice(const uint8_t* packet) {
  uint8_t choice[sizeof(CarChoice)];
  std::memcpy(choice, packet + ChoiceAt, sizeof choice);
  uint32_t key[4];
  BuildKey(KeyWordOf(packet), key);
  for (int b = 0; b < SetupBlocks; ++b) TeaDecipher(choice + 84 + 8 * b, choice + 84 + 8 * b, key);
  std::memcpy(static_cast<void*>(&Choice), choice, sizeof Choice);
  // The bytes came from another computer, so the texts are ended and the setup values clamped
  // before other code uses them.
  EndText(Choice.CarName, sizeof Choice.CarName);
  EndText(Choice.Colours.Name, sizeof Choice.Colours.Name);
  CarSetup::Clamp(&Choice.Setup);
}

// Returns 0 only for a guest whose selected car isn't in the table; nothing is queued then and
// Choice is unchanged.
int RacePlayer::SendJoin(int nameIndex) {
  uint8_t packet[212] = {5, Info.PlayerId};
  if (OnlineMode == ONLINE_GUEST) {
    const int index = FindCarName(Config::SelectedCar);
    if (index < 0) return 0;
    // A guest's check value doubles as the key word of the cipher, so it must be in the packet
    // before PackCarChoice runs. In other modes these bytes stay zero.
    const uint32_t check = CarDataCheckValue(index, CarDataChallenge);
    for (int i = 0; i < 4; ++i) packet[4 + i] = (uint8_t)(check >> (8 * i));
  }
  if (Info.Kind != PlayerInfo::LocalHuman) LoadAICarChoice(&Choice, nameIndex);
  else LoadLocalCarChoice(&Choice);
  PackCarChoice(packet);
  JoinSent = 1;
  QueueGamePacket(packet, sizeof packet);
  SendGameBlock(1);
  return 1;
}

// Keeps three running registers: a for the description and car name, b for the colours, c for the
// setup, so a difference can be traced to one part. A CRC depends on order, so the fields must be
// added in the same order everywhere.
void RacePlayer::AddToChecksum(uint32_t* a, uint32_t* b, uint32_t* c) const {
  char name[25];
  CopyStringPadded(name, Info.Name, sizeof name);
  uint32_t r = CrcAddString(*a, name);
  r = CrcAddByte(r, Info.Connection);
  r = CrcAddByte(r, Info.Kind);
  r = CrcAddShort(r, Info.Flags);
  r = CrcAddByte(r, Info.DriverFigure);
  r = CrcAddByte(r, Info.PlayerId);
  r = CrcAddBytes(r, Info.Carried, 2);
  *a = CrcAddBytes(r, Choice.CarName, 32);
  *b = CrcAddBytes(*b, &Choice.Colours, 48);
  *c = CrcAddBytes(*c, &Choice.Setup, 120);
}

// Mode 1 enciphers the setup, mode 2 writes zeros in its place and other modes write it plain. The
// key is used in mode 1 only and may be null otherwise. Read takes the fields in this same order.
void RacePlayer::Write(BinaryFile& file, int mode, const uint32_t key[4]) const {
  file.WriteString(Info.Name, 32);  // name and plate as one field
  file.WriteByte(Info.Connection);
  file.WriteByte(Info.Kind);
  file.WriteShort(Info.Flags);
  file.WriteByte(Info.DriverFigure);
  file.WriteByte(Info.PlayerId);
  file.WriteBytes(Info.Carried, 2);
  file.WriteString(Info.HelmetSkin, 16);
  file.WriteBytes(Info.Strategy, 4);
  file.WriteString(Choice.CarName, 32);
  // The setup takes 120 bytes in each mode, so the fields after it keep their position.
  uint8_t setup[120] = {};
  if (mode != 2) std::memcpy(setup, &Choice.Setup, sizeof setup);
  if (mode == 1)
    for (int b = 0; b < SetupBlocks; ++b) TeaEncipher(setup + 8 * b, setup + 8 * b, key);
  file.WriteBytes(setup, sizeof setup);
  Choice.Colours.Write(file);
}

// Doesn't report a short file: the caller must test PastEnd afterwards, as ReadRaceConfig does.
// SkinTime and CustomSkin aren't part of the record and keep their old values.
void RacePlayer::Read(BinaryFile& file, int, int enciphered, const uint32_t key[4]) {
  file.ReadBytes(Info.Name, 32);
  Info.Connection = (uint8_t)file.ReadByte();
  Info.Kind = (uint8_t)file.ReadByte();
  Info.Flags = (uint16_t)file.ReadShort();
  Info.DriverFigure = (uint8_t)file.ReadByte();
  Info.PlayerId = (uint8_t)file.ReadByte();
  file.ReadBytes(Info.Carried, 2);
  file.ReadBytes(Info.HelmetSkin, 16);
  file.ReadBytes(Info.Strategy, 4);
  file.ReadBytes(Choice.CarName, 32);
  uint8_t setup[120];
  file.ReadBytes(setup, sizeof setup);
  if (enciphered)
    for (int b = 0; b < SetupBlocks; ++b) TeaDecipher(setup + 8 * b, setup + 8 * b, key);
  std::memcpy(static_cast<void*>(&Choice.Setup), setup, sizeof setup);
  Choice.Colours.Read(file);
  // The texts were read as raw bytes and may lack their closing zero.
  Info.Terminate();
  EndText(Choice.CarName, sizeof Choice.CarName);
  EndText(Choice.Colours.Name, sizeof Choice.Colours.Name);
}
