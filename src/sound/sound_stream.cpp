/*
 * Keeps a ring of mixed car sound filled ahead of the device's cursor. The first SoundStreamFill
 * call with sound ready only starts the stream; later calls work out a target block and mix until
 * StreamFillCursor reaches it. StreamRunning tells the two phases apart.
 */
#include "sound/sound_stream.h"

#include <cmath>

#include "frame/config_keys.h"
#include "frame/globals.h"
#include "platform/audio_device.h"
#include "sound/car_sound_scene.h"
#include "sound/interface_sound.h"
#include "sound/sound_system.h"
#include "sound/sound_volumes.h"

int StreamRunning;
int StreamFillCursor;
float StreamRateFactor;
int StreamFadeCountdown;
static int StreamRate;

static int FactorFeedsStream(float f) { return f >= 0.24f && f < 1.01f; }

int CreateStreamBuffer() {
  StreamRateFactor = TimeSpeedFactor;
  StreamRate = 0;
  if (!FactorFeedsStream(TimeSpeedFactor)) return 0;
  // A factor of 0.5 gives 22050 Hz, so a 441-frame block lasts 20 ms instead of 10.
  StreamRate = TimeSpeedFactor < 0.26f ? 11025 : TimeSpeedFactor < 0.51f ? 22050 : 44100;
  return 1;
}

void ReleaseStreamBuffer() {
  AudioStreamStop();
  StreamRate = 0;
  // No factor that may feed the stream equals 0, so the next start creates it again.
  StreamRateFactor = 0.0f;
}

void StopSoundStream() {
  if (!StreamRunning) return;
  AudioStreamStop();
  StreamRunning = 0;
  ClearInterfaceSoundQueue();
}

void SoundStreamFill(PhysicsList*, int mode) {
  if (!SoundIsOn() || !SoundScene.Prepared || !SoundScene.Live) return;
  if (!FactorFeedsStream(TimeSpeedFactor) || TimeStopped) return;
  if (!AudioDeviceAlive()) {
    SoundError("SDL_AUDIODEVICEREMOVED:P", 0);
    return;
  }
  const int lead = (int)lrintf(Config::SoundDelay * 44100.0f);
  if (!StreamRunning) {
    if (StreamRateFactor != TimeSpeedFactor) {
      ReleaseStreamBuffer();
      CreateStreamBuffer();
    }
    if (StreamRate) {
      StreamRunning = AudioStreamStart(StreamRate);
      if (!StreamRunning) SoundError("Play:Z", StreamRate);
      StreamFillCursor = StreamBlockFrames * (lead / StreamBlockFrames + 1);
    }
    return;
  }
  const int w = AudioStreamCursor();
  // The first block boundary beyond cursor plus lead, wrapped: lead 1000 and cursor 28000 give 66
  // * 441 = 29106, hence 882.
  int target = StreamBlockFrames * ((lead + w) / StreamBlockFrames + 1) % AudioStreamFrames;
  if (StreamFillCursor == target) {
    // Mode 1 mixes one block beyond the target; the other modes have nothing to do.
    if (mode != 1) return;
    target = (StreamFillCursor + StreamBlockFrames) % AudioStreamFrames;
  } else {
    // Both distances count forward from the device cursor, so the ring's wrap does not matter. One
    // block past the target is the normal result of mode 1; any larger excess resets the cursor.
    const int c = (StreamFillCursor - w + AudioStreamFrames) % AudioStreamFrames;
    const int e = (target - w + AudioStreamFrames) % AudioStreamFrames;
    if (c > e) {
      if (c - e != StreamBlockFrames) StreamFillCursor = target;
      return;
    }
  }
  const float volume = CarSoundVolume;
  // A countdown of 75 gives half volume, 50 or less silence. The global is changed only for the
  // mixing below and restored after it.
  if (StreamFadeCountdown >= 1 && StreamFadeCountdown <= 99)
    CarSoundVolume = StreamFadeCountdown <= 50 ? 0.0f : volume * (StreamFadeCountdown - 50) * 0.02f;
  int16_t* ring = AudioStreamRing();
  while (StreamFillCursor != target) {
    SoundScene.MixBlock(ring + StreamFillCursor * 2);
    StreamFillCursor = (StreamFillCursor + StreamBlockFrames) % AudioStreamFrames;
    if (mode == 0) break;
  }
  CarSoundVolume = volume;
}
