// The skin downloader as the graphics code sees it: the request queue, whether
// downloads can happen at all, the refresh time of downloaded skins and the
// lock held while a skin file that the download thread may write is read.
#pragma once
#include <cstdint>
#include <mutex>

enum { MaxSkinRequests = 48 };

// Set by the online code while downloads are possible (online, allowed by the host).
extern int SkinDownloadsPossible;
// Helmet downloads are off when 0.
extern int HelmetDownloads;
// Downloaded skins older than this (file minutes since 1601) are fetched again.
extern uint32_t SkinRefreshTime;
// Held while a skin texture is loaded from "data\skins" or "data\skins_x".
extern std::mutex SkinFileLock;

// Set while the replay skin screen holds the network for its downloads.
extern int SkinScreenNetworkTaken;

// 1 when (carCode, skinName) is queued or already queued; 0 when refused
// (downloads off, the queue full, or a car code that is not a car's nor "HEL",
// or a skin name that is not a plain file name).
int QueueSkinDownload(const char* carCode, const char* skinName, int isHelmet);
int SkinRequestCount();
void ClearSkinRequests();
// The oldest request; 0 when none.
int PeekSkinRequest(char* carCode4, char* skinName16);
void PopSkinRequest();
