/*
 * Runs a table of texts through ParseIpv4Address, checking the result and, for accepted texts, the
 * address stored.
 */
#include "platform/ip_address.h"

#include <gtest/gtest.h>

TEST(IpAddressTest, OnlyDottedIpv4AddressesAreRead) {
  struct Case {
    const char* text;
    int ok;
    uint32_t address;  // network byte order, as it goes into a socket address
  } cases[] = {
      {"192.168.0.2", 1, 0x0200A8C0u}, {"0.0.0.0", 1, 0u},   {"255.255.255.255", 1, 0xFFFFFFFFu},
      {"256.1.1.1", 0, 0},             {"1.2.3", 0, 0},      {"1.2.3.4.5", 0, 0},
      {"1.2.3.4 ", 0, 0},              {"a.b.c.d", 0, 0},    {"::1", 0, 0},
      {"", 0, 0},                      {nullptr, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "(null)");
    // No case expects 12345, so a success that stores nothing fails.
    uint32_t address = 12345;
    EXPECT_EQ(ParseIpv4Address(c.text, &address), c.ok);
    if (c.ok) {
      EXPECT_EQ(address, c.address);
    }
  }
  EXPECT_EQ(ParseIpv4Address("10.0.0.1", nullptr), 1);
}
