// The small HTTP/1.1 client that fetches players' skins from the skin server
// and program files from a mirror: one download at a time on a worker
// thread, a broken transfer resumed once with a byte range, the size and
// (for files) a CRC checked before anything is written.
#pragma once
#include <atomic>
#include <cstdint>

enum {
  DL_IDLE = 0, DL_OK = 1, DL_CANCELLED = 2, DL_RESOLVE = 3, DL_SOCKET = 4, DL_CONNECT = 5, DL_EVENTS = 6,
  DL_REQUEST = 7, DL_INVALID_SOCKET = 8, DL_SOCKET_ERROR = 9, DL_CLOSED = 10, DL_RECEIVE_1 = 11,
  DL_RECEIVE_2 = 12, DL_NOT_FOUND = 13, DL_REDIRECT = 14, DL_TRANSFER = 15, DL_PROTOCOL = 16, DL_NO_SIZE = 17,
  DL_WRONG_SIZE = 18, DL_TOO_BIG = 19, DL_TOO_MUCH = 20, DL_CONNECTION_FAILED = 21, DL_TIME_OUT = 22,
  DL_CORRUPT = 23, DL_SAVE = 24, DL_HEADER_LONG = 25, DL_SUBSYSTEM = 26, DL_RESET = 27, DL_ABORTED = 28,
  DL_PROGRAM = 29
};
enum { SkinDataLimit = 1048576, FileDataLimit = 268435456, DownloadSilenceMs = 16000 };

// A download thread runs; the state of the last one (DL_...).
extern std::atomic<int> DownloadBusy, DownloadResult;
// Set when the server could not be resolved or reached (the replay skin
// screen stops).
extern std::atomic<int> DownloadConnectionFailed;

const char* DownloadResultText(int result);
// Start-up: the locks of the queues, the messages and the file writes.
void InitDownloadLocks();

// A general file ("server/path") into target (a logical path); length 0 takes
// any size, else the length and the CRC must match. Null when started, else
// the reason.
const char* StartFileDownload(const char* url, const char* target, int length, uint32_t crc);
// A skin of a car (code "HEL" for helmets) at its image size; 1 started.
int StartSkinDownload(const char* carCode, const char* skinName, int size);
// When idle, the head of the skin queue.
void StartNextSkinDownload();
// The skin name as the request writes it: upper case, characters from 128,
// space, "#", "%" and "&" as "%" and two hexadecimal digits.
void EncodeSkinName(const char* name, char* out, int size);

// On the main thread: the "resumed" message as an information line.
void ShowResumedMessage();
// The result message of the last failed download (then cleared); 0 none.
int TakeDownloadMessage(char* out, int size);
// Skins downloaded in an online game, oldest first; 0 none.
int TakeFinishedSkin(char* carCode4, char* skinName16);
// Shutdown: asks the thread to stop and waits for it.
void StopDownloads();
