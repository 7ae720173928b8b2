// An answer from a download server, cut into pieces anywhere: the first byte
// chooses the limit and whether a resume happens halfway, each next byte the
// length of the next piece. The reader keeps within its buffer and its
// counts, whatever arrives.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "net/http_download.h"
#include "net/http_response.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  HttpResponse answer;
  answer.Limit = data[0] & 1 ? SkinDataLimit : 4096;
  answer.ExpectedLength = data[0] & 2 ? 300 : 0;
  const int resumeAt = data[0] & 4 ? (int)size / 2 : -1;
  int resumed = 0;
  for (size_t at = 1; at < size;) {
    size_t piece = data[at++] % 64 + 1;
    if (piece > size - at) piece = size - at;
    if (!resumed && resumeAt >= 0 && (int)at >= resumeAt && answer.Received > 0) {
      answer.Resume();
      resumed = 1;
    }
    const int state = answer.Feed(data + at, (int)piece);
    at += piece;
    FUZZ_CHECK(answer.Received >= 0 && answer.Received <= answer.Total);
    FUZZ_CHECK(!answer.Complete() || answer.Data);
    FUZZ_CHECK(answer.Total <= FileDataLimit + (int64_t)answer.ResumeOffset);
    if (state != DL_IDLE) break;
  }
  return 0;
}
