/*
 * Keeps the list of players in a race: adding, updating, finding and removing them, and the cars
 * they own. Slots 0 to SlotCount - 1 are in use without gaps, so a removal moves the later ones
 * down and everything that refers to a slot by index or address has to be put right. Whether a
 * player is local or remote is decided by comparing its connection with OwnConnIndex. Names are
 * compared without regard to case, and lookups return null or -1 when nothing matches.
 */
#include "race/race.h"

#include <strings.h>

#include <cstring>

#include "frame/config_keys.h"
#include "frame/text_helpers.h"
#include "net/connection.h"
#include "net/game_blocks.h"
#include "net/online_session.h"
#include "physics/car.h"
#include "physics/physics_list.h"
#include "race/game_session.h"
#include "race/ai_driver.h"
#include "remote/tessel.h"
#include "ui/message_lines.h"

Race* CurrentRace = nullptr;

int MaxPlayers() { return OnlineMode != ONLINE_NONE ? Race::MaxSlots : Race::OfflinePlayers; }

Race::Race() {
  // Clearing the whole record leaves every slot with null car and driver pointers, so DeleteCars
  // is harmless on a race nobody joined. It has to come before the defaults below.
  std::memset(static_cast<void*>(this), 0, sizeof *this);
  RaceLength = 5;
  // The configured level is limited to 0..4 before it is narrowed to a byte; -1 becomes 0 rather
  // than 255.
  SkillLevel = (uint8_t)(Config::SkillLevel < 0 ? 0 : Config::SkillLevel > 4 ? 4 : Config::SkillLevel);
  Wind = 1;
  SelectionRefresh = 4000;
  SlowSpeed = 255;
  CurrentLapValid = NextLapValid = 1;
}

Race::~Race() { DeleteCars(); }

void RacePlayer::DeleteCar() {
  delete Car;
  delete Driver;
  // Both pointers are nulled so a second call deletes nothing.
  Car = nullptr;
  Driver = nullptr;
}

void RacePlayer::ResetControls() {
  std::memset(ControlCopy, 0, sizeof ControlCopy);
  ControlCopy[CarInputs::Steer] = 0x8000;
  ControlCopy[CarInputs::HGear] = 255;
  PendingStep = 0;
  PendingFlag = 0;
}

void Race::DeleteCars() {
  for (int i = 0; i < SlotCount && i < MaxSlots; ++i) {
    // The players stay in their slots; only the cars, the drivers and flag bit 8 go.
    Slots[i].Info.Flags &= (uint16_t)~(1u << 8);
    Slots[i].DeleteCar();
  }
}

static int IsComputerKind(int kind) { return kind == PlayerInfo::LocalAI || kind == PlayerInfo::RemoteAI; }

static int IsRemoteConnection(int conn) { return conn != OwnConnIndex; }

// A player who is local on its own computer arrives here described as local, so the kind is
// changed to its remote counterpart. Kinds that are already remote stay as they are.
static void MakeRemoteKind(PlayerInfo& info) {
  if (info.Kind == PlayerInfo::LocalAI) info.Kind = PlayerInfo::RemoteAI;
  if (info.Kind == PlayerInfo::LocalHuman) info.Kind = PlayerInfo::RemoteHuman;
}

RacePlayer* Race::AddPlayer(const PlayerInfo& info) {
  // The limit depends on the online mode: 12 slots offline, 24 online.
  if (SlotCount < 0 || SlotCount >= MaxPlayers()) return nullptr;
  // Three human players at most share a connection; a host's computer
  // drivers fill the race up to its size.
  if (OnlineMode != ONLINE_NONE && !IsComputerKind(info.Kind)) {
    int own = 0;
    for (int i = 0; i < SlotCount; ++i)
      own += Slots[i].Info.Connection == info.Connection && !IsComputerKind(Slots[i].Info.Kind);
    if (own >= 3) {
      if (!IsRemoteConnection(info.Connection)) AddErrorMessage("Maximum 3 local players");
      return nullptr;
    }
  }
  const int index = SlotCount++;
  RacePlayer& slot = Slots[index];
  std::memset(static_cast<void*>(&slot), 0, sizeof slot);
  slot.Info = info;
  slot.Info.Terminate();
  slot.ResetControls();
  // A player of this computer becomes the selected one, computer drivers included.
  if (!IsRemoteConnection(info.Connection)) SelectedPlayer = index;
  else MakeRemoteKind(slot.Info);
  return &slot;
}

void Race::UpdatePlayer(const PlayerInfo& given) {
  // Works on a terminated copy, since the texts of the given record may fill their fields
  // completely.
  PlayerInfo info = given;
  info.Terminate();
  int index = 0;
  // A known id only has its description replaced; its car, choice and controls stay.
  if (RacePlayer* slot = FindPlayerById(info.PlayerId, &index)) {
    slot->Info = info;
    if (IsRemoteConnection(info.Connection)) MakeRemoteKind(slot->Info);
    return;
  }
  if (SlotCount >= MaxPlayers()) return;
  for (int i = 0; i < SlotCount; ++i) {
    const PlayerInfo& p = Slots[i].Info;
    if (p.Connection != info.Connection) continue;
    // For an unknown id, a connection that already has a human gets no second one this way, and a
    // computer driver is refused if that connection has one of the same name.
    if (!IsComputerKind(info.Kind) && !IsComputerKind(p.Kind)) return;
    if (IsComputerKind(info.Kind) && IsComputerKind(p.Kind) && !strncasecmp(p.Name, info.Name, sizeof p.Name)) return;
  }
  AddPlayer(info);
  SelectionRefresh = 4000;
  Tessel::SendNewPlayer(SlotCount - 1);
}

void Race::RemovePlayer(int index) {
  if (index < 0 || index >= SlotCount) return;
  RacePlayer& slot = Slots[index];
  // The report and the freed id need the slot's data, so both come before the slot is cleared or
  // overwritten.
  if (Tessel::IsReporting() && slot.Info.Connection < ConnectionCount) Tessel::SendPlayerLeft(index, 0);
  if (OnlineMode == ONLINE_HOST) PushFreedId(slot.Info.PlayerId, 1);
  // The car leaves the physics step and the session before it is deleted.
  RemoveCarFromGame(index);
  slot.DeleteCar();
  for (int i = index; i + 1 < SlotCount; ++i) {
    // The raw copy hands the car and driver pointers over to the lower slot without deleting
    // anything. The selection moves with its player: with 3 selected, removing slot 1 leaves 2
    // selected.
    std::memcpy(static_cast<void*>(&Slots[i]), &Slots[i + 1], sizeof(RacePlayer));
    if (SelectedPlayer == i + 1) SelectedPlayer = i;
  }
  // After the move the last two slots hold the same pointers. Clearing the old last one keeps each
  // car with a single owner, or it would be deleted twice.
  std::memset(static_cast<void*>(&Slots[SlotCount - 1]), 0, sizeof(RacePlayer));
  --SlotCount;
  // The moved cars still point at the setup and colours of their old slots.
  LinkCarsToChoices();
  UpdateOrder();  // the slots behind it moved up
  if (SlotCount == 0) {
    ClearConnMarks();
    SelectedPlayer = 0;
  } else if (SelectedPlayer >= SlotCount) {
    // Reached when the selected player was the last slot and has just been removed; the one before
    // it is selected.
    --SelectedPlayer;
  }
  if (SelectedPlayer >= 0 && SelectedPlayer < SlotCount && Slots[SelectedPlayer].Info.Kind != PlayerInfo::LocalHuman)
    SelectionRefresh = 4000;
}

RacePlayer* Race::FindFirstLocalPlayer(int* index) {
  for (int i = 0; i < SlotCount; ++i)
    if (Slots[i].Info.Kind == PlayerInfo::LocalHuman) {
      if (index) *index = i;
      return &Slots[i];
    }
  // Without a match the index is SlotCount, one past the last slot, so it must not be used to read
  // a player. FindPlayerById does the same.
  if (index) *index = SlotCount;
  return nullptr;
}

int Race::FirstLocalHumanIndex() const {
  for (int i = 0; i < SlotCount; ++i)
    if (Slots[i].Info.Kind == PlayerInfo::LocalHuman) return i;
  return -1;
}

int Race::HasLocalHuman() const { return FirstLocalHumanIndex() >= 0; }

int Race::IsLocalConnectionIn() const {
  for (int i = 0; i < SlotCount; ++i)
    if (Slots[i].Info.Connection == OwnConnIndex) return 1;
  return 0;
}

RacePlayer* Race::FindPlayerById(int id, int* index) {
  const int i = IndexOfPlayerId(id);
  if (index) *index = i < 0 ? SlotCount : i;
  return i < 0 ? nullptr : &Slots[i];
}

int Race::IndexOfPlayerId(int id) const {
  for (int i = 0; i < SlotCount; ++i)
    if (Slots[i].Info.PlayerId == id) return i;
  return -1;
}

RacePlayer* Race::FindPlayerByName(const char* name) {
  for (int i = 0; i < SlotCount; ++i)
    if (!strncasecmp(Slots[i].Info.Name, name, sizeof Slots[i].Info.Name)) return &Slots[i];
  return nullptr;
}

RacePlayer* Race::FindConnectionPlayer(int conn) {
  if (conn < 0 || conn >= ConnectionCount) return nullptr;
  char user[25];
  CopyStringPadded(user, Connections[conn].UserName, sizeof user);
  // Finds the slot that both belongs to the connection and carries its user name, so other drivers
  // on that connection do not match.
  for (int i = 0; i < SlotCount; ++i)
    if (Slots[i].Info.Connection == conn && !strncasecmp(Slots[i].Info.Name, user, sizeof Slots[i].Info.Name))
      return &Slots[i];
  return nullptr;
}

int Race::IsNameTaken(const char* name, int conn) const {
  // The cast is only needed because FindConnectionPlayer is not const; it changes nothing. The
  // connection's own slot is left out, so a player does not clash with itself.
  const RacePlayer* own = const_cast<Race*>(this)->FindConnectionPlayer(conn);
  for (int i = 0; i < SlotCount; ++i) {
    const RacePlayer& s = Slots[i];
    if (s.Info.Connection == conn && &s != own && !strncasecmp(s.Info.Name, name, sizeof s.Info.Name)) return 1;
  }
  return IsPlainNameTaken(name, conn);
}

int Race::IsPlainNameTaken(const char* name, int conn) const {
  char plain[64], other[64];
  // Names from other connections are compared without their colour codes, so a different colouring
  // does not make a name unique.
  StripColourCodes(plain, name, sizeof plain);
  for (int i = 0; i < SlotCount; ++i) {
    if (Slots[i].Info.Connection == conn) continue;
    // A 24-byte name field may be full with no terminator, hence the extra byte.
    char field[25];
    CopyStringPadded(field, Slots[i].Info.Name, sizeof field);
    StripColourCodes(other, field, sizeof other);
    if (!strcasecmp(plain, other)) return 1;
  }
  return 0;
}

void Race::UpdateOwnPlayerIndex() {
  SelectionRefresh = 0;
  SelectedPlayer = -1;
  // The loop runs to the end, so the last local human is selected, not the first; -1 remains when
  // there is none.
  for (int i = 0; i < SlotCount; ++i)
    if (Slots[i].Info.Kind == PlayerInfo::LocalHuman) SelectedPlayer = i;
}

void Race::LinkCarsToChoices() {
  for (int i = 0; i < SlotCount; ++i) {
    Car* car = CarInSlot(*this, i);
    if (!car) continue;
    // The car holds addresses inside its slot, so this must run again whenever slots move.
    car->Setup = &Slots[i].Choice.Setup;
    car->Colours = &Slots[i].Choice.Colours;
  }
}

void Race::SendLocalPlayerInfo() {
  const RacePlayer* slot = FindFirstLocalPlayer(nullptr);
  if (!slot) return;
  // Packet type 4: a 4-byte head followed by the 64-byte description.
  uint8_t packet[68] = {4};
  PlayerInfo info;
  PlayerInfo::SetLocal(&info, nullptr);
  // The id the player already has in the race replaces whatever SetLocal stored, so receivers can
  // match the packet to the existing slot.
  info.PlayerId = slot->Info.PlayerId;
  std::memcpy(packet + 4, &info, sizeof info);
  QueueGamePacket(packet, sizeof packet);
}

Car* CarInSlot(const Race& race, int slotIndex) {
  if (slotIndex < 0 || slotIndex >= race.SlotCount || slotIndex >= Race::MaxSlots) return nullptr;
  RigidBody* body = race.Slots[slotIndex].Car;
  // The kind check is what makes the cast valid, as a slot may hold a body that is not a car.
  return body && body->GetKind() == 1 ? static_cast<Car*>(body) : nullptr;
}
