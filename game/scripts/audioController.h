// audioController: all of the game's sound. Loads every effect and both
// music loops once, keeps a fixed channel plan, applies the player's music
// and sound switches to the channel volumes, plays effects on the effect
// channels in turn and starts / stops the music and the three loops.
//
// Channel plan (11 channels reserved):
//   1      music loop (Background1Play)      music switch: 0.8 / 0
//   2..7   effects, taking turns (play)       sound switch: 1 / 0
//   8      electric-barrier loop              music switch: 1 / 0
//   9      cogs loop (during a level)         sound switch: 0.3 / 0
//   10     water loop                         sound switch: 1 / 0
//   11     nothing plays on it                sound switch: 1 / 0
// On reservation the music and loop channels get `musicVolume` and the
// effect channels `soundVolume` of the shared `state`.
//
// Effects never wait for a free channel: the rotation simply takes the next
// of the six, cutting off whatever still plays there. Music plays whatever
// the switches say; the channel volume decides whether it is heard.
//
// Callers that must end an effect early hold it (playHeld) and stop the
// held play (stopHeld): the rotation may have given its channel to another
// effect by then, which a bare stop of the channel would cut off.
//
// Depends on engine/audio (AudioService), engine/scene (Timers, for the
// deferred load), game/scripts/localStorage (the two switches), game/main.h
// (the shared `state`). Main thread only. The service and the timers must
// outlive the controller; the controller's pending load dies with it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "engine/audio/audio_service.h"
#include "engine/base/json.h"
#include "engine/scene/handle.h"
#include "engine/scene/timers.h"
#include "main.h"

namespace game {

class AudioController {
 public:
  using Sound = engine::audio::Sound;
  using Channel = engine::audio::Channel;

  // The sound handles; every entry is empty until loadAllAudio's timer has
  // loaded it. Files (resource folder) in the .cpp's table.
  struct Sounds {
    Sound a01_Gameplay_FloorCountingFlick;
    Sound a02_Gameplay_CollectBolt;
    Sound a03_Panel1_ClosingAndMerge;
    Sound a04_Panel1_OpeningAndSeparate;
    Sound a05_Panel1_ShutterAndButtonOut;
    Sound a06_Panel1_ButtonPress;
    Sound a07_Panel2_TelescopicArmRetreat;
    Sound a08_Panel2_TelescopicArmRisingAndRobotAlert;
    Sound a09_Gameplay_Cogs;
    Sound a10_ElectricField_Loop;
    Sound a10_ElectricField_Loop2;
    Sound a11_WaterRising_Loop;
    Sound a12_WarningLight;
    Sound a13_SlotMachine_Spin;
    Sound a14_SlotMachine_Spin_StopBell;
    Sound a15_SlotMachine_Win_FallingBolts;
    Sound a20_Forge_BackRoomConveyorBelts;
    Sound a21_Forge_BackRoomMechanicalArm;
    Sound a22_Forge_TokenIntoTheSlot;
    Sound a23_SlotMachine_LeverSpring;
    Sound a24_Forge_MainConveyorBelt_Loop;
    Sound a25_Forge_MainConveyorBelt_Loop_2;
    Sound a26_PowerUp_ItemCollected;
    Sound a28_Fanfare;
    Sound a30_star1;
    Sound a31_star2;
    Sound a32_star3;
    Sound FX_Robot_DrowningPowerDown;
    Sound FX_Robot_CollisionWithElectricFieldAndExplosion;
    Sound FX_Robot_Step_PIPE_Left;
    Sound FX_Robot_Step_PIPE_Right;
    Sound FX_Robot_CollisionExplosion;
    Sound FX_enemy_vulnerable;
    Sound vonZauser_Intro;
    Sound vonZauser_Laugh;
    Sound vonZauser_WouldYouLikeToReceivePushNotifications;
  };
  struct Music {
    Sound PlayMenu_Loop;  // the menu music
    Sound BackLoop;       // the in-level music
  };
  // Channels of the running loops; set while the loop runs.
  struct Backgrounds {
    std::optional<Channel> bl1;  // music, channel 1
    std::optional<Channel> bl2;  // electric barrier, channel 8
    std::optional<Channel> bl3;  // cogs, channel 9
    std::optional<Channel> bl4;  // water, channel 10
  };

  static constexpr int kChannelCount = 11;
  static constexpr Channel kMusicChannel = 1;
  static constexpr Channel lowestChannel = 2;
  static constexpr Channel highestChannel = 7;
  static constexpr Channel kElectricChannel = 8;
  static constexpr Channel kCogsChannel = 9;
  static constexpr Channel kWaterChannel = 10;
  static constexpr Channel kSpareChannel = 11;
  static constexpr double kLoadDelayMs = 50;
  // What loadAllAudio's callback is handed once everything is loaded.
  static constexpr double kLoadedProgress = 0.2;

  // `state` empty: a default state (sound on, volumes 0.6).
  AudioController(engine::audio::AudioService& service, engine::Timers& timers,
                  std::shared_ptr<const State> state = {});
  AudioController(const AudioController&) = delete;
  AudioController& operator=(const AudioController&) = delete;

  // Reserves the 11 channels with their volumes on reservation and returns;
  // kLoadDelayMs later loads every sound and both music loops whole into
  // memory and calls `callback` (may be empty) once with kLoadedProgress.
  // The files are decoded off the main thread (AudioService::
  // loadInBackground), so the splash keeps its frames; every handle is set
  // when the callback runs, and one played before its decoding is done
  // waits for it.
  void loadAllAudio(std::function<void(double)> callback = {});
  // Applies the stored switches `volumeMusic` and `volumeSounds` (absent or
  // true: on; any other value: off) and remembers the sound switch for play.
  void updateVolume();

  // Plays `sound` once on the next effect channel (options' channel is
  // always overwritten). Returns the channel the service gives back, or
  // kNoChannel without playing when `soundOn` of the state is false. An
  // empty (not loaded) sound still takes its turn and plays nothing.
  Channel play(const Sound& sound, engine::audio::PlayOptions options = {});
  // As play, and holds that play for a caller that may stop its sound
  // later (stopHeld) without cutting whatever took the channel since.
  engine::audio::Playback playHeld(const Sound& sound, engine::audio::PlayOptions options = {});
  // Stops a held play while its channel still carries it; forgets it.
  void stopHeld(engine::audio::Playback& held);
  // As play, with `volume` in place of 1 on the channel.
  Channel playVol(const Sound& sound, engine::audio::PlayOptions options, float volume);
  // Stops channels 2 to 7.
  void stopAllSFX();

  // Restarts the music on channel 1: the in-level music with the cogs loop
  // when `inGame`, else the menu music without it.
  void Background1Play(bool inGame);
  // True while sounds are still being decoded off the frame: a play now,
  // the menu music's at the splash's hand-over, may wait for them.
  bool soundsDecoding() const;
  // Loops: starting a running loop does nothing; stopping a stopped one does
  // nothing.
  void ElectricPlay();
  void ElectricStop();
  void CogsPlay();
  void CogsStop();
  void WaterPlay();
  void WaterStop();

  Sounds sounds;
  Music music;
  const Backgrounds& backgrounds() const { return backgrounds_; }
  Channel nextChannel() const { return nextChannel_; }

  // A sound handle by its name; an empty sound for a name the table lacks
  // (such as "GameButtons", which has no file).
  Sound sound(std::string_view handle) const;

  engine::audio::AudioService& service() { return service_; }

 private:
  Channel playOnNextChannel(const Sound& sound, engine::audio::PlayOptions options, float volume);
  void startLoop(std::optional<Channel>& entry, Channel channel, const Sound& sound);
  void stopLoop(std::optional<Channel>& entry);
  bool soundOn() const;
  double musicVolume() const;
  double soundVolume() const;
  void loadFiles();

  engine::audio::AudioService& service_;
  engine::Timers& timers_;
  std::shared_ptr<const State> state_;
  Backgrounds backgrounds_;
  Channel nextChannel_ = lowestChannel;
  // The sound switch as last read by updateVolume; nothing before that.
  std::optional<bool> soundsSwitch_;
  // Keys the deferred load: dropped with the controller.
  engine::Lifetime lifetime_;
};

// How a stored sound switch (`volumeMusic`, `volumeSounds`) reads: on when
// nothing or true is stored, off for any other value.
bool storedSwitchOn(const std::optional<engine::Json>& stored);

// The program's one controller, installed by start-up (over the real audio
// service and the runtime's timers) with an engine::ServiceGuard; tests
// install their own. Asking before one is installed aborts, naming it.
AudioController& audioController();

}  // namespace game
