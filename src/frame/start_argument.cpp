/*
 * Takes a file named on the command line, checks it, copies it into its data folder and offers it
 * to a running copy of the program. HandleStartArgument returns 1 when this copy should go on
 * starting and 0 when the matter is settled or refused. A replay also stays in FileRequestKind and
 * FileRequestText, for this copy to use when no other one answers. FormatFileRequest and
 * ParseFileRequest write and read the same request text.
 */
#include "frame/start_argument.h"

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "frame/debug_log.h"
#include "frame/replace_file.h"
#include "frame/text_helpers.h"
#include "platform/files.h"
#include "platform/instance_link.h"
#include "platform/message_box.h"
#include "platform/paths.h"

int FileRequestKind = FILE_REQUEST_NONE;
char FileRequestText[64];

namespace {

struct FileKind {
  const char* Extension;
  const char* Folder;
  const char* Magic;
};
// A row's index plus 1 is its kind, the number sent in requests, so the order of the rows must
// stay.
const FileKind FileKinds[4] = {
    {"SPR", "spr", "KVOSPR"},
    {"MPR", "mpr", "KVOMPR"},
    {"SET", "settings", "ZNSETT"},
    {"LYT", "layout", "KVOLYT"},
};

// The kind (1..4) by the last three letters of the text, non-letters
// skipped; 0 when none matches.
int KindOfText(const char* text) {
  // The letters are filled in from the back. For "race.spr" in quotes the closing quote is
  // skipped, then r, p and s are stored, which gives kind 1. No dot is required.
  char last[4] = {};
  int n = 0;
  for (int i = (int)strlen(text) - 1; i >= 0 && n < 3; --i)
    if (isalpha((unsigned char)text[i])) last[2 - n++] = text[i];
  if (n < 3) return 0;
  for (int k = 0; k < 4; ++k)
    if (strcasecmp(last, FileKinds[k].Extension) == 0) return k + 1;
  return 0;
}

int Refuse(const char* text) {
  ShowErrorBox(text);
  return 0;
}

template <typename... Args>
int RefuseF(const char* format, Args... args) {
  char text[320];
  snprintf(text, sizeof text, format, args...);
  return Refuse(text);
}

// The whole file, at most limit bytes; false when it cannot be read.
bool ReadWhole(FILE* f, std::string* data) {
  char buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) data->append(buffer, n);
  // A short read ends the loop both at the end of the file and on an error; ferror tells them
  // apart.
  return !ferror(f);
}

enum Compare { SAME, DIFFERENT, MISSING, COMPARE_FAILED };

// An existing target that cannot be read gives COMPARE_FAILED rather than DIFFERENT, so it is not
// offered for overwriting.
Compare CompareWithTarget(const std::string& source, const char* target) {
  if (!FileExists(target)) return MISSING;
  FILE* f = OpenFile(target, "rb");
  if (!f) return COMPARE_FAILED;
  std::string old;
  bool ok = ReadWhole(f, &old);
  fclose(f);
  if (!ok) return COMPARE_FAILED;
  return old == source ? SAME : DIFFERENT;
}

}  // namespace

void FormatFileRequest(char* request, int size, int kind, const char* name) {
  if (name && *name)
    snprintf(request, (size_t)size, "file %d %s", kind, name);
  else
    snprintf(request, (size_t)size, "file %d", kind);
}

// Kinds below FILE_REQUEST_SET need a plain name after one space, the others must end at the
// digit: "file 2 a.mpr" is accepted, "file 3 x" is not. The name is emptied first, and kind is
// written only on success.
int ParseFileRequest(const char* request, int* kind, char* name, int nameSize) {
  if (nameSize <= 0) return 0;
  name[0] = 0;
  if (strncmp(request, "file ", 5) != 0) return 0;
  const char* p = request + 5;
  if (*p < '1' || *p > '4') return 0;
  int k = *p++ - '0';
  if (k >= FILE_REQUEST_SET) {
    if (*p) return 0;
  } else {
    if (*p++ != ' ') return 0;
    size_t n = strlen(p);
    if (n == 0 || n > 63 || (int)n >= nameSize || !IsPlainFileName(p)) return 0;
    memcpy(name, p, n + 1);
  }
  *kind = k;
  return 1;
}

int HandleStartArgument(const char* text) {
  if (!text || !*text) return 1;
  // A path beginning with a slash is a file argument only when it names an
  // existing file; otherwise the text is options.
  if (text[0] == '/' && !RegularFileExistsAt(text)) return 1;
  int kind = KindOfText(text);
  if (!kind) return 1;
  const FileKind& fk = FileKinds[kind - 1];
  // Together with the zeroed 257-byte buffer this limit keeps the copied path whole and
  // terminated.
  if (strlen(text) >= 256) return RefuseF("%s file name is too long", fk.Extension);
  char path[257] = {};
  int n = 0;
  for (const char* c = text; *c && n < 256; ++c)
    if (*c != '"') path[n++] = *c;

  // The argument is the user's own path, relative to the folder started in.
  FILE* f = fopen(path, "rb");
  if (!f) return RefuseF("Could not open %s file", fk.Extension);
  std::string data;
  bool readOk = ReadWhole(f, &data);
  fclose(f);
  if (!readOk) return RefuseF("Could not open %s file", fk.Extension);
  if (data.size() < 8) return RefuseF("%s file is too short", fk.Extension);
  // The first 6 characters must match the kind's magic, so a file with a changed extension is
  // refused.
  if (data.compare(0, 6, fk.Magic) != 0) return RefuseF("%s file of unknown format", fk.Extension);

  // From here on relative paths mean the program folder. The source had to be read before, as its
  // path may be relative to the folder started in.
  if (!EnterProgramFolder()) return Refuse("Could not change to KVO folder");

  const char* name = path;
  for (const char* c = path; *c; ++c)
    if (*c == '/' || *c == '\\') name = c + 1;
  // A replay's name travels in the request text of 64 characters.
  size_t limit = kind <= FILE_REQUEST_MPR ? 64 : 68;
  if (strlen(name) >= limit || !IsPlainFileName(name))
    return RefuseF("%s file name is too long", fk.Extension);
  char target[320];
  snprintf(target, sizeof target, "data\\%s\\%s", fk.Folder, name);

  bool copy = true;
  switch (CompareWithTarget(data, target)) {
    case SAME:
      // An identical setup or layout leaves nothing to do, but an identical replay is still to be
      // played, so only its copy is skipped.
      if (kind >= FILE_REQUEST_SET) {
        MessageBoxA(nullptr, "The same file already exists", "No need to save", MB_OK);
        return 0;
      }
      copy = false;
      break;
    case DIFFERENT:
      if (MessageBoxA(nullptr, "Overwrite the existing file?",
                      "A different file with the same name already exists",
                      MB_YESNO | MB_ICONQUESTION) != IDYES)
        return 0;
      break;
    case MISSING:
      break;
    case COMPARE_FAILED:
      return Refuse("Error checking files");
  }
  if (copy) {
    // The folder is made at start-up, which a first start has not reached.
    char folder[32];
    snprintf(folder, sizeof folder, "data\\%s", fk.Folder);
    // The parent comes first, since CreateDirectoryA makes one level at a time.
    CreateDirectoryA("data");
    CreateDirectoryA(folder);
    // A failed copy leaves the old file as it was.
    if (!ReplaceFileContents(target, data.data(), data.size())) return Refuse("Error copying file");
  }

  char request[96];
  char answer[16] = {};
  if (kind >= FILE_REQUEST_SET) {
    FormatFileRequest(request, sizeof request, kind, nullptr);
    // The answer is not looked at: the file is already in place, whether or not another copy is
    // running.
    SendToRunningCopy(request, answer, sizeof answer);
    MessageBoxA(nullptr, target, "Copied file", MB_OK | MB_ICONINFORMATION);
    return 0;
  }
  // Filled in before sending, so that the request is ready when no running copy answers and this
  // one goes on.
  CopyStringPadded(FileRequestText, name, sizeof FileRequestText);
  FileRequestKind = kind;
  FormatFileRequest(request, sizeof request, kind, name);
  if (!SendToRunningCopy(request, answer, sizeof answer)) return 1;
  // The answer may carry text after its code; atoi stops at the space, so "2 KVO is" gives 2.
  switch (atoi(answer)) {
    case 1:
      return 0;  // the running copy opens it and comes to the front
    case 2:
      return Refuse("KVO is already playing a replay");
    case 3:
      return Refuse("KVO is not in the entry screen");
    case 4:
      return Refuse("Atom error");
    default:
      return Refuse("Could not process message");
  }
}
