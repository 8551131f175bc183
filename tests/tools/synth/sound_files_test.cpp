// The shipped sound files: every file the audio controller loads exists
// and decodes; loops decode to exactly their generated length (no encoder
// gap) and run from their end into their start without a jump; and the
// generator gives the same bytes on every run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>  // getpid(): a temp folder per test process

#include "engine/audio/audio_service.h"
#include "engine/audio/sdl_mixer_backend.h"
#include "engine/base/paths.h"
#include "support/scoped_env.h"

namespace engine::audio {
namespace {

namespace fs = std::filesystem;

struct ShippedSound {
  const char* file;  // under the resource folder
  bool loop;         // played looped somewhere
};

// Every sound and music file of the audio controller's tables.
const ShippedSound kShipped[] = {
    {"audio/mp3/01_Gameplay_FloorCountingFlick.mp3", false},
    {"audio/mp3/02_Gameplay_CollectBolt.mp3", false},
    {"audio/mp3/03_Panel1_ClosingAndMerge.mp3", false},
    {"audio/mp3/04_Panel1_OpeningAndSeparate.mp3", false},
    {"audio/mp3/05_Panel1_ShutterAndButtonOut.mp3", false},
    {"audio/mp3/06_Panel1_ButtonPress.mp3", false},
    {"audio/mp3/07_Panel2_TelescopicArmRetreat.mp3", false},
    {"audio/mp3/08_Panel2_TelescopicArmRisingAndRobotAlert.mp3", false},
    {"audio/mp3/09_Gameplay_Cogs.mp3", true},
    {"audio/mp3/10_ElectricField_Loop.mp3", true},
    {"audio/mp3/10_ElectricField_Loop2.mp3", true},
    {"audio/mp3/11_WaterRising_Loop.mp3", true},
    {"audio/mp3/12_WarningLight.mp3", false},
    {"audio/mp3/13_SlotMachine_Spin.mp3", false},
    {"audio/mp3/14_SlotMachine_Spin_StopBell.mp3", false},
    {"audio/mp3/15_SlotMachine_Win_FallingBolts.mp3", false},
    {"audio/mp3/20_Forge_BackRoomConveyorBelts.mp3", false},
    {"audio/mp3/21_Forge_BackRoomMechanicalArm.mp3", false},
    {"audio/mp3/22_Forge_TokenIntoTheSlot.mp3", false},
    {"audio/mp3/23_SlotMachine_LeverSpring.mp3", false},
    {"audio/mp3/24_Forge_MainConveyorBelt_Loop.mp3", true},
    {"audio/mp3/25_Forge_MainConveyorBelt_Loop_2.mp3", true},
    {"audio/mp3/26_PowerUp_ItemCollected.mp3", false},
    {"audio/mp3/28_Fanfare.mp3", false},
    {"audio/stars/star1.wav", false},
    {"audio/stars/star2.wav", false},
    {"audio/stars/star3.wav", false},
    {"audio/mp3/FX_Robot_DrowningPowerDown.mp3", false},
    {"audio/mp3/FX_Robot_CollisionWithElectricFieldAndExplosion.mp3", false},
    {"audio/mp3/FX_Robot_Step_PIPE_Left.mp3", false},
    {"audio/mp3/FX_Robot_Step_PIPE_Right.mp3", false},
    {"audio/mp3/FX_Robot_CollisionExplosion.mp3", false},
    {"audio/mp3/FX_enemy_vulnerable.mp3", false},
    {"audio/mp3/vonZauser_Intro.mp3", false},
    {"audio/mp3/vonZauser_Laugh.mp3", false},
    {"audio/mp3/vonZauser_WouldYouLikeToReceivePushNotifications.mp3", false},
    {"audio/mp3/PlayMenu_Loop.mp3", true},
    {"audio/mp3/Hall of the mountain King -Vantorel.mp3", true},
};

fs::path generatedWavDir() { return fs::path(VANTOREL_BINARY_DIR) / "tools" / "synth" / "wav"; }

// 16-bit mono PCM samples of a WAV the generator wrote (data after the
// 44-byte header it always writes).
std::vector<std::int16_t> readGeneratedWav(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::int16_t> samples;
  if (bytes.size() < 44 || std::string(bytes.data(), 4) != "RIFF") return samples;
  for (size_t i = 44; i + 1 < bytes.size(); i += 2) {
    samples.push_back(static_cast<std::int16_t>(static_cast<unsigned char>(bytes[i]) |
                                                (static_cast<unsigned char>(bytes[i + 1]) << 8)));
  }
  return samples;
}

std::string stemOf(const char* file) { return fs::path(file).stem().string(); }

class SoundFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto backend = std::make_unique<SdlMixerBackend>();
    backend_ = backend.get();
    service_ = std::make_unique<AudioService>(std::move(backend));
    if (!service_->open(AudioConfig{})) {
      FAIL() << "SDL's dummy audio driver did not open";
    }
  }

  testing::ScopedEnv driver_{"SDL_AUDIODRIVER", "dummy"};
  SdlMixerBackend* backend_ = nullptr;
  std::unique_ptr<AudioService> service_;
};

TEST_F(SoundFilesTest, EveryShippedFileExistsAndDecodes) {
  const std::string root = paths::resourceDir();
  for (const ShippedSound& s : kShipped) {
    const fs::path path = fs::path(root) / s.file;
    ASSERT_TRUE(fs::is_regular_file(path)) << path;
    const Sound sound = service_->load(path.string());
    ASSERT_FALSE(sound.empty()) << path;
    EXPECT_EQ(service_->play(sound, PlayOptions(1)), 1) << path;
    service_->stop(1);
  }
}

TEST_F(SoundFilesTest, LoopsDecodeToTheirExactLengthAndJoinSmoothly) {
  const std::string root = paths::resourceDir();
  int soundId = 0;
  for (const ShippedSound& s : kShipped) {
    const fs::path path = fs::path(root) / s.file;
    ASSERT_FALSE(service_->load(path.string()).empty()) << path;
    ++soundId;  // the backend numbers sounds in load order
    if (!s.loop) continue;
    const std::vector<std::int16_t> pcm = readGeneratedWav(generatedWavDir() / (stemOf(s.file) + ".wav"));
    ASSERT_GT(pcm.size(), 1000u) << s.file;
    // The device runs at the generator's rate, so frames match one to one:
    // any encoder delay or padding left in would show up here as a gap.
    EXPECT_EQ(backend_->frames(soundId), static_cast<long>(pcm.size())) << s.file;

    // The step from the last sample to the first is no bigger than the
    // steps inside the sound.
    double meanStep = 0.0;
    int biggest = 0;
    for (size_t i = 1; i < pcm.size(); ++i) {
      const int step = std::abs(pcm[i] - pcm[i - 1]);
      meanStep += step;
      biggest = std::max(biggest, step);
    }
    meanStep /= static_cast<double>(pcm.size() - 1);
    const int seam = std::abs(pcm.front() - pcm.back());
    EXPECT_LE(seam, std::max(4.0 * meanStep, 0.5 * biggest)) << s.file;
  }
}

TEST(SoundGenerator, WritesTheSameBytesEveryRun) {
  const fs::path tool = fs::path(VANTOREL_BINARY_DIR) / "tools" / "synth" / "vantorel_synth";
  ASSERT_TRUE(fs::exists(tool)) << tool;
  const fs::path out = fs::temp_directory_path() / ("vantorel_synth_" + std::to_string(::getpid()));
  fs::remove_all(out);
  // Both paths are ours (build folder and a fresh temp folder), quoted.
  const std::string command = "\"" + tool.string() + "\" \"" + out.string() + "\"";
  ASSERT_EQ(std::system(command.c_str()), 0);
  int compared = 0;
  for (const auto& entry : fs::directory_iterator(generatedWavDir())) {
    std::ifstream a(entry.path(), std::ios::binary), b(out / entry.path().filename(), std::ios::binary);
    ASSERT_TRUE(b.good()) << entry.path().filename();
    const std::string bytesA((std::istreambuf_iterator<char>(a)), std::istreambuf_iterator<char>());
    const std::string bytesB((std::istreambuf_iterator<char>(b)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(bytesA == bytesB) << entry.path().filename();
    ++compared;
  }
  fs::remove_all(out);
  EXPECT_EQ(compared, static_cast<int>(std::size(kShipped)));
}

}  // namespace
}  // namespace engine::audio
