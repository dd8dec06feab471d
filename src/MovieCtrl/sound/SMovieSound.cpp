/*
 * Keeps the process-wide sound state: the mixer, a count of live players, and one stream per
 * timeline. The first PlayerCreated starts the mixer and the last PlayerDestroyed shuts it down,
 * and the calls that reach the mixer first check that it is set and a player exists. Timelines
 * arrive through the STimelineSound overrides: start tags become mixer channels, and a timeline's
 * first stream block creates its SStreamSound, which PumpStreams feeds each tick with a preload
 * figure that only the root timeline gets.
 */
#include "MovieCtrl/sound/SMovieSound.h"

#include <algorithm>

#include "MovieCtrl/swf/STimeline.h"
#include "MovieCtrl/geom/STrace.h"

namespace movie {

SMovieSound& MovieSound() {
  static SMovieSound sound;
  return sound;
}

void SMovieSound::SetMixer(SSoundMixer* mixer) {
  // Stops the streams, and the old mixer's sounds if a player exists, before switching mixers.
  StopAll();
  m_mixer = mixer;
}

void SMovieSound::PlayerCreated() {
  // The post-increment makes only the change from 0 to 1 start the mixer; without a mixer players
  // are not counted.
  if (m_mixer && m_players++ == 0) m_mixer->MixerInit();
}

void SMovieSound::PlayerDestroyed() {
  if (!m_mixer || m_players <= 0) return;
  // The last player stops everything while the mixer is still open, before the count reaches zero.
  if (m_players == 1) StopAll();
  if (--m_players == 0) m_mixer->MixerTerm();
}

void SMovieSound::PumpStreams() {
  for (auto& s : m_streams) {
    s.second->SetPreloadFrames(PreloadFrames(s.first));
    s.second->Pump();
  }
}

void SMovieSound::SetStreamPreload(const STimeline* root, int32_t bufferSeconds) {
  m_root = root;
  m_bufferSeconds = bufferSeconds;
}

int SMovieSound::PreloadFrames(const STimeline* timeline) const {
  if (!timeline || timeline != m_root) return 0;
  int32_t interval = timeline->frameInterval;
  if (interval <= 0) return 100;
  // bufferSeconds 5 with an interval of 83 gives 5000 / 83 = 60 frames, capped at kFramesAllLoaded
  // and floored at 0.
  int64_t frames = int64_t(m_bufferSeconds) * 1000 / interval;
  return int(std::max<int64_t>(0, std::min<int64_t>(frames, kFramesAllLoaded)));
}

int SMovieSound::StreamFrame(const STimeline* timeline) {
  auto it = m_streams.find(timeline);
  if (it == m_streams.end() || !it->second->Active()) return -1;
  return it->second->Position();
}

void SMovieSound::StopStream(const STimeline* timeline) { m_streams.erase(timeline); }

void SMovieSound::StopTimeline(STimeline* timeline) {
  StopStream(timeline);
  // After the last player shut the mixer down, timelines still being destroyed find it closed.
  if (m_mixer && m_players > 0) m_mixer->StopTimelineSounds(timeline);
}

void SMovieSound::StopAll() {
  m_streams.clear();
  if (m_mixer && m_players > 0) m_mixer->StopAllSounds();
}

void SMovieSound::StartSoundTag(STimeline* timeline, uint32_t body, uint32_t end) {
  // The tag must lie inside the timeline's script before any field is read.
  if (!m_mixer || !m_players || !timeline->script || end > timeline->scriptLength) return;
  SBitReader r(timeline->script, body, end);
  // A sprite's ids name sounds of its defining level.
  SCharDef* def = timeline->Dictionary()->FindCharacter(r.GetWord());
  if (!def || def->kind != kCharSound || r.Overrun()) return;
  SSoundInfo info;
  ReadSoundInfo(r, &info);
  if (r.Overrun()) return;
  // Summed in 64 bits so that a large offset plus length cannot wrap past the check.
  uint64_t dataEnd = uint64_t(def->data) + def->soundLength;
  if (!def->timeline || !def->timeline->script || dataEnd > def->timeline->scriptLength) return;
  SSound s;
  s.format = def->soundFormat;
  s.sampleCount = def->sampleCount;
  s.data = def->timeline->script + def->data;
  s.length = def->soundLength;
  s.mp3Skip = def->mp3Seek;
  s.definition = def;
  SEnvelope env;
  env.count = info.envelopeCount;
  // Copies at most eight envelope points.
  for (int i = 0; i < env.count && i < 8; i++)
    env.points[i] = {info.envelope[i].mark44, info.envelope[i].level0, info.envelope[i].level1};
  // The high nibble carries the sync bits: 0x02 stops the sound, 0x01 keeps it from starting again
  // while playing.
  uint8_t sync = uint8_t(info.flags >> 4);
  uint8_t flags = uint8_t(((sync & 0x02) ? kSoundStop : 0) | ((sync & 0x01) ? kSoundNoMultiple : 0));
  // A stop needs no copy of the data; a start gets its own, since the movie's buffer may move.
  if (!(flags & kSoundStop) && !m_mixer->EventRoom(s.length)) {
    uint32_t n = ++m_refusedStarts;
    // Traces only on the 1st, 2nd, 4th, 8th and later power-of-two refusal, so repeats stay quiet.
    if ((n & (n - 1)) == 0) Trace("Movie refused (%u times): a sound start beyond the event sounds' bounds\n", n);
    return;
  }
  SSoundChannel* ch = NewSoundChannel(s, timeline, !(flags & kSoundStop));
  if (!ch) return;
  // Flag bits 0 to 2 select the in point, out point and loop count; otherwise 0, 0x7fffffff and
  // one loop apply.
  SetChannelInfo(ch, flags, (info.flags & 0x01) ? info.inPoint : 0, (info.flags & 0x02) ? info.outPoint : 0x7fffffff,
                 (info.flags & 0x04) ? info.loops : 1, env);
  m_mixer->StartChannel(ch);
  ChannelRelease(ch);
}

void SMovieSound::StreamBlockTag(STimeline* timeline, uint32_t tagStart) {
  if (!m_mixer || !m_players) return;
  // operator[] makes an empty slot on first use; once filled, later blocks do nothing until
  // StopStream erases it.
  auto& slot = m_streams[timeline];
  if (slot) return;  // tried already and it could not play: no retry until the timeline resets
  slot.reset(new SStreamSound(m_mixer, timeline));
  slot->SetPreloadFrames(PreloadFrames(timeline));
  slot->Start(tagStart);
}

bool SMovieSound::StreamPlaying(const STimeline* timeline) {
  auto it = m_streams.find(timeline);
  return it != m_streams.end();
}

void SMovieSound::SoundFreed(const SCharDef* definition) {
  if (m_mixer && m_players) m_mixer->RemoveSoundChannels(definition);
}

void SMovieSound::TimelineCleared(STimeline* timeline) { StopTimeline(timeline); }

}  // namespace movie
