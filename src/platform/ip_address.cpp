/*
 * Parses dotted IPv4 text with inet_pton, leaving the output untouched on failure.
 */
#include "platform/ip_address.h"

#include <arpa/inet.h>

int ParseIpv4Address(const char* text, uint32_t* address) {
  in_addr parsed{};
  if (!text || inet_pton(AF_INET, text, &parsed) != 1) return 0;
  if (address) *address = parsed.s_addr;
  return 1;
}
