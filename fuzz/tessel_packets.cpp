// Datagrams from a connected controller: the first byte picks the length class
// a datagram is cut to (8, 20, 24, 32, 68, 72 or what is left), the rest is
// the packet. Every answer stays within the link's fixed sizes and the resend
// queue within its 64 entries, whatever arrives.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz_support.h"
#include "remote/tessel.h"
#include "remote/tessel_link.h"

namespace {

int LargestSent = 0;
void Watch(const void*, int size) {
  if (size > LargestSent) LargestSent = size;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static int ready = (Tessel::SetSendHook(Watch), 1);
  (void)ready;
  static const int kLengths[] = {8, 20, 24, 32, 68, 72};
  const NetAddress peer{IPv4Loopback, 5000};
  TesselState = 2;
  TesselFlags = TESSEL_RELIABLE | TESSEL_REPORTS | TESSEL_QUIET;
  Link.Peer = peer;
  for (size_t at = 0; at < size;) {
    const int pick = data[at++] % 8;
    size_t n = pick < 6 ? (size_t)kLengths[pick] : size - at;
    if (n > size - at) n = size - at;
    if (n > Tessel::MaxPacket) n = Tessel::MaxPacket;
    uint8_t packet[Tessel::MaxPacket];
    memcpy(packet, data + at, n);
    at += n;
    if (n >= 4) packet[3] = 0;
    // Neither a new initialisation nor a display change leaves this computer.
    if (n == 24 && !memcmp(packet, "TSI", 3)) packet[0] = 'X';
    if (n == 20 && !memcmp(packet, "MOD", 3)) packet[0] = 'X';
    if (n == 68 && !memcmp(packet, "MST", 3)) packet[0] = 'X';
    ReceiveTesselPacket(packet, (int)n, peer);
    FUZZ_CHECK(QueuedPacketCount() <= Tessel::QueueSize);
    FUZZ_CHECK(LargestSent <= Tessel::MaxPacket);
  }
  TesselState = 0;
  return 0;
}
