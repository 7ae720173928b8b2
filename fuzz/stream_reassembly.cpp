// A received byte stream cut into random chunks and fed through a table
// entry's buffer; the handler may free the entry (then the next entry moves
// down). Byte 0 picks the chunk sizes' seed, byte 1 the message at which the
// handler frees its entry (0 never). Every delivered message lies inside the
// buffer and matches the stream.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz_support.h"
#include "net/ip_clients.h"

namespace {

const uint8_t* Stream;
size_t StreamSize, Offset;
int Count, FreeAt;

void Check(int index, int length, const uint8_t* body) {
  FUZZ_CHECK(length >= 1 && length <= 255);
  FUZZ_CHECK(Offset + 1 + (size_t)length <= StreamSize);
  FUZZ_CHECK(Stream[Offset] == length && std::memcmp(Stream + Offset + 1, body, (size_t)length) == 0);
  Offset += 1 + (size_t)length;
  if (++Count == FreeAt) RemoveIPClientInfo(index);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  uint32_t seed = data[0] * 2654435761u + 1;
  FreeAt = data[1];
  Stream = data + 2, StreamSize = size - 2, Offset = 0, Count = 0;
  IPClientCount = 2;
  InitIPClientInfo(IPClients[0]);
  InitIPClientInfo(IPClients[1]);
  size_t at = 0;
  int broken = 0;
  while (at < StreamSize && IPClientCount == 2 && !broken) {
    seed = seed * 1103515245u + 12345u;
    size_t chunk = 1 + (seed >> 16) % 5000;
    if (chunk > StreamSize - at) chunk = StreamSize - at;
    broken = ReassembleStream(IPClients[0], Stream + at, (int)chunk, 0, Check);
    at += chunk;
  }
  if (broken) FUZZ_CHECK(Offset < StreamSize && Stream[Offset] == 0);
  RemoveAllIPClients();
  return 0;
}
