/*
 * Keeps a bounded first-in, first-out list of skins to fetch. Requests are screened, copied in at
 * the back, read from the front with a peek and taken off with a pop, so a peeked request stays
 * listed until then or until a clear. Each access to the list holds QueueLock, so several threads
 * can use it.
 */
#include "net/skin_downloads.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "frame/config_keys.h"
#include "frame/globals.h"
#include "physics/car_tables.h"
#include "platform/paths.h"

int SkinDownloadsPossible = 0;
int SkinScreenNetworkTaken = 0;
int HelmetDownloads = 1;
uint32_t SkinRefreshTime = 0;
std::mutex SkinFileLock;

namespace {

struct SkinRequest {
  char CarCode[4];
  char SkinName[16];
};

std::mutex QueueLock;
SkinRequest Requests[MaxSkinRequests];
int RequestCount = 0;

}  // namespace

int QueueSkinDownload(const char* carCode, const char* skinName, int isHelmet) {
  if ((isHelmet && !HelmetDownloads) || !Config::AutoGetSkins || !SkinDownloadsPossible || DedicatedMode) return 0;
  // Names come from other players and become a request line and a path.
  if (!carCode || !skinName || (strcasecmp(carCode, "HEL") && FindCarCode(carCode) < 0)) return 0;
  // The name must leave room for its ending zero, so 15 characters is the longest.
  if (strlen(skinName) >= sizeof(SkinRequest::SkinName) || !IsPlainFileName(skinName) || strpbrk(skinName, ":*?\"<>|") ||
      !strcmp(skinName, "."))
    return 0;
  SkinRequest request{};
  snprintf(request.CarCode, sizeof request.CarCode, "%s", carCode);
  snprintf(request.SkinName, sizeof request.SkinName, "%s", skinName);
  std::lock_guard<std::mutex> hold(QueueLock);
  // Duplicates are matched without regard to case and count as success, even when the list is
  // full.
  for (int i = 0; i < RequestCount; ++i)
    if (!strcasecmp(Requests[i].CarCode, request.CarCode) && !strcasecmp(Requests[i].SkinName, request.SkinName))
      return 1;
  if (RequestCount >= MaxSkinRequests) return 0;
  Requests[RequestCount++] = request;
  return 1;
}

int SkinRequestCount() {
  std::lock_guard<std::mutex> hold(QueueLock);
  return RequestCount;
}

void ClearSkinRequests() {
  std::lock_guard<std::mutex> hold(QueueLock);
  RequestCount = 0;
}

int PeekSkinRequest(char* carCode4, char* skinName16) {
  std::lock_guard<std::mutex> hold(QueueLock);
  if (!RequestCount) return 0;
  // Whole fixed-size fields are copied, so the caller's buffers need 4 and 16 bytes.
  memcpy(carCode4, Requests[0].CarCode, 4);
  memcpy(skinName16, Requests[0].SkinName, 16);
  return 1;
}

void PopSkinRequest() {
  std::lock_guard<std::mutex> hold(QueueLock);
  if (!RequestCount) return;
  // The count drops first: with 3 requests, the 2 behind the front one move down.
  memmove(&Requests[0], &Requests[1], sizeof(SkinRequest) * (size_t)(--RequestCount));
}
