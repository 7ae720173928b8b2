// The HTTP downloader against a scripted server of ours on 127.0.0.1: whole
// files, a transfer resumed once by a range, every way a reply can be wrong,
// a stalled server on the test clock, and skins with their encoded names,
// their queue and the picture check.
#include "net/http_download.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "frame/config_keys.h"
#include "frame/crc.h"
#include "net/http_response.h"
#include "net/skin_downloads.h"
#include "platform/clock.h"
#include "test_support/http_fixture.h"
#include "test_support/temp_folder.h"

namespace {

// Runs the downloader against replies written in advance. A test makes a temporary program folder,
// starts a server with its script, points Config::HttpPort at it, starts a download in the
// background and polls DownloadBusy until it ends. The result code, the message, the written file
// and the requests the server saw are then compared. The downloader's state is global, so
// DownloadSetup has to exist before a start and stops what still runs when it goes. Skins pass
// through a queue first, and the last tests call the name encoder and the reply parser directly,
// with no socket.
std::string Body(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += (char)('a' + i % 26);
  return s;
}

// Sleeps in real time, so a test clock that stands still can't hold it up: 10 seconds are at most
// 1,000 polls of 10 ms. Returns 1 once the download is over and 0 when the time runs out, so
// callers check it before they read results.
int WaitIdle(int seconds = 10) {
  for (int i = 0; i < seconds * 100 && DownloadBusy; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return !DownloadBusy;
}

// An empty string stands for no message, which is what a good download leaves.
std::string Message() {
  char text[128] = {};
  return TakeDownloadMessage(text, sizeof text) ? text : "";
}

// Puts the downloader in a state to start: with SkinScreenNetworkTaken at 0, StartFileDownload
// refuses with "Could not initialise". The destructor's body runs before Folder is destroyed, so
// downloads are stopped while their folder still exists.
struct DownloadSetup {
  TempProgramFolder Folder;
  DownloadSetup() {
    InitDownloadLocks();
    SkinScreenNetworkTaken = 1;
    ClearSkinRequests();
  }
  ~DownloadSetup() {
    StopDownloads();
    SkinScreenNetworkTaken = 0;
    Config::HttpPort = 80;
  }
};

std::string Jpeg() {
  std::string out;
  unsigned char pixels[8 * 8 * 3];
  for (int i = 0; i < (int)sizeof pixels; ++i) pixels[i] = (unsigned char)(i * 7);
  // The library hands the file out in pieces, so each is appended. The lambda captures nothing, as
  // a C callback must, and gets the string through the context pointer.
  stbi_write_jpg_to_func([](void* c, void* d, int n) { ((std::string*)c)->append((const char*)d, (size_t)n); }, &out, 8, 8,
                         3, pixels, 90);
  return out;
}

}  // namespace

TEST(HttpDownload, FilesAndEveryWayAReplyGoesWrong) {
  const std::string body = Body(3000);
  const uint32_t crc = Crc32Block(body.data(), (int)body.size());
  const std::string ok = HttpFixture::Answer("200 OK", body);
  const int header = (int)(ok.size() - body.size());  // the first reply is cut 1,200 bytes in
  // The cut counts header bytes too, so 1200 - header bytes of the body arrive. With a header of
  // 50 bytes that would be 1,150, and the rest would start at body offset 1,150.
  const std::string rest = body.substr((size_t)(1200 - header));
  // The bad crc row keeps the length at 2,999 + 1 = 3,000, so the checksum alone can refuse it.
  // The wrong length row sends 2,990 bytes and says so, against the 3,000 the caller asked for. In
  // the last row the server answers the resume with 200 and the whole body, which must replace the
  // part already held, not follow it.
  const struct Case {
    const char* Name;
    // One reply for each request, in order; a number after the text ends the connection after that
    // many bytes. One break is resumed, a second one is final.
    std::vector<HttpReply> Script;
    int Length;  // expected length given to the download (0 any)
    int Result;
    const char* Message;
  } cases[] = {
      {"whole", {{ok}}, (int)body.size(), DL_OK, ""},
      {"any length", {{ok}}, 0, DL_OK, ""},
      {"not found", {{HttpFixture::Answer("404 Not Found", "")}}, 0, DL_NOT_FOUND, "DOWNLOAD : Not found"},
      {"found elsewhere", {{HttpFixture::Answer("302 Found", "")}}, 0, DL_REDIRECT, "DOWNLOAD : Redirect not supported"},
      {"moved", {{HttpFixture::Answer("301 Moved", "")}}, 0, DL_TRANSFER, "DOWNLOAD : Unknown file transfer error"},
      {"not http", {{"SPDY/1.0 200 OK\r\n\r\n"}}, 0, DL_PROTOCOL, "DOWNLOAD : Unknown protocol"},
      {"no length", {{HttpFixture::Answer("200 OK", body, -1)}}, 0, DL_NO_SIZE, "DOWNLOAD : No file size info"},
      {"length not a number", {{"HTTP/1.1 200 OK\r\nContent-Length: 12x\r\n\r\n" + body}}, 0, DL_NO_SIZE,
       "DOWNLOAD : No file size info"},
      {"wrong length", {{HttpFixture::Answer("200 OK", body.substr(10))}}, (int)body.size(), DL_WRONG_SIZE,
       "DOWNLOAD : Wrong file size"},
      {"too much", {{HttpFixture::Answer("200 OK", body, 100)}}, 0, DL_TOO_MUCH, "DOWNLOAD : Too much data"},
      {"long header", {{"HTTP/1.1 200 OK\r\nX: " + std::string(200, 'x') + "\r\n\r\n"}}, 0, DL_HEADER_LONG,
       "DOWNLOAD : Header is too long"},
      {"bad crc", {{HttpFixture::Answer("200 OK", Body(2999) + "!")}}, (int)body.size(), DL_CORRUPT,
       "DOWNLOAD : Corrupted file"},
      {"resumed", {{ok, 1200}, {HttpFixture::Answer("206 Partial", rest)}}, (int)body.size(),
       DL_OK, ""},
      {"broken twice", {{ok, 1200}, {HttpFixture::Answer("206 Partial", rest), 500}},
       (int)body.size(), DL_CLOSED, "CLOSED then Socket closed"},
      {"whole again after a resume", {{ok, 1200}, {ok}}, (int)body.size(), DL_OK, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    DownloadSetup setup;
    // A file beside the target puts data/dl in place before the download writes there.
    setup.Folder.Write("data/dl/other", "");
    HttpFixture server(c.Script);
    Config::HttpPort = server.Port();
    // A null pointer means started; a refusal comes back at once as text. The path goes in with
    // backslashes and is read back below with slashes, as the same file.
    ASSERT_EQ(StartFileDownload("127.0.0.1/kvo/file.bin", "data\\dl\\file.bin", c.Length, crc), nullptr);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(DownloadResult.load(), c.Result) << DownloadResultText(DownloadResult);
    EXPECT_EQ(Message(), c.Message);
    const std::string written = setup.Folder.Read("data/dl/file.bin");
    if (c.Result == DL_OK) EXPECT_EQ(written, body);
    else EXPECT_TRUE(written.empty()) << "nothing is written";
    const auto requests = server.Requests();
    ASSERT_FALSE(requests.empty());
    // Searching backwards from position 0 tests for a prefix. Even the first request carries a
    // range, from byte 0.
    EXPECT_EQ(requests[0].rfind("GET /kvo/file.bin HTTP/1.1\r\nHost: 127.0.0.1\r\nRange: bytes=0-\r\n", 0), 0u)
        << requests[0];
    if (std::string(c.Name) == "resumed") {
      ASSERT_EQ(requests.size(), 2u);
      // The second range starts at the count of body bytes held, not at the 1,200 bytes that came
      // over the socket.
      EXPECT_NE(requests[1].find("Range: bytes=" + std::to_string(1200 - header) + "-"), std::string::npos)
          << requests[1];
    }
  }
}

// No server is needed, as nothing gets as far as connecting. A length of 0 means unknown and
// passes, while 2 is refused. The network flag is cleared last, so the refusals before it come
// from the length and the names.
TEST(HttpDownload, RequestsThatCannotStart) {
  DownloadSetup setup;
  EXPECT_STREQ(StartFileDownload("127.0.0.1/a", "data\\x", 2, 0), "Too small");
  EXPECT_STREQ(StartFileDownload("/a", "data\\x", 0, 0), "Server name error");
  EXPECT_STREQ(StartFileDownload((std::string(40, 'h') + "/a").c_str(), "data\\x", 0, 0), "Server name error");
  EXPECT_STREQ(StartFileDownload("host", "data\\x", 0, 0), "Path name error");
  EXPECT_STREQ(StartFileDownload(("host/" + std::string(80, 'p')).c_str(), "data\\x", 0, 0), "Path name error");
  EXPECT_STREQ(StartFileDownload("host/a b\r\nX: y", "data\\x", 0, 0), "Path name error") << "no header lines";
  SkinScreenNetworkTaken = 0;
  EXPECT_STREQ(StartFileDownload("127.0.0.1/a", "data\\x", 0, 0), "Could not initialise") << "the network is not in use";
}

namespace {
// Atomic because the test moves it while the download thread may be reading it.
std::atomic<uint32_t> Clock{1000};
uint32_t ClockNow() { return Clock.load(); }
// Sleeping moves the clock instead of waiting, so the time a sleeper asked for has passed when it
// returns.
void ClockSleep(uint32_t ms) { Clock += ms; }
}  // namespace

TEST(HttpDownload, ASilentServerTimesOut) {
  DownloadSetup setup;
  HttpFixture server({{"", -1, 1}});
  Config::HttpPort = server.Port();
  // Set before the start, so that the silence is measured on this clock from the first reading.
  SetTestClock(ClockNow, ClockSleep);
  ASSERT_EQ(StartFileDownload("127.0.0.1/slow", "data\\dl\\slow.bin", 0, 0), nullptr);
  // Waits up to 5 real seconds for the request to arrive; moving the clock earlier could time out
  // the connecting instead of the reply.
  for (int i = 0; i < 500 && server.Requests().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_FALSE(server.Requests().empty());
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(DownloadBusy) << "still waiting";
  // One past the limit, so the test holds whether or not the limit itself still counts as in time.
  Clock += DownloadSilenceMs + 1;
  EXPECT_TRUE(WaitIdle());
  ClearTestClock();
  EXPECT_EQ(DownloadResult.load(), DL_TIME_OUT);
  EXPECT_EQ(Message(), "DOWNLOAD : Time out");
}

TEST(HttpDownload, SkinsTheirNamesQueueAndPictureCheck) {
  DownloadSetup setup;
  SkinDownloadsPossible = 1;
  Config::AutoGetSkins = 1;
  // Names from other players: only a car's code or HEL, only plain names.
  const struct {
    const char* Car;
    const char* Skin;
    int Queued;
  } names[] = {{"PDA", "A&B C", 1}, {"ZZZ", "x", 0},      {"PDA", "..", 0},       {"PDA", "a/b", 0},
               {"PDA", "a\\b", 0},  {"PDA", "", 0},       {"PDA", "a:b", 0},      {"PDA", "line\nX", 0},
               {"HEL", "helmet", 1}, {"PDA", "A&B C", 1}};
  // A repeated name is answered with 1 like a new one but is not queued again: three rows return
  // 1, and the count below is 2.
  for (const auto& n : names) EXPECT_EQ(QueueSkinDownload(n.Car, n.Skin, 0), n.Queued) << n.Car << " " << n.Skin;
  EXPECT_EQ(SkinRequestCount(), 2) << "no duplicates";

  const std::string jpeg = Jpeg();
  // Replies go out in the order of the requests, and the queue is served in the order it was
  // filled: the PDA skin gets the picture, the helmet gets the text.
  HttpFixture server({{HttpFixture::Answer("200 OK", jpeg)}, {HttpFixture::Answer("200 OK", "not a picture at all")}});
  Config::HttpPort = server.Port();
  snprintf(Config::SkinServer, sizeof Config::SkinServer, "127.0.0.1");
  setup.Folder.Write("data/skins_x/HEL_helmet.jpg", "the old one");
  StartNextSkinDownload();
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(DownloadResult.load(), DL_OK);
  // On disk the name keeps its case, its & and its space; the upper case and the encoding are for
  // the request.
  EXPECT_EQ(setup.Folder.Read("data/skins_x/PDA_A&B C.jpg"), jpeg);
  StartNextSkinDownload();
  ASSERT_TRUE(WaitIdle());
  // The reply is complete and its length is right, so it is the picture check that refuses it.
  EXPECT_EQ(DownloadResult.load(), DL_CORRUPT);
  EXPECT_EQ(setup.Folder.Read("data/skins_x/HEL_helmet.jpg"), "the old one") << "the old file stays";
  EXPECT_EQ(SkinRequestCount(), 0);
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].rfind("GET /PDA/512/PDA_A%26B%20C.JPG HTTP/1.1\r\n", 0), 0u) << requests[0];
  EXPECT_EQ(requests[1].rfind("GET /HEL/256/HEL_HELMET.JPG HTTP/1.1\r\n", 0), 0u) << requests[1];
  EXPECT_NE(requests[0].find("Accept: image/jpeg"), std::string::npos);

  // 48 at most.
  for (int i = 0; i < 48; ++i) EXPECT_TRUE(QueueSkinDownload("PDA", ("s" + std::to_string(i)).c_str(), 0));
  // The queue was empty before the loop, so s0 to s47 fill it and this is the 49th.
  EXPECT_FALSE(QueueSkinDownload("PDA", "one more", 0));
  ClearSkinRequests();
  SkinDownloadsPossible = 0;
  snprintf(Config::SkinServer, sizeof Config::SkinServer, "skins.kivora.invalid");
}

// Upper case follows Windows-1252, not a fixed distance: E9 becomes C9, but FF becomes 9F and 9A
// becomes 8A. The space, #, %, & and the bytes above 7F then turn into % and two hex digits, while
// letters and digits stay as they are.
TEST(HttpDownload, SkinNamesAreEncoded) {
  const struct {
    const char* In;
    const char* Out;
  } cases[] = {{"abc", "ABC"}, {"a b", "A%20B"}, {"#1%&", "%231%25%26"}, {"\xe9t\xe9", "%C9T%C9"}, {"\xff", "%9F"},
               {"\x9a", "%8A"}};
  for (const auto& c : cases) {
    char out[64];
    EncodeSkinName(c.In, out, sizeof out);
    EXPECT_STREQ(out, c.Out) << c.In;
  }
}

TEST(HttpDownload, TheRestOfAnotherFileIsRefused) {
  // A resumed answer whose total differs from the first one's.
  HttpResponse answer;
  answer.Limit = 100000;
  const std::string first = HttpFixture::Answer("200 OK", Body(100));
  // Holds back the last 60 bytes, so 40 of the 100 body bytes arrive; DL_IDLE says that the reply
  // is not over yet.
  EXPECT_EQ(answer.Feed((const uint8_t*)first.data(), (int)first.size() - 60), DL_IDLE);
  answer.Resume();
  // With 40 bytes held, a fitting rest has 60; 5,000 more would make 5,040, not 100. The limit of
  // 100,000 is far off, so the refusal comes from the size that doesn't match.
  const std::string rest = HttpFixture::Answer("206 Partial", Body(5000));
  EXPECT_EQ(answer.Feed((const uint8_t*)rest.data(), (int)rest.size()), DL_WRONG_SIZE);
  EXPECT_FALSE(answer.Complete());
}
