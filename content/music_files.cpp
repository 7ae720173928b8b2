// The music of "data\ogg": each track's score of content/music played by a
// small synthesiser, encoded as Ogg Vorbis at a fixed stream serial, and the
// channel file "radio.rad" written through the music player's own writer.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "content_builder.h"
#include "ogg_encoder.h"
#include "recipe_lines.h"
#include "sound/music_player.h"
#include "sound_synthesis.h"

using namespace SoundSynthesis;

namespace {

// Start and Length are in beats; Play turns them into frames with the tempo.
struct ScoreEvent {
  float Start, Length;
  int Pitch;  // MIDI number; -1 kick, -2 snare, -3 hat
  float Level, Pan;
};

struct Score {
  float Tempo = 120;
  float Beats = 8;
  std::vector<ScoreEvent> Events;
};

bool ReadScore(const std::string& path, Score* score) {
  // First event the next "repeat" line will copy.
  size_t repeatFrom = 0;
  return ReadRecipeLines(path, [&](const std::string& word, std::istream& in) {
    if (word == "tempo") return (bool)(in >> score->Tempo) && score->Tempo >= 20 && score->Tempo <= 400;
    if (word == "beats") return (bool)(in >> score->Beats) && score->Beats > 0 && score->Beats <= 256;
    if (word == "note") {
      ScoreEvent e{};
      if (!(in >> e.Start >> e.Length >> e.Pitch >> e.Level)) return false;
      // The pan may be left out, which puts the note in the middle. The failed read does no harm,
      // as the result below looks only at the values.
      if (!(in >> e.Pan)) e.Pan = 0;
      score->Events.push_back(e);
      return e.Pitch >= 20 && e.Pitch <= 110 && e.Length > 0 && e.Start >= 0;
    }
    if (word == "drum") {
      ScoreEvent e{};
      std::string kind;
      if (!(in >> e.Start >> kind >> e.Level)) return false;
      // An unknown drum gets 0, which the check below refuses.
      e.Pitch = kind == "kick" ? -1 : kind == "snare" ? -2 : kind == "hat" ? -3 : 0;
      e.Length = 0.5f;
      score->Events.push_back(e);
      return e.Pitch < 0 && e.Start >= 0;
    }
    if (word == "repeat") {
      float every;
      int times;
      if (!(in >> every >> times) || every <= 0 || times < 1 || times > 64) return false;
      // The end is fixed before copies are added, so they are not copied in turn. "repeat 4 3"
      // takes a note at beat 1 and adds it at 5 and 9, making three in all.
      const size_t end = score->Events.size();
      for (int t = 1; t < times; ++t)
        for (size_t i = repeatFrom; i < end; ++i) {
          // Copied by value, since push_back may move the vector's elements.
          ScoreEvent e = score->Events[i];
          e.Start += every * (float)t;
          score->Events.push_back(e);
        }
      // The next repeat covers only events that come after these copies.
      repeatFrom = score->Events.size();
      return true;
    }
    return false;
  });
}

// Plays the score into interleaved stereo in -1..1.
std::vector<float> Play(const Score& score, uint32_t seed) {
  const float secondsPerBeat = 60.0f / score.Tempo;
  // The length comes from Beats alone: 8 beats at tempo 120 are 4 seconds. Whatever still sounds
  // at the end is cut off there.
  const int frames = (int)std::lround(score.Beats * secondsPerBeat * Rate);
  std::vector<float> out((size_t)frames * 2, 0.0f);
  // One noise source runs through all the events, so the same seed and event order give the same
  // samples, and adding a snare or hat changes the noise of those after it.
  Noise noise{seed};
  for (const ScoreEvent& e : score.Events) {
    const int start = (int)std::lround(e.Start * secondsPerBeat * Rate);
    const int length = (int)std::lround(e.Length * secondsPerBeat * Rate);
    // The two sides add up to 1: pan -1 is all left, 0 gives half to each and 1 is all right.
    const float left = 0.5f * (1.0f - e.Pan), right = 0.5f * (1.0f + e.Pan);
    if (e.Pitch > 0) {
      // Equal temperament around pitch 69 at 440 Hz; twelve steps double or halve it, so 57 is 220
      // Hz.
      const float f = 440.0f * std::pow(2.0f, (float)(e.Pitch - 69) / 12.0f);
      // A note sounds 2205 frames longer than written. The release falls evenly from 1 to 0 over
      // them, and with the 10 ms attack it prevents clicks at both ends.
      for (int i = 0; i < length + 2205 && start + i < frames; ++i) {
        const float t = (float)i / Rate;
        const float attack = std::fmin(1.0f, t / 0.01f);
        const float release = i < length ? 1.0f : 1.0f - (float)(i - length) / 2205.0f;
        const float x = TwoPi * f * t;
        const float v = (std::sin(x) + 0.3f * std::sin(2 * x) + 0.1f * std::sin(3 * x)) * attack * release *
                        std::exp(-t / 1.5f) * e.Level;
        out[(size_t)(start + i) * 2] += v * left;
        out[(size_t)(start + i) * 2 + 1] += v * right;
      }
    } else {
      // Drums ignore the event's length: a hat lasts 2205 frames, a kick or snare 8820.
      const int n = e.Pitch == -3 ? 2205 : 8820;
      for (int i = 0; i < n && start + i < frames; ++i) {
        const float t = (float)i / Rate;
        float v;
        if (e.Pitch == -1)
          v = std::sin(TwoPi * (50.0f + 80.0f * std::exp(-t / 0.03f)) * t) * std::exp(-t / 0.12f);
        else if (e.Pitch == -2)
          v = (0.6f * noise.Next() + 0.4f * std::sin(TwoPi * 190.0f * t)) * std::exp(-t / 0.06f);
        else
          v = noise.Next() * std::exp(-t / 0.015f) * 0.6f;
        v *= e.Level;
        out[(size_t)(start + i) * 2] += v * left;
        out[(size_t)(start + i) * 2 + 1] += v * right;
      }
    }
  }
  float most = 0;
  for (float v : out) most = std::fmax(most, std::fabs(v));
  // Events are summed, so overlapping ones can pass full scale. Louder pieces are scaled down as a
  // whole to a peak of 0.9, which keeps their balance; quieter ones are left as they are.
  if (most > 0.9f)
    for (float& v : out) v *= 0.9f / most;
  return out;
}

}  // namespace

int BuildMusic(const ContentContext& context) {
  const std::string folder = context.SourceFolder + "/music/";
  // The player's shared tables are the working storage here, and SaveFile writes them out at the
  // end, so they have to start empty.
  Radio::Clear();
  Radio::ChannelCount = 0;
  const bool read = ReadRecipeLines(folder + "radio.txt", [&](const std::string& word, std::istream& in) {
    std::string name;
    if (!(in >> name) || name.size() >= Radio::TrackNameSize - 1) return false;
    if (word == "channel") {
      if (Radio::ChannelCount >= Radio::MaxChannels) return false;
      snprintf(Radio::ChannelNames[Radio::ChannelCount++], Radio::ChannelNameSize, "%s", name.c_str());
      return true;
    }
    if (word != "track" || Radio::TrackCount >= Radio::MaxTracks) return false;
    Radio::Track& t = Radio::Tracks[Radio::TrackCount++];
    snprintf(t.Name, sizeof t.Name, "%s", name.c_str());
    // One weight from 0 to 3 for each channel named so far, so the channel lines must stand before
    // the tracks.
    for (int c = 0; c < Radio::ChannelCount; ++c) {
      int w;
      if (!(in >> w) || w < 0 || w > 3) return false;
      t.Weights[c] = (uint8_t)w;
    }
    return true;
  });
  if (!read || Radio::ChannelCount < 1) return 0;
  MakeFoldersFor("data\\ogg\\radio.rad");
  for (int i = 0; i < Radio::TrackCount; ++i) {
    Score score;
    if (!ReadScore(folder + Radio::Tracks[i].Name + ".txt", &score)) return 0;
    // The track's place in radio.txt picks both its noise seed and its stream serial, so
    // reordering the tracks changes the encoded files even when the scores stay the same.
    const std::vector<float> pcm = Play(score, 0x2545F491u + (uint32_t)i);
    const std::string ogg = EncodeOggVorbis(pcm.data(), (int)(pcm.size() / 2), 2, 0x4B56 + i);
    if (ogg.empty()) {
      fprintf(stderr, "kivora_content: could not encode %s\n", Radio::Tracks[i].Name);
      return 0;
    }
    const std::string path = std::string("data\\ogg\\") + Radio::Tracks[i].Name + ".ogg";
    if (!WriteWholeFile(path.c_str(), ogg.data(), ogg.size())) return 0;
  }
  // Written last, after every track has been encoded and stored.
  return Radio::SaveFile("data\\ogg\\radio.rad");
}
