/*
 * Serves scripted replies from one background thread, one connection at a time and in script
 * order. The constructor opens the socket and starts the thread; the destructor stops it and
 * closes what is left. The list of requests is shared with the test's thread and guarded by Lock_.
 */
#include "test_support/http_fixture.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

HttpFixture::HttpFixture(std::vector<HttpReply> script) : Script_(std::move(script)) {
  Listen_ = socket(AF_INET, SOCK_STREAM, 0);
  int on = 1;
  setsockopt(Listen_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // On failure Port_ stays 0 and no thread starts, which the destructor allows for.
  if (bind(Listen_, (sockaddr*)&a, sizeof a) != 0 || listen(Listen_, 8) != 0) return;
  socklen_t n = sizeof a;
  // The address was bound with port 0, so the system chose a free port and this reads it back.
  getsockname(Listen_, (sockaddr*)&a, &n);
  Port_ = ntohs(a.sin_port);
  Thread_ = std::thread([this] { Serve(); });
}

HttpFixture::~HttpFixture() {
  Stop_ = 1;
  // The thread must have ended before its sockets are closed. Its waits last at most 20 ms each,
  // so it soon sees Stop_.
  if (Thread_.joinable()) Thread_.join();
  for (int s : Open_) close(s);
  if (Listen_ >= 0) close(Listen_);
}

std::vector<std::string> HttpFixture::Requests() {
  std::lock_guard<std::mutex> hold(Lock_);
  return Requests_;
}

std::string HttpFixture::Answer(const char* status, const std::string& body, long length, const char* extra) {
  std::string a = std::string("HTTP/1.1 ") + status + "\r\n" + extra;
  // A length of -2 gives the body's size, -1 leaves the header out, and another value is sent as
  // it is: 100 with a 5-byte body announces 100. Text in extra must bring its own line ends.
  if (length != -1) a += "Content-Length: " + std::to_string(length == -2 ? (long)body.size() : length) + "\r\n";
  return a + "\r\n" + body;
}

void HttpFixture::Serve() {
  size_t next = 0;
  while (!Stop_) {
    pollfd p{Listen_, POLLIN, 0};
    if (poll(&p, 1, 20) <= 0) continue;
    const int s = accept(Listen_, nullptr, nullptr);
    if (s < 0) continue;
    std::string request;
    char b[1024];
    while (request.find("\r\n\r\n") == std::string::npos && !Stop_) {
      pollfd q{s, POLLIN, 0};
      if (poll(&q, 1, 20) <= 0) continue;
      const ssize_t n = recv(s, b, sizeof b, 0);
      if (n <= 0) break;
      request.append(b, (size_t)n);
    }
    {
      std::lock_guard<std::mutex> hold(Lock_);
      // Recorded before the reply is sent, so a client that has its answer can already find its
      // request here.
      Requests_.push_back(request.substr(0, request.find("\r\n\r\n")));
    }
    const HttpReply reply = next < Script_.size() ? Script_[next++] : HttpReply{Answer("404 Not Found", "")};
    if (reply.Stall) {
      // Kept so that the connection stays open until the destructor closes it.
      Open_.push_back(s);
      continue;
    }
    const size_t count = reply.CloseAfter < 0 ? reply.Bytes.size() : (size_t)reply.CloseAfter;
    for (size_t at = 0; at < count;) {
      const ssize_t n = send(s, reply.Bytes.data() + at, count - at, MSG_NOSIGNAL);
      if (n <= 0) break;
      at += (size_t)n;
    }
    usleep(20000);
    close(s);
  }
}
