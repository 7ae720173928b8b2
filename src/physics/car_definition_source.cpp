/*
 * Turns the text of one car into the bytes of its definition block in two stages. First each line
 * is split into words and its values go into a Source, or into the open CarSetup between "setup"
 * and "end", while a Parse remembers the first error. After the final checks, and only if no error
 * was recorded, a Writer appends the collected values to the block. The keys may therefore come in
 * a different order in the text, but the order and width of the Writer calls are the format itself
 * and must match what reads the block.
 */
#include "physics/car_definition_source.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <sstream>

#include "physics/car.h"

namespace {

// Appends little-endian values to a vector it does not own, so the vector must outlive it.
struct Writer {
  std::vector<unsigned char>& Out;
  void Byte(int v) { Out.push_back((unsigned char)v); }
  void Short(int v) { Byte(v & 255), Byte(v >> 8 & 255); }
  // The 64-bit parameter takes negative numbers and full unsigned words alike. The cast keeps the
  // low 32 bits, so -1 becomes FF FF FF FF.
  void Int(int64_t v) {
    const uint32_t u = (uint32_t)v;
    for (int i = 0; i < 4; ++i) Byte(u >> (8 * i) & 255);
  }
  void Float(float f) {
    uint32_t u;
    memcpy(&u, &f, 4);
    Int(u);
  }
  // Fills exactly n bytes: a short text is padded with zeros, a long one is cut. With n or more
  // characters no closing zero is left, so a caller that needs one has to limit the length first.
  void Text(const std::string& s, int n) {
    for (int i = 0; i < n; ++i) Byte(i < (int)s.size() ? s[i] : 0);
  }
};

typedef std::vector<std::string> Line;

// An error does not stop the parsing. The readers still return a value, and CompileCarSource looks
// at Error once all lines are read.
struct Parse {
  std::string Error;
  int LineNumber = 0;
  bool Fail(const std::string& why) {
    if (Error.empty()) Error = "line " + std::to_string(LineNumber) + ": " + why;
    return false;
  }
  // A missing word records an error and gives 0, so callers may index past the end of a short
  // line. The whole word must be used up: "1.5" passes, "1.5m" fails at the m.
  float F(const Line& l, size_t i) {
    if (i >= l.size()) return Fail("missing value"), 0.0f;
    char* end = nullptr;
    const float v = strtof(l[i].c_str(), &end);
    if (!end || *end) Fail("not a number: " + l[i]);
    return v;
  }
  // Base 0 lets the prefix choose the base: 0x10 is 16, and 010 is octal, so 8.
  long I(const Line& l, size_t i) {
    if (i >= l.size()) return Fail("missing value"), 0;
    char* end = nullptr;
    const long v = strtol(l[i].c_str(), &end, 0);
    if (!end || *end) Fail("not a whole number: " + l[i]);
    return v;
  }
};

// The numbers are bit positions, not masks: same_tyres with 4 sets 1u << 4 = 16.
const std::map<std::string, int> kFlagBits = {
    {"spare_wheel_mass", 2}, {"spare_wheel_drawn", 3}, {"same_tyres", 4},      {"outer_tyre_side", 5},
    {"engine_sideways", 6},  {"engine_spin_positive", 7}, {"steer_animation", 8}, {"rear_seats", 10},
    {"wing_display", 13},    {"no_front_anti_roll", 15}, {"no_rear_anti_roll", 16}, {"one_damper", 20},
    {"open_diff", 21},       {"coast_equals_power", 22}, {"open_roof_drag", 23}};

// Maps the ratios 0.5 to 7.5 linearly onto a 16-bit word. Ratio 1.0 gives 0.5 x 65535 / 7 =
// 4681.07, stored as 4681. Lower ratios clamp to 0, and the top clamps to 65534, so 65535 is never
// produced.
uint16_t RatioWord(float r) {
  const double v = std::round(((double)r - 0.5) * 65535.0 / 7.0);
  return (uint16_t)(v < 0 ? 0 : v > 65534 ? 65534 : v);
}

// One line holds several settings, each a key with its own number of values. i must advance by one
// plus that number, or a value would be taken for the next key. If the line ends early, the reader
// records the error and i lands past the end, which stops the loop.
bool ReadAxleSetup(Parse& p, const Line& l, AxleSetup& a) {
  for (size_t i = 1; i < l.size();) {
    const std::string& k = l[i];
    if (k == "ride") a.RideHeight = p.F(l, i + 1), i += 2;
    else if (k == "spring") a.Stiffness = p.F(l, i + 1), i += 2;
    else if (k == "bump") a.BumpDamping = p.F(l, i + 1), i += 2;
    else if (k == "rebound") a.ReboundDamping = p.F(l, i + 1), i += 2;
    else if (k == "antiroll") a.AntiRoll = p.F(l, i + 1), i += 2;
    else if (k == "toe") a.Toe = (uint8_t)p.I(l, i + 1), i += 2;
    else if (k == "caster") a.Caster = (uint8_t)p.I(l, i + 1), i += 2;
    else if (k == "tyre") a.TyreType = (uint8_t)p.I(l, i + 1), i += 2;
    else if (k == "camber") a.CamberLeft = (uint8_t)p.I(l, i + 1), a.CamberRight = (uint8_t)p.I(l, i + 2), i += 3;
    else if (k == "diff") {
      a.Differential = (uint8_t)p.I(l, i + 1);
      a.Viscous = (uint8_t)p.I(l, i + 2);
      a.PowerLock = (uint8_t)p.I(l, i + 3);
      a.CoastLock = (uint8_t)p.I(l, i + 4);
      i += 5;
    } else if (k == "pressure") {
      a.PressureLeft = (uint16_t)p.I(l, i + 1), a.PressureRight = (uint16_t)p.I(l, i + 2), i += 3;
    } else {
      return p.Fail("unknown axle setting " + k);
    }
  }
  return p.Error.empty();
}

// Handles the lines of an open setup, where "flags" takes one number and not the list of names it
// takes outside. The byte casts keep the low eight bits, so -1 is stored as 255.
bool ReadSetupLine(Parse& p, const Line& l, CarSetup& s) {
  const std::string& k = l[0];
  if (k == "flags") s.Flags = (uint8_t)p.I(l, 1);
  else if (k == "brand") s.TyreBrand = (uint8_t)p.I(l, 1);
  else if (k == "brake_torque") s.MaxBrakeTorque = p.F(l, 1);
  else if (k == "wings") s.RearWing = (uint8_t)p.I(l, 1), s.FrontWing = (uint8_t)p.I(l, 2);
  else if (k == "lock") s.Lock = (uint8_t)p.I(l, 1);
  else if (k == "parallel") s.ParallelSteer = (uint8_t)p.I(l, 1);
  else if (k == "balance") s.BrakeBalance = (uint8_t)p.I(l, 1);
  else if (k == "engine_brake") s.EngineBrake = (uint8_t)p.I(l, 1);
  else if (k == "centre") s.CentreDiff = (uint8_t)p.I(l, 1), s.CentreViscous = (uint8_t)p.I(l, 2);
  else if (k == "split") s.TorqueSplit = (uint8_t)p.I(l, 1);
  else if (k == "gears") {
    if (l.size() < 2 || l.size() > 8) return p.Fail("one to seven gear ratios");
    // Gears left out get ratio 0.5, which is word 0: "gears 3 2 1" fills Gears[0] to Gears[2] and
    // zeroes the other four.
    for (size_t i = 1; i < 8; ++i) s.Gears[i - 1] = i < l.size() ? RatioWord(p.F(l, i)) : RatioWord(0.5f);
  } else if (k == "final") s.FinalDrive = RatioWord(p.F(l, 1));
  else if (k == "passengers") s.Passengers = (uint8_t)p.I(l, 1);
  else if (k == "option") s.Option = (uint8_t)p.I(l, 1);
  else if (k == "traction") s.TractionSlip = (uint8_t)p.I(l, 1), s.TractionSpeed = (uint8_t)p.I(l, 2);
  else if (k == "rear") return ReadAxleSetup(p, l, s.Axles[0]);
  else if (k == "front") return ReadAxleSetup(p, l, s.Axles[1]);
  else return p.Fail("unknown setup setting " + k);
  return p.Error.empty();
}

void WriteSetup(Writer& w, const CarSetup& s) {
  w.Byte(2), w.Byte(0), w.Byte(0), w.Byte(0);
  w.Byte(s.Flags), w.Byte(s.Spare1), w.Byte(s.Spare2), w.Byte(s.TyreBrand);
  w.Float(s.MaxBrakeTorque);
  // Copies twelve bytes in memory order from RearWing on, so this run of CarSetup's fields is part
  // of the format. Moving or inserting a field there changes the block without a compile error.
  // The loop from Toe below depends on AxleSetup in the same way.
  const uint8_t* b = &s.RearWing;
  for (int i = 0; i < 12; ++i) w.Byte(b[i]);
  // The seventh gear and the final drive go before gears one to six.
  w.Short(s.Gears[6]);
  w.Short(s.FinalDrive);
  for (int i = 0; i < 6; ++i) w.Short(s.Gears[i]);
  w.Byte(s.Passengers), w.Byte(s.Option), w.Byte(s.TractionSlip), w.Byte(s.TractionSpeed);
  for (const AxleSetup& a : s.Axles) {
    w.Float(a.RideHeight), w.Float(a.Stiffness), w.Float(a.BumpDamping), w.Float(a.ReboundDamping);
    w.Float(a.AntiRoll);
    w.Int(0);
    const uint8_t* x = &a.Toe;
    for (int i = 0; i < 12; ++i) w.Byte(x[i]);
    w.Short(a.PressureLeft), w.Short(a.PressureRight);
  }
}

struct Source {
  uint32_t Flags = 0;
  int Type = -1, Gearbox = 0, Drive = 3;
  float Value = 0;
  Engine Eng{};
  std::vector<std::pair<std::string, CarSetup>> Setups;
  std::vector<ColourScheme> Colours;
  int Variant = -1;
  std::vector<CarOption> Options;
  float EnginePos[3]{}, Seat[3]{}, RearSeat[3]{}, Tank[3]{}, Extra[4]{}, Spare[4]{}, Steering[3]{};
  float WheelbaseExtra = 0, FuelCapacity = 0, Shift[3]{0.3f, 0.3f, 0.3f};
  int Traction = 0, Clock = 1, GearCount = 7;
  float Reverse = 3.5f;
  std::string Anim = "road", Code, Family, Class;
  std::vector<Colour4> Lamps;
  std::vector<std::vector<float>> Points;
  std::vector<std::vector<float>> Links;
  std::vector<std::vector<float>> Wheels;
  std::vector<float> Axles[2];
  int ObjectType = 0;
  float Aero[4][3]{};
};

// The count is checked before out is touched, so a line of the wrong length leaves it as it was.
// The result is also false if an earlier line failed; after the first error the callers that test
// it add nothing more to their lists.
bool Vec(Parse& p, const Line& l, float* out, int n) {
  if ((int)l.size() != n + 1) return p.Fail(l[0] + " takes " + std::to_string(n) + " values");
  for (int i = 0; i < n; ++i) out[i] = p.F(l, (size_t)i + 1);
  return p.Error.empty();
}

}  // namespace

// On failure *out stays untouched, as the first write to it comes after all checks, and error may
// be null.
int CompileCarSource(const std::string& text, CarSource* out, std::string* error) {
  Parse p;
  Source s;
  s.Eng.Init();
  s.Eng.Reset();
  std::istringstream in(text);
  std::string raw;
  CarSetup* setup = nullptr;
  while (std::getline(in, raw)) {
    ++p.LineNumber;
    const size_t hash = raw.find('#');
    if (hash != std::string::npos) raw.resize(hash);
    std::istringstream words(raw);
    Line l;
    for (std::string w; words >> w;) l.push_back(w);
    if (l.empty()) continue;
    const std::string& k = l[0];
    if (setup) {
      if (k == "end") setup = nullptr;
      else ReadSetupLine(p, l, *setup);
    } else if (k == "name" || k == "intent") {
    } else if (k == "code") s.Code = l.size() > 1 ? l[1] : "";
    else if (k == "family") s.Family = l.size() > 1 ? l[1] : "";
    else if (k == "class") s.Class = l.size() > 1 ? l[1] : "";
    else if (k == "type") s.Type = (int)p.I(l, 1);
    else if (k == "flags") {
      for (size_t i = 1; i < l.size(); ++i) {
        auto f = kFlagBits.find(l[i]);
        if (f == kFlagBits.end()) p.Fail("unknown flag " + l[i]);
        else s.Flags |= 1u << f->second;
      }
    } else if (k == "gearbox") s.Gearbox = (int)p.I(l, 1), s.Flags |= DefGearboxType;
    else if (k == "drive") s.Drive = (int)p.I(l, 1);
    else if (k == "value") s.Value = p.F(l, 1);
    else if (k == "engine") {
      // The reads below still run after a wrong count. They check their index, and this error,
      // being recorded first, is the one reported.
      if (l.size() != 10) p.Fail("engine takes 9 values");
      s.Eng.Displacement = p.F(l, 1);
      s.Eng.Cylinders = (int)p.I(l, 2);
      s.Eng.Layout = (int)p.I(l, 3);
      if (p.I(l, 4)) s.Eng.Flags |= Engine::TurboBit;
      s.Eng.MaxBoost = p.F(l, 5);
      s.Eng.TorqueFactor = p.F(l, 6);
      s.Eng.WidthFactor = p.F(l, 7);
      s.Eng.RevLimitFactor = p.F(l, 8);
      s.Eng.PeakSpeedFactor = p.F(l, 9);
    } else if (k == "setup") {
      s.Setups.push_back({l.size() > 1 ? l[1] : "", CarSetup{}});
      // Points into the vector, so another push_back could leave it dangling. None can happen
      // while it is set, because every line up to "end" then goes to ReadSetupLine.
      setup = &s.Setups.back().second;
    } else if (k == "colours") {
      // Key, name and 24 components make 26 words. Colour i starts at word 2 + 3i, so the last, i
      // = 7, takes words 23 to 25.
      if (l.size() != 26) p.Fail("colours takes a name and 8 x 3 values");
      ColourScheme c{};
      snprintf(c.Name, sizeof c.Name, "%s", l.size() > 1 ? l[1].c_str() : "");
      for (int i = 0; i < 8; ++i)
        (i < 4 ? c.First[i] : c.Second[i - 4]) =
            Colour4{(uint8_t)p.I(l, 2 + 3 * i), (uint8_t)p.I(l, 3 + 3 * i), (uint8_t)p.I(l, 4 + 3 * i), 0};
      s.Colours.push_back(c);
    } else if (k == "variant") s.Variant = (int)p.I(l, 1);
    else if (k == "option") {
      CarOption o{};
      snprintf(o.Name, sizeof o.Name, "%s", l.size() > 1 ? l[1].c_str() : "");
      // Words are split at white space, so the text spells a space in a name as an underscore.
      for (char& c : o.Name)
        if (c == '_') c = ' ';
      o.Variant = (int)p.I(l, 2);
      s.Options.push_back(o);
    } else if (k == "engine_position") Vec(p, l, s.EnginePos, 3);
    else if (k == "seat") Vec(p, l, s.Seat, 3);
    else if (k == "rear_seat") Vec(p, l, s.RearSeat, 3), s.Flags |= DefRearSeats;
    else if (k == "tank") Vec(p, l, s.Tank, 3);
    else if (k == "extra") Vec(p, l, s.Extra, 4);
    else if (k == "spare") Vec(p, l, s.Spare, 4);
    else if (k == "steering") Vec(p, l, s.Steering, 3);
    else if (k == "wheelbase_extra") s.WheelbaseExtra = p.F(l, 1), s.Flags |= DefWheelbaseExtra;
    else if (k == "fuel_capacity") s.FuelCapacity = p.F(l, 1), s.Flags |= DefFuelCapacity;
    else if (k == "shift") Vec(p, l, s.Shift, 3);
    else if (k == "traction_control") s.Traction = (int)p.I(l, 1);
    else if (k == "clock") s.Clock = (int)p.I(l, 1);
    else if (k == "gear_count") s.GearCount = (int)p.I(l, 1);
    else if (k == "reverse") s.Reverse = p.F(l, 1);
    else if (k == "anim") s.Anim = l.size() > 1 ? l[1] : "";
    else if (k == "lamp") {
      float c[4];
      if (Vec(p, l, c, 4)) s.Lamps.push_back(Colour4{(uint8_t)c[0], (uint8_t)c[1], (uint8_t)c[2], (uint8_t)c[3]});
    } else if (k == "point") {
      float v[6];
      if (Vec(p, l, v, 6)) s.Points.push_back(std::vector<float>(v, v + 6));
    } else if (k == "link") {
      float v[4];
      if (Vec(p, l, v, 4)) s.Links.push_back(std::vector<float>(v, v + 4));
    } else if (k == "wheel") {
      float v[3];
      if (Vec(p, l, v, 3)) s.Wheels.push_back(std::vector<float>(v, v + 3));
    } else if (k == "axle") {
      float v[16];
      const int which = l.size() > 1 && l[1] == "front" ? 1 : 0;
      Line rest(l.begin() + 1, l.end());
      rest[0] = "axle";
      // rest is the key and the values without the side word, which is the form Vec counts. A
      // repeated line for one side replaces the earlier one, and a vector still empty after the
      // loop means that the axle is missing.
      if (Vec(p, rest, v, 16)) s.Axles[which].assign(v, v + 16);
    } else if (k == "object_type") s.ObjectType = (int)p.I(l, 1);
    else if (k == "aero") {
      static const char* kinds[4] = {"rear_wing", "front_wing", "undertray", "body"};
      int which = -1;
      for (int i = 0; i < 4; ++i)
        if (l.size() > 1 && l[1] == kinds[i]) which = i;
      if (which < 0) p.Fail("aero names rear_wing, front_wing, undertray or body");
      else for (int i = 0; i < 3; ++i) s.Aero[which][i] = p.F(l, 2 + (size_t)i);
    } else {
      p.Fail("unknown key " + k);
    }
  }
  // From here on the message carries the number of the last line read, since these checks concern
  // the text as a whole.
  if (setup) p.Fail("setup without end");
  if (p.Error.empty() && (s.Code.size() != 3 || s.Family.size() != 2)) p.Fail("needs a three-letter code and a family");
  if (p.Error.empty() && s.Lamps.size() != 8) p.Fail("needs eight lamp colours");
  if (p.Error.empty() && (s.Axles[0].empty() || s.Axles[1].empty())) p.Fail("needs a rear and a front axle");
  if (p.Error.empty() && (s.Setups.empty() || s.Colours.empty())) p.Fail("needs a setup and a colour scheme");
  if (p.Error.empty() && (s.Options.size() > 16 || s.Wheels.size() > 4)) p.Fail("too many options or wheels");
  // The name goes into an 8-byte field, and seven characters leave room for a closing zero.
  if (p.Error.empty() && (s.Anim.empty() || s.Anim.size() > 7)) p.Fail("the animation set takes 1 to 7 characters");
  if (!p.Error.empty()) {
    if (error) *error = p.Error;
    return 0;
  }

  out->Code = s.Code;
  out->Class = s.Class;
  out->Block.clear();
  Writer w{out->Block};
  for (int i = 0; i < 7; ++i) w.Byte(0);
  w.Byte(250);
  // Comes ahead of the data because it tells which optional fields are present: the rear seat, the
  // extra wheelbase and the fuel capacity take no bytes at all when their flag is clear.
  w.Int(s.Flags);
  w.Int(s.Type);
  // The gearbox, in contrast, keeps its four bytes without the flag.
  if (s.Flags & DefGearboxType) w.Int(s.Gearbox);
  else w.Int(0);
  w.Byte(s.Drive), w.Byte(0), w.Byte(0), w.Byte(0);
  w.Float(s.Value);
  {
    // The engine parameters as Engine::WriteParameters puts them in a file.
    w.Int(s.Eng.Flags | Engine::FactorsKnownBit | Engine::SubVersionBit);
    w.Byte(Engine::FileSubVersion), w.Byte(0), w.Byte(0), w.Byte(0);
    w.Float(s.Eng.Displacement);
    w.Byte(s.Eng.Cylinders), w.Byte(s.Eng.Layout), w.Short(0);
    w.Float(s.Eng.MaxBoost), w.Float(s.Eng.TorqueFactor), w.Float(s.Eng.WidthFactor);
    w.Float(s.Eng.RevLimitFactor), w.Float(s.Eng.PeakSpeedFactor);
  }
  w.Int((int64_t)s.Setups.size());
  for (auto& e : s.Setups) {
    w.Text(e.first, 16);
    WriteSetup(w, e.second);
  }
  w.Int((int64_t)s.Colours.size());
  for (const ColourScheme& c : s.Colours) {
    w.Text(c.Name, 16);
    for (int i = 0; i < 8; ++i) {
      const Colour4& k = i < 4 ? c.First[i] : c.Second[i - 4];
      w.Byte(k.R), w.Byte(k.G), w.Byte(k.B), w.Byte(k.Extra);
    }
  }
  w.Int(s.Variant);
  w.Int((int64_t)s.Options.size());
  for (const CarOption& o : s.Options) w.Text(o.Name, 12), w.Int(o.Variant);
  for (float v : s.EnginePos) w.Float(v);
  for (float v : s.Seat) w.Float(v);
  if (s.Flags & DefRearSeats)
    for (float v : s.RearSeat) w.Float(v);
  for (float v : s.Tank) w.Float(v);
  for (float v : s.Extra) w.Float(v);  // position, then the mass
  for (float v : s.Spare) w.Float(v);  // position, then the angle
  for (float v : s.Steering) w.Float(v);
  if (s.Flags & DefWheelbaseExtra) w.Float(s.WheelbaseExtra);
  if (s.Flags & DefFuelCapacity) w.Float(s.FuelCapacity);
  for (float v : s.Shift) w.Float(v);
  w.Int(s.Traction);
  // A non-zero value brings two more words, which moves everything after it by 8 bytes.
  if (s.Traction) w.Int(0), w.Int(0);
  w.Int(s.Clock), w.Int(0), w.Int(0);
  w.Text(s.Code, 4);
  w.Int(s.GearCount);
  w.Float(s.Reverse);
  w.Text(s.Anim, 8);
  // No count is written; the check for exactly eight lamps fixes this part at 32 bytes.
  for (const Colour4& c : s.Lamps) w.Byte(c.R), w.Byte(c.G), w.Byte(c.B), w.Byte(c.Extra);
  w.Text(s.Family, 4);
  w.Int((int64_t)s.Points.size());
  // A point takes 20 bytes: three coordinates in 16.16 fixed point (1.5 becomes 98304), a float, a
  // short, a byte and a filler byte.
  for (const auto& v : s.Points) {
    for (int i = 0; i < 3; ++i) w.Int(std::lround(v[i] * 65536.0f));
    w.Float(v[3]);
    w.Short((int)v[4]);
    w.Byte((int)v[5]);
    w.Byte(0);
  }
  w.Int((int64_t)s.Links.size());
  for (const auto& v : s.Links) w.Short((int)v[0]), w.Short((int)v[1]), w.Float(v[2]), w.Int((int64_t)v[3]);
  w.Int((int64_t)s.Wheels.size());
  for (const auto& v : s.Wheels) w.Float(v[0]), w.Float(v[1]), w.Float(v[2]);
  for (const auto& axle : s.Axles)
    for (int i = 0; i < 16; ++i) {
      // Value 4 is stored as a whole number, the others as floats. Both take four bytes, so an
      // axle is 64 bytes long.
      if (i == 4) w.Int((int64_t)axle[i]);
      else w.Float(axle[i]);
    }
  w.Int(s.ObjectType);
  // The wheel object: an empty root (the wheel models come from the family).
  w.Text("wheel", 16);
  for (int i = 0; i < 4; ++i) w.Short(0);  // flags, type, levels, groups
  for (int i = 0; i < 3; ++i) w.Short(0);  // points, triangles, children
  for (int i = 0; i < 5; ++i) w.Short(0);  // hidden, three angles, spare
  for (int i = 0; i < 3; ++i) w.Int(0);
  w.Short(0), w.Short(0);                  // colour table
  w.Int(0), w.Int(0), w.Int(0);            // textures, surfaces, mappings
  // 32 names of 8 bytes, which bring the wheel object to 324 bytes.
  for (int i = 0; i < 32; ++i) w.Text(i == 0 ? "main" : "", 8);
  // The car part: no profile points, an empty colour table, no faces.
  w.Int(0);
  w.Short(0), w.Short(0);
  w.Int(0);
  // The rows follow the order of the names under "aero"; a row without a line is written as zeros.
  for (const auto& a : s.Aero)
    for (float v : a) w.Float(v);
  return 1;
}
