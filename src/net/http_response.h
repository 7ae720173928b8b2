// Reading the answer to a download request: the header's lines (ended by CR,
// LF, CR LF or LF CR, each under 128 characters), the status, the length, and
// the body into a buffer of exactly that length. What the downloader feeds
// it comes from a server outside: every count is checked.
#pragma once
#include <cstdint>
#include <string>

struct HttpResponse {
  int Limit = 0;           // the largest total accepted
  int ExpectedLength = 0;  // 0: any
  int ResumeOffset = 0;    // bytes held from before; the range asked for starts here
  int64_t Total = 0;
  int Received = 0;
  uint8_t* Data = nullptr;  // owned

  HttpResponse() = default;
  HttpResponse(const HttpResponse&) = delete;
  HttpResponse& operator=(const HttpResponse&) = delete;
  ~HttpResponse();

  // Received bytes: DL_IDLE while more are wanted (or the body is whole),
  // else the download's failure state.
  int Feed(const uint8_t* data, int n);
  int Complete() const { return HeaderDone && Total > 0 && Received == Total; }
  // A new request from ResumeOffset = Received: the header is read again.
  void Resume();

 private:
  int HeaderLine();
  int Body(const uint8_t* data, int n);
  std::string Line;
  int HeaderDone = 0, FirstLine = 1, SizeKnown = 0;
  int64_t Allocated = 0;
};
