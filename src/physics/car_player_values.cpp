// Per-car values that the race and online code set or ask for: the player's
// driving aids, time penalties, the wrong-way counter, odometer reports, the
// progress record, skin requests and the environment reflection.
#include <strings.h>

#include <cstdio>
#include <cstring>

#include "frame/config_keys.h"
#include "frame/window_services_pending.h"
#include "graphics/materials.h"
#include "graphics/model_mesh.h"
#include "graphics/shared_textures.h"
#include "net/bans.h"
#include "net/connection.h"
#include "net/ip_clients.h"
#include "net/missing_skins.h"
#include "net/net_session.h"
#include "net/online_session.h"
#include "net/single_packets.h"
#include "physics/car.h"
#include "race/player_info.h"
#include "race/race.h"

// A null player counts as one with every option off.
void Car::SetPlayerOptions(const PlayerInfo* player) {
  const uint16_t flags = player ? player->Flags : 0;
  AutoCut = flags >> 1 & 1;
  AutoBlip = flags >> 2 & 1;
  AutoGears = flags >> 3 & 1;
  AutoClutch = flags >> 9 & 1;
  AntiLock = flags >> 6 & 1;
  // Automatic gears need the clutch, cut and blip to work by themselves, so they override the
  // player's bits. Without either automatic, the cut is dropped but the blip stays as chosen:
  // flags 0x0006 leave only AutoBlip.
  if (TypeIndex == 10 || AutoGears)
    AutoClutch = AutoCut = AutoBlip = 1;
  else if (!AutoClutch)
    AutoCut = 0;
  ComputeSteerScale();
}

// TimePenalty counts hundredths, so 5 seconds add 500.
void Car::AddPenaltySeconds(int seconds) { TimePenalty += 100 * seconds; }

void Car::UpdateWrongWayCount() {
  const int before = WrongWayCount;
  const int throttle = Inputs.Values[CarInputs::Throttle];
  // The harder the throttle, the sooner the marks come: at 6 a call from zero, 15 is passed on the
  // third call, 45 on the eighth and 60 on the tenth.
  WrongWayCount += Gear == 1 ? 1 : throttle >= 16385 ? 6 : throttle > 2048 ? 3 : 1;
  static const int marks[3] = {15, 45, 60};
  // Comparing the count before and after reports each mark once, as it is crossed. The largest
  // step is 6, so one call cannot cross two marks.
  int level = 0;
  for (int i = 0; i < 3; ++i)
    if (before < marks[i] && WrongWayCount >= marks[i]) level = i + 1;
  if (!level || OnlineMode != ONLINE_HOST) return;
  const RacePlayer* slot = FindRaceSlot();
  const int guest = slot ? slot->Info.Connection : 0;
  if (guest <= 0 || guest >= ConnectionCount) return;
  // The first warning carries 0; later ones carry the AutoKick setting, so the guest can be told
  // what follows.
  const uint8_t warning[4] = {'D', slot->Info.PlayerId, (uint8_t)(level == 1 ? 0 : Config::AutoKick), 0};
  // Table entries are not connection indexes: the guest's own entry first.
  const int guestEntry = FindIPClientInfo(guest);
  if (guestEntry >= 0) SendPacketToConn(guestEntry, warning, 4);
  if (level < 3) return;
  // The third mark is announced to the other guests too; the first two concern the driver alone.
  for (int i = 0; i < IPClientCount; ++i)
    if (i != guestEntry) SendPacketToConn(i, warning, 4);
  HandleWarning(warning, 4, 0);  // the host's own line
  if (Config::AutoKick == 1 || Config::AutoKick == 2) {
    if (Config::AutoKick == 2 && guestEntry >= 0) {
      // A ban goes by user name when the host is logged in and the name is known, otherwise by
      // address. Settings 1 and 2 both end the connection; only 2 bans.
      if (LoggedInToMaster && IPClients[guestEntry].UserName[0]) AddUserBan(IPClients[guestEntry].UserName, 0);
      else AddIPBan(IPClients[guestEntry].TcpPeer.Ip, 0);
    }
    Connections[guest].Leaving = 1;
  }
  if (Config::AutoKick == 3) {
    const uint8_t spectate[4] = {17, 9, slot->Info.PlayerId, 0};
    QueueGamePacket(spectate, 4);
  }
}

void Car::SendOdometer(const PlayerInfo* player) {
  if (!LoggedInToMaster || OnlineMode == ONLINE_NONE || MultiplayerReplayPlaying || !player || player->Kind != 0)
    return;
  const uint32_t distance = (uint32_t)OdometerDistance;
  const uint8_t fuel = (uint8_t)((uint32_t)OdometerFuel >> 16);
  uint16_t metres = (uint16_t)(distance >> 16);
  // From 2048 metres on the report is 0xFFFE, except that 0xFFFF passes unchanged.
  if (distance > 0x7FFFFFF && metres != 0xFFFF) metres = 0xFFFE;
  const uint8_t packet[4] = {48, fuel, (uint8_t)metres, (uint8_t)(metres >> 8)};
  // The counters restart even when the report is dropped for being under 4 metres with less than
  // one whole unit of fuel. The early return above leaves them running.
  OdometerDistance = OdometerFuel = 0;
  if (distance > 0x3FFFF || fuel) SendPacketToHost(packet, 4);
}

// Reads 16 little-endian bytes; byte 3 is not used, and the node at 8 is skipped without a
// follower.
void Car::SetCompletedSteps(const uint8_t* rec16) {
  auto word = [rec16](int at) {
    return (int32_t)((uint32_t)rec16[at] | (uint32_t)rec16[at + 1] << 8 | (uint32_t)rec16[at + 2] << 16 |
                     (uint32_t)rec16[at + 3] << 24);
  };
  ChecksumByte = rec16[0];
  LapState = rec16[1];
  ProgressState = rec16[2];
  LapsShown = (uint16_t)(rec16[4] | rec16[5] << 8);
  LightFlash[0] = rec16[6];
  LightFlash[1] = rec16[7];
  if (Follower) Follower->Node = word(8);
  ProgressWord = word(12);
}

void Car::RequestSkinDownloads(int keepSkin) {
  char name[MissingSkinNameSize];
  // The first colour scheme is built in and needs no request. keepSkin holds back the car's skin
  // only; the helmet below is still asked for.
  if (!keepSkin && Colours && ColourCount > 0 && strcasecmp(Colours->Name, ColourSchemes[0].Name)) {
    snprintf(name, sizeof name, "%.3s_%.15s", CarCode, Colours->Name);
    AddMissingSkin(name);
  }
  if (strcasecmp(HelmetName, "DEFAULT")) {
    snprintf(name, sizeof name, "HEL_%.15s", HelmetName);
    AddMissingSkin(name);
  }
}

void Car::SetEnvironmentTextures() {
  // The refresh comes first, so that the materials and the helmet take the current texture.
  RefreshEnvironmentTextures();
  if (LodMesh[0] && LodMesh[0]->VertexCount > 0)
    for (int i = 0; i < ModelMaterialCount; ++i)
      if (ModelMaterials[i]) ModelMaterials[i]->layerTexture = GetEnvironmentTexture();
  HelmetSkin::SetEnvironment(&Helmet);
}
