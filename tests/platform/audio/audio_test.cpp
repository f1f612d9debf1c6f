// The mixer, WAV decoding, sources and the play log, without a sound device.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/audio/audio_source.h"
#include "platform/core/time.h"
#include "platform/scene/resources.h"
#include "support/harness.h"
#include "support/log_capture.h"

namespace {
using namespace engine;

// A clip whose frame i holds the value i (so positions can be read off the output).
AudioClipPtr Ramp(int frames, int rate = 48000) {
  // Neighbouring frames differ by 100, so a position halfway between two frames reads clearly as
  // 50 above the lower one. The values stay exact up to frame 327 (32700); past that the cast to
  // 16 bits wraps, which doesn't matter for the long ramp that is only used for its duration.
  std::vector<int16_t> s(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) s[static_cast<size_t>(i)] = static_cast<int16_t>(i * 100);
  return AudioClip::Create("ramp", s, 1, rate);
}

AudioClipPtr Constant(int16_t v, int frames, int channels = 1) {
  // Samples are interleaved, so a clip of n frames needs n * channels of them. At 48000 Hz the
  // clip advances one frame per output frame in the mixers here.
  return AudioClip::Create("const", std::vector<int16_t>(static_cast<size_t>(frames * channels), v), channels, 48000);
}

std::vector<float> MixFrames(Mixer& m, int frames) {
  // The mixer puts out interleaved stereo: the left side of frame i is at 2 * i and the right at 2
  // * i + 1. Mixing also moves the voices on, so two calls in a row return successive stretches of
  // sound.
  std::vector<float> out(static_cast<size_t>(frames) * 2, 0.f);
  m.Mix(out.data(), frames);
  return out;
}

TEST(Mixer, PitchResamplesAndLoops) {
  Mixer m(48000);
  VoiceId v = m.Play(Ramp(8), 1, 2, true);
  auto out = MixFrames(m, 8);
  // Pitch 2 takes every second frame: 0, 2, 4, 6, then wraps to 0 again.
  const float expect[8] = {0, 200, 400, 600, 0, 200, 400, 600};
  // Multiplying by 32768 turns the float output back into 16-bit sample units.
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(out[2 * i] * 32768.f, expect[i], 0.5f) << "frame " << i;
  EXPECT_TRUE(m.IsPlaying(v));
  // Eight output frames at pitch 2 use up 16 clip frames, which is exactly twice the clip's 8, so
  // the position has wrapped back to 0.
  EXPECT_NEAR(m.Position(v), 0.0, 1e-9) << "two whole passes in eight frames";

  // Half pitch interpolates between neighbours.
  Mixer slow(48000);
  slow.Play(Ramp(8), 1, 0.5f, false);
  auto half = MixFrames(slow, 4);
  // The clip positions are 0, 0.5, 1 and 1.5. Index 2 is the left side of frame 1, halfway between
  // 0 and 100; index 6 is frame 3, halfway between 100 and 200.
  EXPECT_NEAR(half[2] * 32768.f, 50, 0.5f);
  EXPECT_NEAR(half[6] * 32768.f, 150, 0.5f);

  // A clip recorded at half the output rate plays at its own speed.
  Mixer rate(48000);
  VoiceId r = rate.Play(Ramp(24000, 24000), 1, 1, false);
  // Each output frame moves this clip by 24000 / 48000 = 0.5 frames, so 48000 output frames reach
  // the end of its 24000. Advance moves the voices without needing an output buffer.
  rate.Advance(48000);
  EXPECT_FALSE(rate.IsPlaying(r)) << "one second of clip is one second of output";
}

TEST(Mixer, VolumeMasterAndChannels) {
  Mixer m(48000);
  m.Play(Constant(16384, 16), 0.5f, 1, false);  // 0.5 full scale at half volume
  m.masterVolume = 0.5f;
  auto out = MixFrames(m, 4);
  // 16384 / 32768 = 0.5, times the voice's 0.5, times the master's 0.5, gives 0.125.
  EXPECT_NEAR(out[0], 0.125f, 1e-4f);
  EXPECT_NEAR(out[1], 0.125f, 1e-4f) << "mono reaches both sides";

  Mixer st(48000);
  // Two stereo frames, left then right: 8192 / 32768 = 0.25 on the left and the negative of that
  // on the right.
  std::vector<int16_t> lr{8192, -8192, 8192, -8192};
  st.Play(AudioClip::Create("lr", lr, 2, 48000), 1, 1, false);
  auto o = MixFrames(st, 2);
  EXPECT_NEAR(o[0], 0.25f, 1e-4f);
  EXPECT_NEAR(o[1], -0.25f, 1e-4f);

  // Voices add up and are clamped, and a paused mixer is silent and holds.
  Mixer loud(48000);
  for (int i = 0; i < 3; ++i) loud.Play(Constant(20000, 100), 1, 1, false);
  // Each voice gives 20000 / 32768, about 0.61, so three add up to about 1.83 and must be cut to
  // 1.
  EXPECT_FLOAT_EQ(MixFrames(loud, 1)[0], 1.f);
  loud.paused = true;
  EXPECT_FLOAT_EQ(MixFrames(loud, 1)[0], 0.f);
  EXPECT_EQ(loud.activeVoices(), 3);
}

TEST(Mixer, OnceEndsAndFullMixerStealsOldestOneShot) {
  // The second argument caps the mixer at two voices, few enough for the third sound below to need
  // a place.
  Mixer m(48000, 2);
  VoiceId once = m.Play(Constant(1000, 10), 1, 1, false);
  // Nine of the ten frames leave the voice alive; the tenth is the one that ends it.
  m.Advance(9);
  EXPECT_TRUE(m.IsPlaying(once));
  m.Advance(1);
  EXPECT_FALSE(m.IsPlaying(once));
  m.Stop(once);  // stopping a finished voice is harmless

  // The finished voice no longer takes a place, so the music and the first shot fill the mixer.
  // The last argument marks a one-shot, and the second shot takes over the place of the first
  // rather than that of the older, looped music.
  VoiceId music = m.Play(Constant(1, 1000), 1, 1, true);
  VoiceId shot1 = m.Play(Constant(1, 1000), 1, 1, false, true);
  VoiceId shot2 = m.Play(Constant(1, 1000), 1, 1, false, true);
  EXPECT_TRUE(m.IsPlaying(music)) << "the looped voice is kept";
  EXPECT_FALSE(m.IsPlaying(shot1));
  EXPECT_TRUE(m.IsPlaying(shot2));
  EXPECT_FALSE(m.Play(nullptr, 1, 1, false)) << "no clip, no voice";
}

// A WAV file written out by hand from the RIFF layout.
std::vector<uint8_t> Wav(int format, int channels, int rate, int bits, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> b;
  // RIFF numbers are little-endian, so the lowest byte goes first: 22050 is 0x5622 and is written
  // as 22 56 00 00.
  auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i))); };
  auto u16 = [&](uint16_t v) { b.push_back(static_cast<uint8_t>(v)); b.push_back(static_cast<uint8_t>(v >> 8)); };
  // Copies exactly four characters, which is why the format tag below carries a trailing space.
  auto tag = [&](const char* t) { b.insert(b.end(), t, t + 4); };
  tag("RIFF");
  // The RIFF size counts everything after itself: 4 bytes of WAVE, 24 of the format chunk with its
  // header and 8 of the data header make 36, plus the samples.
  u32(static_cast<uint32_t>(36 + data.size()));
  tag("WAVE");
  tag("fmt ");
  u32(16);
  u16(static_cast<uint16_t>(format));
  u16(static_cast<uint16_t>(channels));
  u32(static_cast<uint32_t>(rate));
  // Bytes per second, then bytes per frame: 16-bit stereo at 22050 Hz gives 88200 and 4.
  u32(static_cast<uint32_t>(rate * channels * bits / 8));
  u16(static_cast<uint16_t>(channels * bits / 8));
  u16(static_cast<uint16_t>(bits));
  tag("data");
  u32(static_cast<uint32_t>(data.size()));
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

TEST(AudioClip, DecodesWavAndRejectsTheRest) {
  std::string err;
  // The bytes pair up low byte first: 00 40 is 16384, 00 C0 is -16384, 01 00 is 1 and FF FF is -1,
  // which makes two stereo frames.
  auto c = AudioClip::DecodeWav(Wav(1, 2, 22050, 16, {0x00, 0x40, 0x00, 0xC0, 0x01, 0x00, 0xFF, 0xFF}), "st", err);
  ASSERT_TRUE(c) << err;
  EXPECT_EQ(c->channels, 2);
  EXPECT_EQ(c->frequency, 22050);
  EXPECT_EQ(c->frameCount(), 2);
  EXPECT_EQ(c->samples, (std::vector<int16_t>{16384, -16384, 1, -1}));

  auto c8 = AudioClip::DecodeWav(Wav(1, 1, 8000, 8, {128, 255, 0}), "u8", err);
  ASSERT_TRUE(c8) << err;
  // Eight-bit WAV samples are unsigned around 128, so each becomes (value - 128) * 256: 128 is
  // silence, 255 gives 32512 and 0 gives -32768.
  EXPECT_EQ(c8->samples, (std::vector<int16_t>{0, 127 << 8, -32768}));
  EXPECT_FLOAT_EQ(c8->length(), 3.f / 8000);

  struct Bad {
    std::vector<uint8_t> bytes;
    const char* why;
  };
  // Each entry pairs an input with a word its message must contain: a lone tag with nothing after
  // it, three channels, an encoding other than plain PCM, and a rate of zero.
  std::vector<Bad> bad = {
      {{'R', 'I', 'F', 'F'}, "RIFF"},
      {Wav(1, 3, 8000, 16, {0, 0, 0, 0, 0, 0}), "channel"},
      {Wav(2, 1, 8000, 4, {0, 0}), "unsupported encoding"},
      {Wav(1, 1, 0, 16, {0, 0}), "sample rate"},
  };
  for (const Bad& b : bad) {
    // Cleared for each entry, so that a message left by the one before cannot satisfy the check.
    err.clear();
    EXPECT_FALSE(AudioClip::DecodeWav(b.bytes, "bad", err));
    EXPECT_NE(err.find(b.why), std::string::npos) << err;
  }
  // A data chunk cut short keeps what is there.
  auto cut = Wav(1, 1, 8000, 16, {1, 0, 2, 0, 3, 0});
  // The header still announces 6 bytes of samples while only 4 remain, which is two whole 16-bit
  // frames.
  cut.resize(cut.size() - 2);
  auto partial = AudioClip::DecodeWav(cut, "cut", err);
  ASSERT_TRUE(partial);
  EXPECT_EQ(partial->frameCount(), 2);
}

// Sources need a running engine, so the harness supplies frames and a data folder. The audio
// system is shared by the whole process and is reset before and after each test, so log entries
// and voices do not carry over.
struct Sources : ::testing::Test {
  void SetUp() override {
    RegisterAudioTypes();
    AudioSystem::Reset();
  }
  void TearDown() override { AudioSystem::Reset(); }
  cstest::Harness h;
};

TEST_F(Sources, OneShotsAreLoggedAndSourcesEndOnTheirOwn) {
  GameObject* go = GameObject::Create("Horn");
  auto* src = go->AddComponent<AudioSource>();
  src->volume = 0.8f;
  src->pitch = 1.5f;
  // Thirty frames of 1/60 s put the clock at 0.5 s, the time the log entry must carry.
  h.frame(30);
  src->PlayOneShot(AudioClip::Create("beep", std::vector<int16_t>(4800, 1000), 1, 48000), 0.5f);
  ASSERT_EQ(AudioLog::entries().size(), 1u);
  const AudioLogEntry& e = AudioLog::entries()[0];
  EXPECT_EQ(e.clip, "beep");
  EXPECT_EQ(e.source, "Horn");
  // The log holds the product of the source's volume and the one-shot's own scale: 0.8 * 0.5 =
  // 0.4.
  EXPECT_FLOAT_EQ(e.volume, 0.4f);
  EXPECT_FLOAT_EQ(e.pitch, 1.5f);
  EXPECT_NEAR(e.time, 0.5, 1e-6);
  EXPECT_TRUE(e.oneShot);

  // A 0.1 s clip played at pitch 1 has finished after a few frames of real time.
  src->pitch = 1;
  src->clip = AudioClip::Create("blip", std::vector<int16_t>(4800, 1000), 1, 48000);
  src->Play();
  EXPECT_TRUE(src->isPlaying());
  // Three frames are 0.05 s, half of the clip; four more make about 0.117 s, past its end at 0.1
  // s.
  h.frame(3);
  EXPECT_TRUE(src->isPlaying());
  EXPECT_NEAR(src->time(), 0.05f, 0.001f);
  h.frame(4);
  EXPECT_FALSE(src->isPlaying());
  EXPECT_EQ(AudioLog::Count("blip"), 1);

  // Looping holds on; Stop and disabling end it.
  src->loop = true;
  src->Play();
  // Twenty frames are a third of a second, more than three lengths of the clip, so only looping
  // can keep it playing.
  h.frame(20);
  EXPECT_TRUE(src->isPlaying());
  src->SetEnabled(false);
  EXPECT_FALSE(src->isPlaying());
}

TEST_F(Sources, MuteVolumeAndMasterReachTheMix) {
  GameObject* go = GameObject::Create("Engine");
  auto* src = go->AddComponent<AudioSource>();
  // A constant, looped clip gives the same level at whatever position it is sampled, so a change
  // in the output comes from the settings alone.
  src->clip = Constant(16384, 48000);
  src->loop = true;
  src->Play();
  auto level = [&] {
    h.frame();  // fields reach the voice once per frame
    std::vector<float> out(2, 0.f);
    AudioSystem::mixer().Mix(out.data(), 1);
    return out[0];
  };
  EXPECT_NEAR(level(), 0.5f, 1e-3f);
  src->volume = 0.5f;
  EXPECT_NEAR(level(), 0.25f, 1e-3f);
  AudioListener::volume = 0.5f;
  EXPECT_NEAR(level(), 0.125f, 1e-3f);
  src->mute = true;
  EXPECT_FLOAT_EQ(level(), 0.f);
  // Unmuted first, so that the silence checked next can only come from the pause.
  src->mute = false;
  AudioListener::pause = true;
  EXPECT_FLOAT_EQ(level(), 0.f);
  float t = src->time();
  h.frame(10);
  EXPECT_FLOAT_EQ(src->time(), t) << "a paused listener holds every sound";
}

TEST_F(Sources, ClipsLoadByNameFromTheContentFolder) {
  std::string root = h.dataDir() + "/content";
  std::filesystem::create_directories(root + "/audio");
  auto bytes = Wav(1, 1, 16000, 16, {0x10, 0x00, 0x20, 0x00});
  // The temporary stream closes at the end of this statement, so the bytes are on disk before the
  // scene asks for the clip.
  std::ofstream(root + "/audio/Click.wav", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                                   static_cast<std::streamsize>(bytes.size()));
  std::string previousRoot = Resources::ContentRoot();
  Resources::SetContentRoot(root);
  // Cached clips would hide the new content folder, so the cache is emptied once the root has
  // changed.
  AudioClip::ClearCache();
  auto roots = h.loadSceneText(R"({"objects": [{"name": "Ui", "components": [
      {"type": "AudioSource", "clip": "Click", "playOnAwake": false, "volume": 0.3}]}]})");
  ASSERT_EQ(roots.size(), 1u);
  auto* src = roots[0]->GetComponent<AudioSource>();
  ASSERT_TRUE(src->clip);
  EXPECT_EQ(src->clip->name, "Click");
  EXPECT_EQ(src->clip->frequency, 16000);
  EXPECT_FALSE(src->isPlaying());
  EXPECT_EQ(AudioClip::Find("Click"), src->clip) << "loaded once";

  cstest::LogCapture log;
  EXPECT_EQ(AudioClip::Find("Missing"), nullptr);
  EXPECT_EQ(AudioClip::Find("Missing"), nullptr);
  // Two lookups give one error: a name that was not found is remembered too, and is not reported
  // again.
  EXPECT_EQ(log.errors(), 1) << log.joined();
  Resources::SetContentRoot(previousRoot);
}

}  // namespace
