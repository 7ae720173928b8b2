// The training lessons from content/lessons: the order and difficulty in
// lessons.txt, one source a lesson (<name>.txt: kind, venue, configuration,
// car, times, stop values, texts), written as "data\lesson\lessons.lll", the
// lesson files "<name>.lsn" and the text files "<name>.txt" through the
// program's own lesson-file code.
#include <cstdio>
#include <sstream>
#include <cstring>
#include <string>
#include <vector>

#include "content_builder.h"
#include "frame/binary_file.h"
#include "physics/car_tables.h"
#include "platform/paths.h"
#include "recipe_lines.h"
#include "screens/lesson_files.h"
#include "world/track_table.h"

namespace {

// A lesson while it is read. The flags record which of the required lines have been seen and
// accepted; they are tested once the head is finished.
struct Source {
  Lesson Record{};
  std::string Text;  // the three blocks as shipped
  bool Kind = false, Venue = false, Car = false, Times = false;
};

// Reads one word into a fixed buffer. A word that would not fit with its terminator is refused,
// not cut short, and so is one that is not a plain file name.
bool Name(std::istream& in, char* out, size_t size) {
  std::string word;
  if (!(in >> word) || word.size() >= size || !IsPlainFileName(word.c_str())) return false;
  std::snprintf(out, size, "%s", word.c_str());
  return true;
}

bool ReadLessonSource(const std::string& path, Source* s) {
  Lesson& l = s->Record;
  // Defaults come before the lines are read, so that a "picture" line can replace the picture.
  l.Spare = 1;
  std::snprintf(l.LessonPicture, sizeof l.LessonPicture, "zzz_default");
  std::string text;
  if (!ReadSourceFile(path, &text)) return false;
  // The texts run from a line "text" to the end, as the program reads them.
  const size_t at = text.find("\ntext\n");
  // The search includes the line break before the word, so "text" inside a longer line does not
  // match, nor does a file that begins with it.
  if (at == std::string::npos) {
    std::fprintf(stderr, "kivora_content: %s has no text\n", path.c_str());
    return false;
  }
  // Skips the six characters of the marker, while the head keeps its own line break. In "car
  // x\ntext\nHello" the marker is found at 5, the head is "car x\n" and the text starts at 11.
  s->Text = text.substr(at + 6);
  const std::string head = text.substr(0, at + 1);
  std::istringstream lines(head);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream in(line);
    std::string word;
    if (!(in >> word) || word[0] == '#') continue;
    bool ok = true;
    if (word == "kind") {
      std::string k;
      ok = bool(in >> k);
      // The position in this list is the number stored in the lesson file: timed 0, stop 1, race
      // 2, testdrive 3. Reordering it would change the meaning of the files.
      const char* kinds[] = {"timed", "stop", "race", "testdrive"};
      int found = -1;
      for (int i = 0; i < 4; ++i)
        if (k == kinds[i]) found = i;
      ok = ok && found >= 0;
      l.LessonType = (uint8_t)found;
      s->Kind = ok;
    } else if (word == "venue") {
      ok = Name(in, l.LessonTrack, sizeof l.LessonTrack) && FindTrackInfo(l.LessonTrack, nullptr) >= 0;
      s->Venue = ok;
    } else if (word == "config") {
      // Read as an int because a stream would take a uint8_t as a single character; the range is
      // checked before the value counts. The same holds for stop_seconds.
      int c = 0;
      ok = (in >> c) && c >= 1 && c <= 8;
      l.LessonConfig = (uint8_t)c;
    } else if (word == "car") {
      ok = Name(in, l.LessonCar, sizeof l.LessonCar) && FindCarCode(l.LessonCar) >= 0;
      s->Car = ok;
    } else if (word == "times") {
      // The three times must not fall from first to last; equal ones are accepted.
      ok = (in >> l.TargetTimes[0] >> l.TargetTimes[1] >> l.TargetTimes[2]) && l.TargetTimes[0] <= l.TargetTimes[1] &&
           l.TargetTimes[1] <= l.TargetTimes[2];
      s->Times = ok;
    } else if (word == "stop_seconds") {
      int v = 0;
      ok = (in >> v) && v >= 0 && v < 256;
      l.StopSeconds = (uint8_t)v;
    } else if (word == "stop_time_limit") {
      ok = bool(in >> l.StopTimeLimit);
    } else if (word == "checkpoint_speed") {
      ok = bool(in >> l.CheckpointSpeed);
    } else if (word == "layout") {
      ok = Name(in, l.LessonLayout, sizeof l.LessonLayout);
    } else if (word == "picture") {
      ok = Name(in, l.LessonPicture, sizeof l.LessonPicture);
    } else if (word == "times_from") {
      // How the times were set: for the reader of the source only.
    } else {
      ok = false;
    }
    if (!ok) {
      std::fprintf(stderr, "kivora_content: cannot read the line \"%s\" of %s\n", line.c_str(), path.c_str());
      return false;
    }
  }
  // The other lines may be left out. A line given twice passes, and the later value stands.
  if (!s->Kind || !s->Venue || !s->Car || !s->Times) {
    std::fprintf(stderr, "kivora_content: %s lacks its kind, venue, car or times\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace

int BuildLessons(const ContentContext& context) {
  const std::string folder = context.SourceFolder + "/lessons/";
  std::vector<LessonEntry> entries;
  const bool listed = ReadRecipeLines(folder + "lessons.txt", [&](const std::string& word, std::istream& in) {
    if (word != "lesson") return false;
    // The entry is zeroed because it is written to the list as raw bytes, including those behind
    // the end of the name.
    LessonEntry e{};
    int difficulty = 0;
    if (!Name(in, e.Name, sizeof e.Name) || !(in >> difficulty) || difficulty < 0 || difficulty > 2) return false;
    e.Difficulty = (uint8_t)difficulty;
    entries.push_back(e);
    // Tested after adding, so exactly MaxLessons entries pass and one more fails the list.
    return entries.size() <= (size_t)MaxLessons;
  });
  if (!listed || entries.empty()) return 0;
  MakeFoldersFor("data\\lesson\\x");
  // Each lesson gets its own two files before the list is written, so a source that fails ends the
  // build without touching an existing list. Files of earlier lessons stay written.
  for (const LessonEntry& e : entries) {
    Source s;
    if (!ReadLessonSource(folder + e.Name + ".txt", &s)) return 0;
    char path[96];
    std::snprintf(path, sizeof path, "data\\lesson\\%s.lsn", e.Name);
    BinaryFile f;
    if (!f.Create(nullptr, path, "KVOLSN", 0, LessonVersion)) return 0;
    WriteLessonBody(f, s.Record);
    if (!f.Close()) return 0;
    std::snprintf(path, sizeof path, "data\\lesson\\%s.txt", e.Name);
    if (!WriteWholeFile(path, s.Text.data(), s.Text.size())) return 0;
  }
  BinaryFile list;
  if (!list.Create(nullptr, "data\\lesson\\lessons.lll", "KVOLLL", 0, LessonListVersion)) return 0;
  list.WriteInt((int)entries.size());
  // The memory layout of LessonEntry is the format of the list, so changing the struct changes the
  // file.
  for (const LessonEntry& e : entries) list.WriteBytes(&e, (int)sizeof e);
  return list.Close();
}
