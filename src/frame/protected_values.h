// Passwords kept in "cfg.txt" are stored in a protected form that only the
// same user can read back: a secret box (libsodium) under a random key kept
// in the user's configuration folder, readable by that user only.
//
// Stored form: the marker "~kvo1~" followed by base64 of the nonce and the
// box of the value padded to 16 bytes. It is always longer than the plain
// field, so a plain value from an old file is told apart from it.
#pragma once

enum {
  PROTECTED_PLAIN_SIZE = 16,  // the password fields hold at most 15 characters
  PROTECTED_TEXT_MAX = 128,   // room for the stored form and its terminating zero
};

// 1 when the text begins with the marker of the protected form.
int IsProtectedForm(const char* text);
// Protects a value of at most 15 characters into out (PROTECTED_TEXT_MAX
// bytes); makes the key on first use. An empty value stays empty. 1 on
// success, 0 (out empty) when no key can be had.
int ProtectText(const char* plain, char* out, int outSize);
// Reads a stored form back into value (size bytes, at most 16); 0 and an
// empty value when it cannot be opened (no key, another user's key, damage).
int UnprotectText(const char* stored, char* value, int size);

// The key file: the path set here, else $KIVORA_SECRET_KEY_FILE, else
// $XDG_CONFIG_HOME/kivora/secret.key, else ~/.config/kivora/secret.key.
// An empty path goes back to the usual choice.
void SetProtectedKeyFile(const char* path);
const char* ProtectedKeyFile();
