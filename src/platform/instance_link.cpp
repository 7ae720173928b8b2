#include "platform/instance_link.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/clock.h"
#include "platform/paths.h"

static int ListenSocket = -1;
enum { REQUEST_MAX = 512 };

static socklen_t LinkAddress(sockaddr_un* addr) {
  memset(addr, 0, sizeof *addr);
  addr->sun_family = AF_UNIX;
  char real[PATH_MAX];
  const char* folder = realpath(ProgramFolder().c_str(), real) ? real : ProgramFolder().c_str();
  // FNV-1a of the folder keeps the name short whatever the path's length.
  uint64_t h = 1469598103934665603ull;
  for (const char* c = folder; *c; ++c) h = (h ^ (unsigned char)*c) * 1099511628211ull;
  char name[96];
  int n = snprintf(name, sizeof name, "kivora.%u.%016llx", (unsigned)getuid(), (unsigned long long)h);
  addr->sun_path[0] = 0;  // abstract namespace
  memcpy(addr->sun_path + 1, name, (size_t)n);
  return (socklen_t)(offsetof(sockaddr_un, sun_path) + 1 + n);
}

static int Connect() {
  int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return -1;
  sockaddr_un addr;
  socklen_t len = LinkAddress(&addr);
  if (connect(s, (sockaddr*)&addr, len) != 0) {
    close(s);
    return -1;
  }
  return s;
}

static int PeerIsSameUser(int s) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (getsockopt(s, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return 0;
  return cred.uid == getuid() ? 1 : 0;
}

int FindRunningCopy() {
  int s = Connect();
  if (s < 0) return 0;
  int ok = PeerIsSameUser(s);
  close(s);
  return ok;
}

int StartInstanceLink() {
  if (ListenSocket >= 0) return 1;
  int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (s < 0) return 0;
  sockaddr_un addr;
  socklen_t len = LinkAddress(&addr);
  if (bind(s, (sockaddr*)&addr, len) != 0 || listen(s, 8) != 0) {
    close(s);
    return 0;
  }
  ListenSocket = s;
  return 1;
}

void StopInstanceLink() {
  if (ListenSocket >= 0) close(ListenSocket);
  ListenSocket = -1;
}

// Reads up to a zero byte or the end of the stream, within the time limit.
static int ReadText(int s, char* out, int size, uint32_t timeoutMs) {
  int used = 0;
  uint32_t start = TimeGetTime();
  while (used < size - 1) {
    pollfd p{s, POLLIN, 0};
    int left = (int)(timeoutMs - (TimeGetTime() - start));
    if (left <= 0 || poll(&p, 1, left) <= 0) break;
    ssize_t n = recv(s, out + used, (size_t)(size - 1 - used), 0);
    if (n <= 0) break;
    used += (int)n;
    if (memchr(out, 0, (size_t)used)) break;
  }
  out[used] = 0;
  return used;
}

static int WriteText(int s, const char* text) {
  size_t len = strlen(text) + 1;
  size_t done = 0;
  while (done < len) {
    ssize_t n = send(s, text + done, len - done, MSG_NOSIGNAL);
    if (n <= 0) return 0;
    done += (size_t)n;
  }
  return 1;
}

int SendToRunningCopy(const char* request, char* answer, int answerSize) {
  if (answer && answerSize > 0) answer[0] = 0;
  int s = Connect();
  if (s < 0) return 0;
  if (!PeerIsSameUser(s) || !WriteText(s, request)) {
    close(s);
    return 0;
  }
  char buf[REQUEST_MAX];
  int n = ReadText(s, buf, sizeof buf, 3000);
  close(s);
  if (n <= 0) return 0;
  if (answer && answerSize > 0) snprintf(answer, (size_t)answerSize, "%s", buf);
  return 1;
}

void PollInstanceLink(InstanceRequestHandler handler) {
  if (ListenSocket < 0) return;
  for (int i = 0; i < 8; ++i) {
    int c = accept4(ListenSocket, nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0) return;
    if (PeerIsSameUser(c)) {
      char request[REQUEST_MAX];
      if (ReadText(c, request, sizeof request, 500) > 0) {
        char answer[REQUEST_MAX] = "";
        if (handler) handler(request, answer, sizeof answer);
        WriteText(c, answer[0] ? answer : "OK");
      }
    }
    close(c);
  }
}
