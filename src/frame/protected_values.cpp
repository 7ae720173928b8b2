#include "frame/protected_values.h"

#include <fcntl.h>
#include <pwd.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

static const char Marker[] = "~kvo1~";
static const int MarkerLength = sizeof Marker - 1;

static std::string KeyPathOverride;
static std::string CachedKeyPath;
static unsigned char CachedKey[crypto_secretbox_KEYBYTES];
static bool KeyCached = false;

void SetProtectedKeyFile(const char* path) {
  KeyPathOverride = path ? path : "";
  KeyCached = false;
}

const char* ProtectedKeyFile() {
  static std::string path;
  const char* env = getenv("KIVORA_SECRET_KEY_FILE");
  const char* xdg = getenv("XDG_CONFIG_HOME");
  if (!KeyPathOverride.empty()) {
    path = KeyPathOverride;
  } else if (env && *env) {
    path = env;
  } else if (xdg && xdg[0] == '/') {
    path = std::string(xdg) + "/kivora/secret.key";
  } else {
    const char* home = getenv("HOME");
    if (!home || home[0] != '/') {
      const passwd* pw = getpwuid(getuid());
      home = pw ? pw->pw_dir : nullptr;
    }
    path = home ? std::string(home) + "/.config/kivora/secret.key" : std::string();
  }
  return path.c_str();
}

static bool ReadKeyFile(const std::string& path, unsigned char* key) {
  int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  unsigned char buffer[crypto_secretbox_KEYBYTES + 1];
  ssize_t n = read(fd, buffer, sizeof buffer);
  close(fd);
  bool ok = n == (ssize_t)crypto_secretbox_KEYBYTES;
  if (ok) memcpy(key, buffer, crypto_secretbox_KEYBYTES);
  sodium_memzero(buffer, sizeof buffer);
  return ok;
}

// Makes the folders of the key file, readable by the user only.
static void MakeParentFolders(const std::string& path) {
  for (size_t i = 1; i < path.size(); ++i) {
    if (path[i] != '/') continue;
    std::string folder = path.substr(0, i);
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return;
  }
}

// A new key is written to a temporary file of mode 0600 and linked to its
// name, so a crash never leaves a short key and two copies never make two.
static bool CreateKeyFile(const std::string& path, unsigned char* key) {
  MakeParentFolders(path);
  std::string temp = path + ".XXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) return false;
  randombytes_buf(key, crypto_secretbox_KEYBYTES);
  bool ok = fchmod(fd, 0600) == 0 &&
            write(fd, key, crypto_secretbox_KEYBYTES) == (ssize_t)crypto_secretbox_KEYBYTES &&
            fsync(fd) == 0;
  close(fd);
  if (ok) ok = link(temp.c_str(), path.c_str()) == 0;
  unlink(temp.c_str());
  if (!ok) return ReadKeyFile(path, key);  // another copy was first
  return true;
}

static bool GetKey(bool create, unsigned char* key) {
  if (sodium_init() < 0) return false;
  std::string path = ProtectedKeyFile();
  if (path.empty()) return false;
  if (KeyCached && CachedKeyPath == path) {
    memcpy(key, CachedKey, sizeof CachedKey);
    return true;
  }
  if (!ReadKeyFile(path, key) && !(create && CreateKeyFile(path, key))) return false;
  memcpy(CachedKey, key, sizeof CachedKey);
  CachedKeyPath = path;
  KeyCached = true;
  return true;
}

int IsProtectedForm(const char* text) {
  return text && strncmp(text, Marker, MarkerLength) == 0 ? 1 : 0;
}

enum {
  BoxSize = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + PROTECTED_PLAIN_SIZE,
};

int ProtectText(const char* plain, char* out, int outSize) {
  if (outSize <= 0) return 0;
  out[0] = 0;
  if (!plain || !*plain) return 1;
  size_t length = strnlen(plain, PROTECTED_PLAIN_SIZE);
  if (length >= PROTECTED_PLAIN_SIZE) return 0;
  unsigned char key[crypto_secretbox_KEYBYTES];
  if (!GetKey(true, key)) return 0;
  unsigned char padded[PROTECTED_PLAIN_SIZE] = {};
  memcpy(padded, plain, length);
  unsigned char box[BoxSize];
  randombytes_buf(box, crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(box + crypto_secretbox_NONCEBYTES, padded, sizeof padded, box, key);
  sodium_memzero(padded, sizeof padded);
  sodium_memzero(key, sizeof key);
  size_t need = MarkerLength + sodium_base64_ENCODED_LEN(BoxSize, sodium_base64_VARIANT_ORIGINAL);
  if ((size_t)outSize < need) return 0;
  memcpy(out, Marker, MarkerLength);
  sodium_bin2base64(out + MarkerLength, (size_t)outSize - MarkerLength, box, sizeof box,
                    sodium_base64_VARIANT_ORIGINAL);
  return 1;
}

int UnprotectText(const char* stored, char* value, int size) {
  if (size <= 0) return 0;
  memset(value, 0, (size_t)size);
  if (!IsProtectedForm(stored)) return 0;
  unsigned char box[BoxSize];
  size_t length = 0;
  const char* text = stored + MarkerLength;
  if (sodium_init() < 0 ||
      sodium_base642bin(box, sizeof box, text, strlen(text), nullptr, &length, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      length != sizeof box)
    return 0;
  unsigned char key[crypto_secretbox_KEYBYTES];
  if (!GetKey(false, key)) return 0;
  unsigned char padded[PROTECTED_PLAIN_SIZE];
  int ok = crypto_secretbox_open_easy(padded, box + crypto_secretbox_NONCEBYTES,
                                      sizeof box - crypto_secretbox_NONCEBYTES, box, key) == 0;
  sodium_memzero(key, sizeof key);
  if (ok) {
    padded[PROTECTED_PLAIN_SIZE - 1] = 0;
    strncpy(value, (const char*)padded, (size_t)size - 1);
  }
  sodium_memzero(padded, sizeof padded);
  return ok;
}
