// A small HTTP/1.1 server of the tests on 127.0.0.1: each connection reads
// one request and gets the next scripted reply (its bytes, cut after some,
// or nothing at all while the connection stays open).
#pragma once
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct HttpReply {
  std::string Bytes;
  int CloseAfter = -1;  // bytes sent before closing; -1 all
  int Stall = 0;        // send nothing, keep the connection open
};

class HttpFixture {
 public:
  explicit HttpFixture(std::vector<HttpReply> script);
  ~HttpFixture();
  HttpFixture(const HttpFixture&) = delete;
  HttpFixture& operator=(const HttpFixture&) = delete;
  int Port() const { return Port_; }
  // The requests read so far, each up to its blank line.
  std::vector<std::string> Requests();
  // A reply: status line, headers (Content-Length unless told not to), body.
  static std::string Answer(const char* status, const std::string& body, long length = -2,
                            const char* extra = "");

 private:
  void Serve();
  int Listen_ = -1, Port_ = 0;
  std::vector<HttpReply> Script_;
  std::vector<std::string> Requests_;
  std::vector<int> Open_;
  std::mutex Lock_;
  std::atomic<int> Stop_{0};
  std::thread Thread_;
};
