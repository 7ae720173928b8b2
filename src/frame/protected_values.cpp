/*
 * Encrypts short texts with a key from a private file and stores them as a marker and base64.
 * ProtectText may create the key, while UnprotectText accepts only an existing one, since a new
 * key could not open an old box. Both get it from GetKey, which keeps the last key in memory
 * together with its path. Both also empty their output before any step that can fail.
 */
#include "frame/protected_values.h"

#include <sodium.h>

#include <cstring>
#include <string>

#include "platform/environment.h"
#include "platform/private_files.h"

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

// The result points into a static string that the next call overwrites. It is empty when there is
// no configuration folder, and GetKey then fails.
const char* ProtectedKeyFile() {
  static std::string path;
  const char* env = EnvironmentValue("KIVORA_SECRET_KEY_FILE");
  if (!KeyPathOverride.empty()) {
    path = KeyPathOverride;
  } else if (env && *env) {
    path = env;
  } else {
    std::string folder = UserConfigFolder();
    path = folder.empty() ? std::string() : folder + "/kivora/secret.key";
  }
  return path.c_str();
}

static bool ReadKeyFile(const std::string& path, unsigned char* key) {
  return ReadPrivateFile(path.c_str(), key, crypto_secretbox_KEYBYTES) == 1;
}

// A new key reaches its name whole or not at all; when another copy of the
// program was first, its key is the one used.
static bool CreateKeyFile(const std::string& path, unsigned char* key) {
  randombytes_buf(key, crypto_secretbox_KEYBYTES);
  if (CreatePrivateFile(path.c_str(), key, crypto_secretbox_KEYBYTES)) return true;
  return ReadKeyFile(path, key);
}

static bool GetKey(bool create, unsigned char* key) {
  if (sodium_init() < 0) return false;
  std::string path = ProtectedKeyFile();
  if (path.empty()) return false;
  // The path is compared as well, because the environment variable may name another file than at
  // the last call.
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

// Nonce, authentication tag and padded text: 24 + 16 + 16 = 56 bytes. In base64 that is 76
// characters, so with the marker's 6 and the terminating zero the stored form needs 83 bytes.
enum {
  BoxSize = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + PROTECTED_PLAIN_SIZE,
};

int ProtectText(const char* plain, char* out, int outSize) {
  if (outSize <= 0) return 0;
  out[0] = 0;
  if (!plain || !*plain) return 1;
  size_t length = strnlen(plain, PROTECTED_PLAIN_SIZE);
  // Sixteen characters or more are refused, as the padded block must keep a terminating zero.
  if (length >= PROTECTED_PLAIN_SIZE) return 0;
  unsigned char key[crypto_secretbox_KEYBYTES];
  if (!GetKey(true, key)) return 0;
  // Zero padding gives every value the same stored length, so the text does not show how long the
  // password is.
  unsigned char padded[PROTECTED_PLAIN_SIZE] = {};
  memcpy(padded, plain, length);
  unsigned char box[BoxSize];
  // The nonce fills the front of the box and must be new for each message under one key; the same
  // password therefore gives a different text each time.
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
  // The decoded length must be exactly the box size, or part of the box would be read without
  // having been filled.
  if (sodium_init() < 0 ||
      sodium_base642bin(box, sizeof box, text, strlen(text), nullptr, &length, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      length != sizeof box)
    return 0;
  unsigned char key[crypto_secretbox_KEYBYTES];
  if (!GetKey(false, key)) return 0;
  unsigned char padded[PROTECTED_PLAIN_SIZE];
  // Opening checks the tag first, so a wrong key or an altered byte gives 0 and value stays empty.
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
