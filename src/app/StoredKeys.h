#pragma once
// Every key the app keeps in the private store, in one place. Values are short texts;
// "" means absent. Readers supply their own defaults.

struct StoredKeys {
  // Settings
  static constexpr const char* disablePitchShift = "disablePitchShift";    // "1" / "0"
  static constexpr const char* disablePitchShift2 = "disablePitchShift2";  // "1": default applied
  static constexpr const char* latency = "latency";                        // ms, as typed
  static constexpr const char* randomizeLoopMixer = "randomizeLoopMixer";  // "1" / "0"
  static constexpr const char* privacyPolicyShown = "privacyPolicyShown";  // "1"
  // The answer to the app's microphone question: "1" allowed, "0" refused, "" not asked.
  static constexpr const char* microphoneAllowed = "microphoneAllowed";

  // Counters (decimal integers; anything else restarts at 1)
  static constexpr const char* lastFileNumber = "lastFileNumber";
  static constexpr const char* lastFilename = "lastFilename";
  static constexpr const char* transcriberFileIncrement = "transcriberFileIncrement";
  static constexpr const char* uniqid = "uniqid";
  static constexpr const char* resetSongList = "resetSongList";  // "1", "2"

  // Transcriber
  static constexpr const char* lastStageScale = "lastStageScale";  // real
  static constexpr const char* savedGain = "savedGain";            // real, 0..100
  static constexpr const char* localFiles = "localFiles";          // XML records, newest first
  static constexpr const char* transcriberSongList = "transcriberSongList";  // JSON array
  // Song lists that did not read, kept for whoever wants them back, oldest first.
  static constexpr const char* transcriberSongListAside = "transcriberSongListAside";

  // Loop mixer
  static constexpr const char* loopMixerXMLURL = "loopMixerXMLURL";
  static constexpr const char* savedXMLURLs = "savedXMLURLs";  // JSON array of {name, url}

  // Computer Room: what its controls were last set to. Numbers are plain decimals; a value
  // that does not read or lies outside its control's range leaves that control at its
  // start value.
  static constexpr const char* computerRoomGrid = "computerRoomGrid";  // 32 cells 0..12, "0,7,…"
  static constexpr const char* computerRoomLoop = "computerRoomLoop";  // active steps, 1..32
  static constexpr const char* computerRoomVolume = "computerRoomVolume";  // knob levels, 0..1
  static constexpr const char* computerRoomPitch = "computerRoomPitch";
  static constexpr const char* computerRoomRate = "computerRoomRate";
  static constexpr const char* computerRoomDepth = "computerRoomDepth";
  static constexpr const char* computerRoomTempo = "computerRoomTempo";  // stepper values
  static constexpr const char* computerRoomOctave = "computerRoomOctave";
  static constexpr const char* computerRoomSemitone = "computerRoomSemitone";
  static constexpr const char* computerRoomSteps = "computerRoomSteps";
  static constexpr const char* computerRoomExportTimes = "computerRoomExportTimes";  // 1..16

  // All of them, for checks that walk the whole table.
  static constexpr const char* all[] = {disablePitchShift,       disablePitchShift2,
                                        lastFileNumber,          lastFilename,
                                        lastStageScale,          latency,
                                        localFiles,              loopMixerXMLURL,
                                        privacyPolicyShown,      randomizeLoopMixer,
                                        resetSongList,           savedGain,
                                        savedXMLURLs,            transcriberFileIncrement,
                                        transcriberSongList,     uniqid,
                                        computerRoomGrid,        computerRoomLoop,
                                        computerRoomVolume,      computerRoomPitch,
                                        computerRoomRate,        computerRoomDepth,
                                        computerRoomTempo,       computerRoomOctave,
                                        computerRoomSemitone,    computerRoomSteps,
                                        computerRoomExportTimes, microphoneAllowed,
                                        transcriberSongListAside};
};
