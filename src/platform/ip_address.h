// Network addresses in text.
#pragma once
#include <cstdint>

// 1 when text is an IPv4 address in dotted form ("192.168.0.2"); the address
// in network byte order goes to address when given.
int ParseIpv4Address(const char* text, uint32_t* address);
