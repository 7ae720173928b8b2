// Fuzzes the BinaryFile reader and every format reader built on it. Each input
// is one whole data file. It is written below a program folder of its own and
// handed to every reader in FormatReaders whose magic it carries (a null magic
// takes every input).
//
// To fuzz a new format, add a line to FormatReaders with the format's magic
// and a function that loads FuzzFile::Path (or FuzzFile::Image through
// BinaryFile::OpenMemory for formats built into the program), and put a few
// small files of the format in fuzz/corpus/binary_file/.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "frame/binary_file.h"
#include "frame/file_helpers.h"
#include "fuzz_support.h"
#include "graphics/object_file.h"
#include "input/controllers.h"
#include "input/controls_file.h"
#include "platform/paths.h"
#include "race/race.h"
#include "race/race_config.h"
#include "screens/driver_names.h"
#include "screens/fkey_messages.h"
#include "screens/player_profile.h"
#include "ui/colours.h"
#include "ui/font.h"
#include "world/world.h"

struct FuzzFile {
  const char* Path;            // logical path of the file below the program folder
  const unsigned char* Image;  // the same bytes in memory, exactly Size long
  size_t Size;
};

static void TypedReadsAgreeInEveryMode(const FuzzFile& file);
static void SavedCopyIsIdentical(const FuzzFile& file);
static void ReadFont(const FuzzFile& file);
static void ReadColourScheme(const FuzzFile& file);
static void ReadObjectFile(const FuzzFile& file);
static void ReadControlsImage(const FuzzFile& file);
static void ReadPlayerFiles(const FuzzFile& file);
static void ReadRaceSetup(const FuzzFile& file);

struct FormatReader {
  const char* Magic;
  void (*Read)(const FuzzFile& file);
};

static const FormatReader FormatReaders[] = {
    {nullptr, TypedReadsAgreeInEveryMode},
    {nullptr, SavedCopyIsIdentical},
    {"ZNCHAR", ReadFont},
    {"KVOCFG", ReadColourScheme},
    {"ZNEOBJ", ReadObjectFile},
    {"KVOCON", ReadControlsImage},
    {"ZNCALI", ReadControlsImage},
    {"KVOKBS", ReadControlsImage},
    {"KVOPLY", ReadPlayerFiles},
    {"ZNAINM", ReadPlayerFiles},
    {"KVOGSC", ReadRaceSetup},
};

static const int kReaderVersion = 200;

// Reads the body as a format reader would, each step chosen by a byte of the
// body, and records every value read before the first read past the end.
static std::vector<uint64_t> ReadSteps(BinaryFile& f) {
  std::vector<uint64_t> values;
  for (int step = 0; step < 4096; ++step) {
    int op = f.ReadByte();
    if (f.PastEnd) break;
    uint64_t value = 0;
    switch (op % 6) {
      case 0: value = (uint64_t)f.ReadByte(); break;
      case 1: value = (uint64_t)f.ReadShort(); break;
      case 2: value = (uint64_t)f.ReadInt(); break;
      case 3: {
        float x = f.ReadFloat();
        uint32_t bits;
        memcpy(&bits, &x, 4);
        value = bits;
        break;
      }
      case 4:
      case 5: {
        int n = op % 6 == 4 ? f.ReadByte() : f.ReadShort() & 0x3ff;
        if (f.PastEnd) break;
        std::vector<unsigned char> bytes((size_t)n);  // exactly n, so overruns show
        value = (uint64_t)(op % 6 == 4 ? f.ReadBytes(bytes.data(), n) : f.ReadBlock(bytes.data(), n));
        for (unsigned char b : bytes) value = value * 31 + b;
        break;
      }
    }
    if (f.PastEnd) break;
    values.push_back(value);
  }
  return values;
}

static void TypedReadsAgreeInEveryMode(const FuzzFile& file) {
  char magic[7] = {};
  if (file.Size) memcpy(magic, file.Image, file.Size < 6 ? file.Size : 6);
  std::vector<uint64_t> results[3];
  int pastEnd[3] = {};
  int opened = 0;
  for (int mode = 0; mode < 3; ++mode) {
    BinaryFile f;
    int reserved = -1, version = -1;
    if (mode == 2) {
      version = f.OpenMemory(file.Image, (int)file.Size, &reserved, &version);
      if (file.Size < 8 || strnlen(magic, 6) < 6 || version > kReaderVersion) {
        f.Close();
        continue;
      }
    } else {
      f.Open(nullptr, file.Path, magic, &reserved, &version, kReaderVersion, mode == 0);
      // A magic is compared as its characters padded with zeros to six.
      unsigned char padded[6] = {};
      memcpy(padded, magic, strnlen(magic, 6));
      bool acceptable =
          file.Size >= 8 && memcmp(padded, file.Image, 6) == 0 && file.Image[7] <= kReaderVersion;
      FUZZ_CHECK((f.Stream != nullptr) == acceptable);
      if (!f.Stream) continue;
      FUZZ_CHECK(reserved == file.Image[6] && version == file.Image[7]);
    }
    ++opened;
    results[mode] = ReadSteps(f);
    pastEnd[mode] = f.PastEnd;
    FUZZ_CHECK(f.Close() == 1);
  }
  if (opened == 3) {
    FUZZ_CHECK(results[0] == results[1] && results[1] == results[2]);
    FUZZ_CHECK(pastEnd[0] == pastEnd[1] && pastEnd[1] == pastEnd[2]);
  }
  // A magic that differs in any one place is refused.
  if (file.Size >= 6 && strnlen(magic, 6) == 6) {
    magic[file.Size % 6] ^= 0x20;
    BinaryFile f;
    FUZZ_CHECK(f.OpenStream(nullptr, file.Path, magic, nullptr, nullptr, 255) != nullptr);
    FUZZ_CHECK(f.Stream == nullptr);
  }
}

// Writes the file again through Create and compares the two.
static void SavedCopyIsIdentical(const FuzzFile& file) {
  if (file.Size < 8) return;
  char magic[7] = {};
  memcpy(magic, file.Image, 6);
  BinaryFile f;
  if (!f.Create(nullptr, "copy.bin", magic, file.Image[6], file.Image[7])) {
    FUZZ_CHECK(strlen(magic) != 6);
    return;
  }
  f.WriteBytes(file.Image + 8, (int)(file.Size - 8));
  FUZZ_CHECK(f.Close() == 1);
  FUZZ_CHECK(CompareFiles(file.Path, "copy.bin") == 1);
}

// The font and the colour schemes have fuzz targets of their own that check
// more; here they only have to load or refuse without harm.
static void ReadFont(const FuzzFile& file) {
  LoadFont(file.Path);
  FreeFont();
}

static void ReadColourScheme(const FuzzFile& file) {
  ColourConfig scheme;
  scheme.Load(file.Path);
}

// The object reader from a file: refused or read whole (its own fuzz target
// goes further).
static void ReadObjectFile(const FuzzFile& file) {
  EObject object;
  EObject::Clear(&object);
  if (LoadModelFile(&object, nullptr, file.Path, 1)) EObject::Free(&object);
}

// The controls' settings files from memory (their own target loads them from disk).
static void ReadControlsImage(const FuzzFile& file) {
  BinaryFile f;
  int reserved = 0, version = 0;
  f.OpenMemory(file.Image, (int)file.Size, &reserved, &version);
  if (file.Image[0] == 'K' && file.Image[3] == 'C') {
    ControlsRecord r;
    CurrentControls(&r);
    ReadControlsBody(&f, version, &r);
  } else if (file.Image[0] == 'Z') {
    CalibrationRecord r;
    ReadCalibration(&f, &r);
  } else {
    float values[8] = {};
    ReadKeyboardSteering(&f, values);
  }
  f.Close();
}

// The profile, driver names and function-key messages from memory (their own
// target checks more).
static void ReadPlayerFiles(const FuzzFile& file) {
  if (file.Image[0] == 'K') {
    PlayerProfileRecord record = {};
    PlayerProfile::ReadImage(file.Image, (int)file.Size, &record);
    return;
  }
  AINameEntry names[AI_NAME_COUNT] = {};
  ReadAINamesImage(file.Image, (int)file.Size, names);
  char texts[FKeyMessageCount][FKeyMessageSize] = {};
  ReadFKeyMessagesImage(file.Image, (int)file.Size, texts);
}

// The race configuration on an empty venue of one configuration (its own
// target checks more).
static void ReadRaceSetup(const FuzzFile& file) {
  World world;
  world.ConfigCount = 1;
  world.LightSchemeCount = 1;
  CurrentWorld = &world;
  Race race;
  ReadRaceConfig(&race, file.Path, nullptr);
  CurrentWorld = nullptr;
  world.ConfigCount = 0;  // counts without loaded parts
  world.LightSchemeCount = 0;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A memory-backed folder where there is one, so the saves cost no disk.
  static char folder[] = "/dev/shm/kivora_fuzz_XXXXXX";
  static char fallback[] = "/tmp/kivora_fuzz_XXXXXX";
  const char* made = mkdtemp(folder);
  if (!made) made = mkdtemp(fallback);
  if (!made) abort();
  SetProgramFolder(made);
  atexit([] {
    std::string folder = ProgramFolder();
    unlink((folder + "/fuzz.bin").c_str());
    unlink((folder + "/copy.bin").c_str());
    rmdir(folder.c_str());
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* path = "fuzz.bin";
  std::string native = NativePath(path);
  FILE* out = fopen(native.c_str(), "wb");
  if (!out) abort();
  if (size && fwrite(data, 1, size, out) != size) abort();
  fclose(out);
  std::vector<unsigned char> image(data, data + size);
  image.shrink_to_fit();
  FuzzFile file{path, image.data(), size};
  for (const FormatReader& reader : FormatReaders)
    if (!reader.Magic || (size >= 6 && memcmp(data, reader.Magic, 6) == 0)) reader.Read(file);
  return 0;
}
