/*
 * Runs one HTTP download at a time on a worker thread. A starter checks its input, fills a Job,
 * copies it to Current and launches the thread, which connects, sends the request, feeds the
 * answer to HttpResponse and writes the file under SkinFileLock. Outcomes come back through
 * DownloadResult and DownloadBusy, and through messages and a finished-skin list under
 * MessageLock, which the Show and Take functions empty. Current is written only while DownloadBusy
 * is 0, because the thread reads it without a lock.
 */
#include "net/http_download.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <strings.h>

#include "frame/config_keys.h"
#include "frame/crc.h"
#include "frame/replace_file.h"
#include "net/http_response.h"
#include "net/skin_downloads.h"
#include "physics/car_race_packets.h"
#include "platform/clock.h"
#include "platform/jpeg_decode.h"
#include "platform/net_sockets.h"
#include "platform/worker_thread.h"
#include "ui/colours.h"
#include "ui/message_lines.h"

std::atomic<int> DownloadBusy{0}, DownloadResult{DL_IDLE};
std::atomic<int> DownloadConnectionFailed{0};

namespace {

std::mutex MessageLock;
char ResultMessage[128];
char ResumedMessage[64];

enum { FinishedLimit = MaxSkinRequests };
struct SkinName {
  char CarCode[4];
  char Name[16];
};
// A queue, oldest first; a skin that finishes while it is full is left out.
SkinName Finished[FinishedLimit];
int FinishedCount = 0;

// What the thread works on; set by the starter before the thread runs.
struct Job {
  int SkinMode = 0;
  char Server[40] = {};
  int Port = 80;
  char Path[80] = {};
  std::string Target;
  int ExpectedLength = 0;
  uint32_t ExpectedCrc = 0;
  char CarCode[4] = {}, Skin[16] = {};
  int ImageSize = 512;
  int Online = 0;
};
Job Current;
WorkerThread* Thread = nullptr;
std::atomic<int> StopRequest{0};

void SetMessage(char* buffer, int size, const char* text) {
  std::lock_guard<std::mutex> hold(MessageLock);
  snprintf(buffer, (size_t)size, "%s", text);
}

// One transfer: the connection and what it has read.
struct Transfer {
  uint32_t Ip = 0;
  int Socket = -1;
  HttpResponse Answer;
  int Resumed = 0;      // a second request has been made
  int ResumeNoted = 0;  // its first data has been seen
  char ResumeReason[24] = {};
  uint32_t LastData = 0;
};
// ResumeOffset is 0 on the first request, which asks for the whole file; after Resume with 5000
// bytes held the header reads "bytes=5000-". A request sent only in part counts as failed.
int SendRequest(Transfer& t) {
  char request[512];
  if (Current.SkinMode) {
    char encoded[64];
    EncodeSkinName(Current.Skin, encoded, sizeof encoded);
    snprintf(request, sizeof request,
             "GET /%s/%d/%s_%s.JPG HTTP/1.1\r\nHost: %s\r\nRange: bytes=%d-\r\nUser-Agent: KVO\r\n"
             "Accept: image/jpeg\r\nConnection: Keep-Alive\r\n\r\n",
             Current.CarCode, Current.ImageSize, Current.CarCode, encoded, Current.Server, t.Answer.ResumeOffset);
  } else {
    snprintf(request, sizeof request,
             "GET %s HTTP/1.1\r\nHost: %s\r\nRange: bytes=%d-\r\nUser-Agent: KVO\r\nConnection: Keep-Alive\r\n\r\n",
             Current.Path, Current.Server, t.Answer.ResumeOffset);
  }
  const int n = (int)strlen(request);
  return SocketSend(t.Socket, request, n) == n;
}

// Returns DL_IDLE when the request is out and Run may receive. Waiting in short steps lets a stop
// request through, and the unsigned difference of times stays right when the clock wraps.
int Connect(Transfer& t) {
  const NetAddress to{t.Ip, (uint16_t)Current.Port};
  int s = -1;
  int r = TcpConnectStart(to, &s);
  // Stored before any return, so that the caller's CloseSocket also frees a socket whose
  // connection failed.
  t.Socket = s;
  if (s < 0) return DL_SOCKET;
  const uint32_t start = TimeGetTime();
  while (r == 0 && !StopRequest && TimeGetTime() - start < (uint32_t)DownloadSilenceMs) r = TcpConnectWait(s, 10);
  // Tested before the result, so a cancelled wait does not set DownloadConnectionFailed.
  if (StopRequest) return DL_CANCELLED;
  if (r <= 0) {
    DownloadConnectionFailed = 1;
    return DL_CONNECT;
  }
  if (!SendRequest(t)) return DL_REQUEST;
  t.LastData = TimeGetTime();
  return DL_IDLE;
}

void CloseSocket(Transfer& t) {
  if (t.Socket >= 0) SocketClose(t.Socket);
  t.Socket = -1;
}

int WriteResult(Transfer& t) {
  std::string logical;
  if (Current.SkinMode) {
    int w = 0, h = 0;
    // The decoded pixels are thrown away: decoding only shows that the data is an image, and the
    // received bytes are what gets written.
    uint8_t* pixels = DecodeJpeg(t.Answer.Data, (size_t)t.Answer.Total, 4096, &w, &h);
    if (!pixels) return DL_CORRUPT;
    free(pixels);
    char path[64];
    snprintf(path, sizeof path, "data\\skins_x\\%s_%s.jpg", Current.CarCode, Current.Skin);
    logical = path;
  } else {
    if (Current.ExpectedLength && Crc32Block(t.Answer.Data, (int)t.Answer.Total) != Current.ExpectedCrc)
      return DL_CORRUPT;
    logical = Current.Target;
  }
  std::lock_guard<std::mutex> hold(SkinFileLock);
  return ReplaceFileContents(logical.c_str(), t.Answer.Data, (size_t)t.Answer.Total) ? DL_OK : DL_SAVE;
}

int ClosedState(int error) {
  switch (error) {
    case SOCKERR_NETDOWN: return DL_SUBSYSTEM;
    case SOCKERR_CONNABORTED: return DL_ABORTED;
    case SOCKERR_CONNRESET: return DL_RESET;
    default: return DL_CLOSED;
  }
}

// The first half of a message: a reset gives "CONNRESET then RESUMED" once data flows again, or,
// for a file, "CONNRESET then Time out" if the second try ends that way.
const char* ReasonText(int state) {
  return state == DL_ABORTED ? "CONNABORTED then" : state == DL_RESET ? "CONNRESET then" : "CLOSED then";
}

// Loops while state is DL_IDLE. Feed gives DL_IDLE both for more to come and for a whole body, so
// Complete decides when WriteResult turns it into a final state.
int Run(Transfer& t) {
  Sleep(500);
  if (!ResolveIPv4(Current.Server, &t.Ip)) {
    DownloadConnectionFailed = 1;
    return DL_RESOLVE;
  }
  int state = Connect(t);
  uint8_t buffer[2048];
  const int chunk = Current.SkinMode ? 2048 : 1024;
  while (state == DL_IDLE) {
    if (StopRequest) return DL_CANCELLED;
    SocketPoll poll{t.Socket, 0, 0, 0, 0};
    PollSockets(&poll, 1, 10);
    int closed = -1;
    if (poll.Readable || poll.HangUp) {
      const int n = SocketRecv(t.Socket, buffer, chunk);
      if (n > 0) {
        t.LastData = TimeGetTime();
        if (t.Resumed && !t.ResumeNoted) {
          t.ResumeNoted = 1;
          char text[64];
          snprintf(text, sizeof text, "%s RESUMED", t.ResumeReason);
          SetMessage(ResumedMessage, sizeof ResumedMessage, text);
        }
        state = t.Answer.Feed(buffer, n);
        if (state == DL_IDLE && t.Answer.Complete()) state = WriteResult(t);
        continue;
      }
      // A read of 0 is the peer's orderly close; "would block" only means that nothing has come
      // yet.
      if (n == 0) closed = DL_CLOSED;
      else if (SocketLastError() != SOCKERR_WOULDBLOCK) closed = ClosedState(SocketLastError());
    }
    if (closed >= 0) {
      // Without body bytes there is nothing to resume, and Resumed lets this happen once, so a
      // server that keeps closing ends the download.
      if (t.Answer.Received > 0 && !t.Resumed) {
        // Once: the rest on a new connection, asked for by a range.
        t.Resumed = 1;
        t.Answer.Resume();
        snprintf(t.ResumeReason, sizeof t.ResumeReason, "%s", ReasonText(closed));
        CloseSocket(t);
        state = Connect(t);
        continue;
      }
      return closed;
    }
    if (TimeGetTime() - t.LastData > (uint32_t)DownloadSilenceMs) return DL_TIME_OUT;
  }
  return state;
}

void DownloadThread(int) {
  Transfer t;
  t.Answer.Limit = Current.SkinMode ? SkinDataLimit : FileDataLimit;
  t.Answer.ExpectedLength = Current.ExpectedLength;
  const int state = Run(t);
  CloseSocket(t);
  char text[128] = {};
  if (Current.SkinMode) {
    // Removed whatever the result, or StartNextSkinDownload would find the same failed skin at the
    // head again.
    PopSkinRequest();
    if (state == DL_OK && Current.Online) {
      std::lock_guard<std::mutex> hold(MessageLock);
      if (FinishedCount < FinishedLimit) {
        memcpy(Finished[FinishedCount].CarCode, Current.CarCode, 4);
        memcpy(Finished[FinishedCount].Name, Current.Skin, 16);
        ++FinishedCount;
      }
    }
    if (state == DL_NOT_FOUND)
      snprintf(text, sizeof text, "%s %s - %s_%s", "SKIN :", DownloadResultText(state), Current.CarCode, Current.Skin);
  } else if (state != DL_OK) {
    snprintf(text, sizeof text, "%s %s", t.Resumed ? t.ResumeReason : "DOWNLOAD :", DownloadResultText(state));
  }
  if (text[0]) SetMessage(ResultMessage, sizeof ResultMessage, text);
  // Result first and busy flag last: whoever sees DownloadBusy at 0 finds the final state, and
  // from then on a starter may overwrite Current.
  DownloadResult = state;
  DownloadBusy = 0;
}

int Launch() {
  // Collects the previous thread, which has cleared DownloadBusy but may not have returned yet.
  JoinWorkerThread(Thread);
  Thread = nullptr;
  StopRequest = 0;
  DownloadResult = DL_IDLE;
  // Set before the thread starts; set afterwards, it could overwrite the 0 of a thread that had
  // already finished.
  DownloadBusy = 1;
  Thread = StartWorkerThread(DownloadThread, 0);
  if (!Thread) DownloadBusy = 0;
  return Thread != nullptr;
}

// Server names and paths go into the request: nothing below 33.
int PlainRequestText(const char* text) {
  // A space or line end would break the request line or begin another header.
  for (const unsigned char* c = (const unsigned char*)text; *c; ++c)
    if (*c < 33) return 0;
  return 1;
}

int DownloadsCanRun() { return IsOnline() || SkinScreenNetworkTaken; }

}  // namespace

const char* DownloadResultText(int result) {
  // Indexed by the DL_ values, so the order must follow the enum; numbers outside 1 to 29 give the
  // first text.
  static const char* const texts[] = {
      "Unknown error", "Success", "Cancelled", "Could not resolve address", "Could not open socket",
      "Could not connect", "Event select failed", "Failed to request file", "Invalid socket", "Socket error",
      "Socket closed", "Receive error 1", "Receive error 2", "Not found", "Redirect not supported",
      "Unknown file transfer error", "Unknown protocol", "No file size info", "Wrong file size", "File is too big",
      "Too much data", "Connection failed", "Time out", "Corrupted file", "Could not save file",
      "Header is too long", "Subsystem failed", "Connection reset", "Connection aborted", "Program error"};
  return result >= 1 && result <= DL_PROGRAM ? texts[result] : texts[0];
}

void InitDownloadLocks() {
  std::lock_guard<std::mutex> hold(MessageLock);
  ResultMessage[0] = ResumedMessage[0] = 0;
  FinishedCount = 0;
}

// Letters above 127 are raised by hand too: "a", a space and code 233 become "A%20%C9", as 233 -
// 32 is 201. The test n + 4 < size keeps room for a full escape and the end, so a long name is cut
// between characters.
void EncodeSkinName(const char* name, char* out, int size) {
  int n = 0;
  for (const unsigned char* c = (const unsigned char*)name; *c && n + 4 < size; ++c) {
    unsigned v = *c;
    if ((v >= 'a' && v <= 'z') || (v >= 224 && v <= 246) || (v >= 248 && v <= 254)) v -= 32;
    else if (v == 154 || v == 156 || v == 158) v -= 16;
    else if (v == 255) v = 159;
    if (v >= 128 || v == ' ' || v == '#' || v == '%' || v == '&') n += snprintf(out + n, (size_t)(size - n), "%%%02X", v);
    else out[n++] = (char)v;
  }
  out[n] = 0;
}

const char* StartFileDownload(const char* url, const char* target, int length, uint32_t crc) {
  if (DownloadBusy || !DownloadsCanRun()) return "Could not initialise";
  if (length >= 1 && length <= 3) return "Too small";
  const char* slash = strchr(url, '/');
  const int serverLength = slash ? (int)(slash - url) : (int)strlen(url);
  if (serverLength == 0 || serverLength >= 40) return "Server name error";
  const char* path = url + serverLength;
  if (!*path || strlen(path) >= 80) return "Path name error";
  Job job;
  // Copies no terminator: the zeroed Job supplies it, which is why the name must stay under 40.
  memcpy(job.Server, url, (size_t)serverLength);
  snprintf(job.Path, sizeof job.Path, "%s", path);
  if (!PlainRequestText(job.Server)) return "Server name error";
  if (!PlainRequestText(job.Path)) return "Path name error";
  job.Port = Config::HttpPort;
  job.Target = target;
  job.ExpectedLength = length;
  job.ExpectedCrc = crc;
  Current = job;
  return Launch() ? nullptr : "Could not create thread";
}

// Refusals treat the queue differently: a busy downloader leaves it alone, no network empties it,
// and a bad server name drops just the head.
int StartSkinDownload(const char* carCode, const char* skinName, int size) {
  if (DownloadBusy) return 0;
  if (!DownloadsCanRun()) {
    ClearSkinRequests();
    return 0;
  }
  Job job;
  job.SkinMode = 1;
  snprintf(job.Server, sizeof job.Server, "%s", Config::SkinServer);
  if (!PlainRequestText(job.Server) || !job.Server[0]) {
    PopSkinRequest();
    SetMessage(ResultMessage, sizeof ResultMessage, "SKIN : Server name error");
    return 0;
  }
  job.Port = Config::HttpPort;
  snprintf(job.CarCode, sizeof job.CarCode, "%s", carCode);
  snprintf(job.Skin, sizeof job.Skin, "%s", skinName);
  job.ImageSize = size;
  job.Online = IsOnline();
  Current = job;
  if (Launch()) return 1;
  AddMessagePair("SKIN :", "Could not create thread", &TextPalette.LightRed);
  return 0;
}

// Only peeks: the request stays at the head while it downloads, and the worker removes it.
void StartNextSkinDownload() {
  char car[4], skin[16];
  if (DownloadBusy || !PeekSkinRequest(car, skin)) return;
  StartSkinDownload(car, skin, strcmp(car, "HEL") ? 512 : 256);
}

void ShowResumedMessage() {
  char text[64];
  {
    std::lock_guard<std::mutex> hold(MessageLock);
    if (!ResumedMessage[0]) return;
    memcpy(text, ResumedMessage, sizeof text);
    ResumedMessage[0] = 0;
  }
  AddInfoMessage(text);
}

int TakeDownloadMessage(char* out, int size) {
  std::lock_guard<std::mutex> hold(MessageLock);
  if (!ResultMessage[0]) return 0;
  snprintf(out, (size_t)size, "%s", ResultMessage);
  ResultMessage[0] = 0;
  return 1;
}

int TakeFinishedSkin(char* carCode4, char* skinName16) {
  std::lock_guard<std::mutex> hold(MessageLock);
  if (!FinishedCount) return 0;
  memcpy(carCode4, Finished[0].CarCode, 4);
  memcpy(skinName16, Finished[0].Name, 16);
  // The count drops inside the size: with three entries it becomes 2, and two move down.
  memmove(&Finished[0], &Finished[1], sizeof(SkinName) * (size_t)(--FinishedCount));
  return 1;
}

void StopDownloads() {
  // Must come before the join, which would otherwise last until the transfer ended by itself.
  StopRequest = 1;
  JoinWorkerThread(Thread);
  Thread = nullptr;
  DownloadBusy = 0;
}
