#include "net/skin_downloads.h"

#include <strings.h>

#include <cstdio>

#include "frame/config_keys.h"
#include "frame/globals.h"

int SkinDownloadsPossible = 0;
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
  SkinRequest request{};
  snprintf(request.CarCode, sizeof request.CarCode, "%s", carCode);
  snprintf(request.SkinName, sizeof request.SkinName, "%s", skinName);
  std::lock_guard<std::mutex> hold(QueueLock);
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
