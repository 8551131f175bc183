/*
 * Loads the game's sounds and music, sets channel volumes and plays everything through one audio
 * service. Loading is put off by a timer and fills the public sound and music members, which
 * callers then hand back to the play methods. Effects take turns on a range of channels, while
 * music and the electric, cogs and water loops each have a fixed channel and an entry in
 * backgrounds_ that tells whether they run. The stored switches act through updateVolume, which
 * changes volumes without stopping any channel, so a muted loop keeps running and is heard again
 * once its switch is on.
 */
#include "scripts/audioController.h"

#include <array>

#include "engine/base/log.h"
#include "engine/base/paths.h"
#include "engine/base/service.h"
#include "scripts/localStorage.h"

namespace game {
namespace {

using engine::audio::Channel;
using engine::audio::kLoopForever;
using engine::audio::PlayOptions;

constexpr float kMusicOnVolume = 0.8f;     // channel 1 with the music switch on
constexpr float kElectricOnVolume = 1.0f;  // channel 8 with the music switch on
constexpr float kCogsOnVolume = 0.3f;      // channel 9 with the sound switch on
constexpr float kEffectOnVolume = 1.0f;    // effects, water and the spare channel

// One row ties a sound's text name and its file to the member that receives it, so that loadFiles
// and the lookup in sound() work from the same table.
struct SoundFile {
  const char* handle;
  AudioController::Sound AudioController::Sounds::*member;
  const char* file;  // inside the resource folder
};

// The name is made from the same token as the member, so the text used for lookup always matches
// the member it leads to.
#define VANTOREL_SOUND(handle, file) {#handle, &AudioController::Sounds::handle, file}
// Keep the size equal to the number of rows. Too many rows fail to compile, but too few leave null
// rows at the end, and both loadFiles and sound() use each row without a null check.
const std::array<SoundFile, 36> kSoundFiles = {{
    VANTOREL_SOUND(a01_Gameplay_FloorCountingFlick, "audio/mp3/01_Gameplay_FloorCountingFlick.mp3"),
    VANTOREL_SOUND(a02_Gameplay_CollectBolt, "audio/mp3/02_Gameplay_CollectBolt.mp3"),
    VANTOREL_SOUND(a03_Panel1_ClosingAndMerge, "audio/mp3/03_Panel1_ClosingAndMerge.mp3"),
    VANTOREL_SOUND(a04_Panel1_OpeningAndSeparate, "audio/mp3/04_Panel1_OpeningAndSeparate.mp3"),
    VANTOREL_SOUND(a05_Panel1_ShutterAndButtonOut, "audio/mp3/05_Panel1_ShutterAndButtonOut.mp3"),
    VANTOREL_SOUND(a06_Panel1_ButtonPress, "audio/mp3/06_Panel1_ButtonPress.mp3"),
    VANTOREL_SOUND(a07_Panel2_TelescopicArmRetreat, "audio/mp3/07_Panel2_TelescopicArmRetreat.mp3"),
    VANTOREL_SOUND(a08_Panel2_TelescopicArmRisingAndRobotAlert,
                   "audio/mp3/08_Panel2_TelescopicArmRisingAndRobotAlert.mp3"),
    VANTOREL_SOUND(a09_Gameplay_Cogs, "audio/mp3/09_Gameplay_Cogs.mp3"),
    VANTOREL_SOUND(a10_ElectricField_Loop, "audio/mp3/10_ElectricField_Loop.mp3"),
    VANTOREL_SOUND(a10_ElectricField_Loop2, "audio/mp3/10_ElectricField_Loop2.mp3"),
    VANTOREL_SOUND(a11_WaterRising_Loop, "audio/mp3/11_WaterRising_Loop.mp3"),
    VANTOREL_SOUND(a12_WarningLight, "audio/mp3/12_WarningLight.mp3"),
    VANTOREL_SOUND(a13_SlotMachine_Spin, "audio/mp3/13_SlotMachine_Spin.mp3"),
    VANTOREL_SOUND(a14_SlotMachine_Spin_StopBell, "audio/mp3/14_SlotMachine_Spin_StopBell.mp3"),
    VANTOREL_SOUND(a15_SlotMachine_Win_FallingBolts,
                   "audio/mp3/15_SlotMachine_Win_FallingBolts.mp3"),
    VANTOREL_SOUND(a20_Forge_BackRoomConveyorBelts, "audio/mp3/20_Forge_BackRoomConveyorBelts.mp3"),
    VANTOREL_SOUND(a21_Forge_BackRoomMechanicalArm, "audio/mp3/21_Forge_BackRoomMechanicalArm.mp3"),
    VANTOREL_SOUND(a22_Forge_TokenIntoTheSlot, "audio/mp3/22_Forge_TokenIntoTheSlot.mp3"),
    VANTOREL_SOUND(a23_SlotMachine_LeverSpring, "audio/mp3/23_SlotMachine_LeverSpring.mp3"),
    VANTOREL_SOUND(a24_Forge_MainConveyorBelt_Loop, "audio/mp3/24_Forge_MainConveyorBelt_Loop.mp3"),
    VANTOREL_SOUND(a25_Forge_MainConveyorBelt_Loop_2,
                   "audio/mp3/25_Forge_MainConveyorBelt_Loop_2.mp3"),
    VANTOREL_SOUND(a26_PowerUp_ItemCollected, "audio/mp3/26_PowerUp_ItemCollected.mp3"),
    VANTOREL_SOUND(a28_Fanfare, "audio/mp3/28_Fanfare.mp3"),
    VANTOREL_SOUND(a30_star1, "audio/stars/star1.wav"),
    VANTOREL_SOUND(a31_star2, "audio/stars/star2.wav"),
    VANTOREL_SOUND(a32_star3, "audio/stars/star3.wav"),
    VANTOREL_SOUND(FX_Robot_DrowningPowerDown, "audio/mp3/FX_Robot_DrowningPowerDown.mp3"),
    VANTOREL_SOUND(FX_Robot_CollisionWithElectricFieldAndExplosion,
                   "audio/mp3/FX_Robot_CollisionWithElectricFieldAndExplosion.mp3"),
    VANTOREL_SOUND(FX_Robot_Step_PIPE_Left, "audio/mp3/FX_Robot_Step_PIPE_Left.mp3"),
    VANTOREL_SOUND(FX_Robot_Step_PIPE_Right, "audio/mp3/FX_Robot_Step_PIPE_Right.mp3"),
    VANTOREL_SOUND(FX_Robot_CollisionExplosion, "audio/mp3/FX_Robot_CollisionExplosion.mp3"),
    VANTOREL_SOUND(FX_enemy_vulnerable, "audio/mp3/FX_enemy_vulnerable.mp3"),
    VANTOREL_SOUND(vonZauser_Intro, "audio/mp3/vonZauser_Intro.mp3"),
    VANTOREL_SOUND(vonZauser_Laugh, "audio/mp3/vonZauser_Laugh.mp3"),
    VANTOREL_SOUND(vonZauser_WouldYouLikeToReceivePushNotifications,
                   "audio/mp3/vonZauser_WouldYouLikeToReceivePushNotifications.mp3"),
}};
#undef VANTOREL_SOUND

constexpr const char* kMenuMusicFile = "audio/mp3/PlayMenu_Loop.mp3";
constexpr const char* kGameMusicFile = "audio/mp3/Hall of the mountain King -Vantorel.mp3";

}  // namespace

// A switch that was never stored counts as on. A stored value that is not a boolean counts as off,
// so the number 1 or the text "true" reads as off.
bool storedSwitchOn(const std::optional<engine::Json>& stored) {
  return !stored || (stored->is_boolean() && stored->get<bool>());
}

// A null state is replaced by a default one, so the getters below can use state_ without a check.
AudioController::AudioController(engine::audio::AudioService& service, engine::Timers& timers,
                                 std::shared_ptr<const State> state)
    : service_(service), timers_(timers), state_(state ? std::move(state) : std::make_shared<State>()) {}

bool AudioController::soundOn() const { return state_->main.soundOn; }
double AudioController::musicVolume() const { return state_->main.musicVolume; }
double AudioController::soundVolume() const { return state_->main.soundVolume; }

// The volumes set here come from the state's numbers, not from the stored switches; updateVolume
// later replaces them with the fixed levels above. The cogs channel, for example, starts at the
// music volume and then goes to 0.3 or 0.
void AudioController::loadAllAudio(std::function<void(double)> callback) {
  service_.reserveChannels(kChannelCount);
  const float music = static_cast<float>(musicVolume());
  const float effects = static_cast<float>(soundVolume());
  service_.setVolume(kMusicChannel, music);
  for (Channel c = lowestChannel; c <= highestChannel; ++c) service_.setVolume(c, effects);
  for (Channel c = kElectricChannel; c <= kSpareChannel; ++c) service_.setVolume(c, music);

  // The deferred load: keyed by the controller's lifetime and capturing the
  // controller only through that key, so it never runs on a gone controller.
  const engine::LifetimeToken watch = lifetime_.token();
  AudioController* self = this;
  timers_.performWithDelay(
      kLoadDelayMs,
      [watch, self, callback = std::move(callback)](const engine::TimerEvent&) {
        if (watch.expired()) return;
        self->loadFiles();
        // The callback reports that every load has been requested, not that decoding is over;
        // soundsDecoding tells the latter.
        if (callback) callback(kLoadedProgress);
      },
      1, watch);
}

void AudioController::loadFiles() {
  const std::string dir = engine::paths::resourceDir();
  // Decoded away from the frame, the splash's menu music first: it is the
  // first sound asked for (a play that comes before its decoding waits).
  // The run's music next: the mixer holds its lock through each decoding,
  // so a play (the menu music's at the hand-over) waits for the one under
  // way, and the two long ones are best over while the splash shows.
  const auto load = [this, &dir](const char* file) { return service_.loadInBackground(engine::paths::join(dir, file)); };
  music.PlayMenu_Loop = load(kMenuMusicFile);
  music.BackLoop = load(kGameMusicFile);
  for (const SoundFile& entry : kSoundFiles) sounds.*(entry.member) = load(entry.file);
}

void AudioController::updateVolume() {
  // Both switches in one open of the store.
  const std::string keys[] = {LocalStorage::Keys::volumeMusic, LocalStorage::Keys::volumeSounds};
  // The results are read by position, so they follow the order of keys: music first, then sounds.
  const std::vector<LocalStorage::Found> switches = localStorage().lookupMany(keys);
  const bool musicOn = storedSwitchOn(switches[0].value);
  service_.setVolume(kMusicChannel, musicOn ? kMusicOnVolume : 0.0f);
  // The electric loop follows the music switch, unlike the cogs and water loops, which follow the
  // sound switch.
  service_.setVolume(kElectricChannel, musicOn ? kElectricOnVolume : 0.0f);

  const bool effectsOn = storedSwitchOn(switches[1].value);
  // Remembered so that later plays do not raise a muted channel. Until the first call it is empty,
  // which playOnNextChannel treats as on.
  soundsSwitch_ = effectsOn;
  service_.setVolume(kCogsChannel, effectsOn ? kCogsOnVolume : 0.0f);
  // This also resets levels given through playVol: an effect playing at 0.5 goes to 1.0 here when
  // the switch is on.
  for (Channel c : {kWaterChannel, Channel{2}, Channel{3}, Channel{4}, Channel{5}, Channel{6},
                    Channel{7}, kSpareChannel}) {
    service_.setVolume(c, effectsOn ? kEffectOnVolume : 0.0f);
  }
}

// Two separate settings silence an effect. With the state's soundOn false nothing plays, the
// caller gets kNoChannel and the turn does not advance. With the stored switch off the effect
// still plays, at volume 0, and takes a channel. Any channel the caller put in options is
// overwritten.
Channel AudioController::playOnNextChannel(const Sound& sound, PlayOptions options, float volume) {
  if (!soundOn()) return engine::audio::kNoChannel;
  options.channel = nextChannel_;
  // After highestChannel the turn goes back to lowestChannel. It advances before the play, so a
  // play that fails still uses up its channel.
  nextChannel_ = nextChannel_ + 1 > highestChannel ? lowestChannel : nextChannel_ + 1;
  // With the sound switch off the channel keeps the 0 that updateVolume gave.
  if (!soundsSwitch_ || *soundsSwitch_) service_.setVolume(options.channel, volume);
  return service_.play(sound, std::move(options));
}

Channel AudioController::play(const Sound& sound, PlayOptions options) {
  return playOnNextChannel(sound, std::move(options), kEffectOnVolume);
}

// Effect channels are reused in turn, so a bare channel number may later belong to another sound.
// The handle is taken right after the play, before another effect can get that channel.
engine::audio::Playback AudioController::playHeld(const Sound& sound, PlayOptions options) {
  return service_.playback(play(sound, std::move(options)));
}

// The caller's handle is emptied as well, so it no longer refers to the stopped play.
void AudioController::stopHeld(engine::audio::Playback& held) {
  service_.stop(held);
  held = {};
}

Channel AudioController::playVol(const Sound& sound, PlayOptions options, float volume) {
  return playOnNextChannel(sound, std::move(options), volume);
}

// Stops only the rotating range and leaves the turn where it was; the entries in backgrounds_ are
// not touched.
void AudioController::stopAllSFX() {
  for (Channel c = lowestChannel; c <= highestChannel; ++c) service_.stop(c);
}

// Every call restarts the music, even when the same piece is already playing, whereas cogs that
// already run are left alone. The state's soundOn is not asked, so music also starts while muted,
// and its volume alone decides whether it is heard.
void AudioController::Background1Play(bool inGame) {
  if (backgrounds_.bl1) {
    service_.stop(*backgrounds_.bl1);
    backgrounds_.bl1.reset();
  }
  const Channel got = service_.play(inGame ? music.BackLoop : music.PlayMenu_Loop,
                                    PlayOptions(kMusicChannel, kLoopForever));
  // When the play fails the entry stays empty, so the next call has nothing to stop and simply
  // tries again.
  if (got != engine::audio::kNoChannel) backgrounds_.bl1 = got;
  if (inGame) {
    CogsPlay();
  } else {
    CogsStop();
  }
}

bool AudioController::soundsDecoding() const { return service_.decodingInBackground(); }

// A filled entry means the loop is running, so repeated calls do not restart it from the
// beginning.
void AudioController::startLoop(std::optional<Channel>& entry, Channel channel,
                                const Sound& sound) {
  if (entry) return;
  // A loop whose sound is not loaded yet starts nothing and is tried again
  // on the next call.
  const Channel got = service_.play(sound, PlayOptions(channel, kLoopForever));
  if (got != engine::audio::kNoChannel) entry = got;
}

void AudioController::stopLoop(std::optional<Channel>& entry) {
  if (!entry) return;
  service_.stop(*entry);
  // Without this reset startLoop would take the loop as still running and never start it again.
  entry.reset();
}

void AudioController::ElectricPlay() {
  startLoop(backgrounds_.bl2, kElectricChannel, sounds.a10_ElectricField_Loop2);
}
void AudioController::ElectricStop() { stopLoop(backgrounds_.bl2); }
void AudioController::CogsPlay() {
  startLoop(backgrounds_.bl3, kCogsChannel, sounds.a09_Gameplay_Cogs);
}
void AudioController::CogsStop() { stopLoop(backgrounds_.bl3); }
void AudioController::WaterPlay() {
  startLoop(backgrounds_.bl4, kWaterChannel, sounds.a11_WaterRising_Loop);
}
void AudioController::WaterStop() { stopLoop(backgrounds_.bl4); }

// The name must match exactly, including case. An unknown name gives an empty Sound, and a known
// one asked for before loadFiles has run gives a member not yet assigned.
AudioController::Sound AudioController::sound(std::string_view handle) const {
  for (const SoundFile& entry : kSoundFiles) {
    if (handle == entry.handle) return sounds.*(entry.member);
  }
  // The two music pieces live in music rather than sounds, so the table cannot hold them and they
  // are matched by hand.
  if (handle == "PlayMenu_Loop") return music.PlayMenu_Loop;
  if (handle == "BackLoop") return music.BackLoop;
  return Sound();
}

AudioController& audioController() { return engine::Service<AudioController>::get(); }

}  // namespace game
