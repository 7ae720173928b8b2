// A UDP socket of a test on a loopback address, the other end of the
// program's outputs and of the remote-control link.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct UdpPeer {
  int Socket = -1;
  int Port = 0;
  explicit UdpPeer(const char* ip = "127.0.0.1");
  ~UdpPeer();
  UdpPeer(const UdpPeer&) = delete;
  UdpPeer& operator=(const UdpPeer&) = delete;
  // Frees the port for someone else to bind (Port stays).
  void Release();
  void SendTo(int port, const std::vector<uint8_t>& packet) const;
  // The datagrams waiting, after waiting up to waitMs for the first.
  std::vector<std::vector<uint8_t>> Take(int waitMs = 30) const;
  std::string PortText() const { return std::to_string(Port); }
};
