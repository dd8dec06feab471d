#pragma once
// A timeline's stream sound: its channel and a feeder that reads the stream's blocks ahead of
// the frames on the window thread, copying them into a queue that the mixing thread takes from.
// Neither thread ever reads the other's data: the queue changes hands under the mixer's lock.
#include <cstdint>
#include <deque>
#include <vector>

#include "MovieCtrl/sound/SSoundMixer.h"

class STimeline;

namespace movie {

class SStreamSound final : public SSoundStreamSource {
 public:
  SStreamSound(SSoundMixer* mixer, STimeline* timeline) : m_mixer(mixer), m_timeline(timeline) {}
  ~SStreamSound();
  SStreamSound(const SStreamSound&) = delete;
  SStreamSound& operator=(const SStreamSound&) = delete;

  // Starts the stream at the block whose tag header is at tagStart; false when it cannot play.
  bool Start(uint32_t tagStart);
  void Stop();
  // Reads blocks ahead (window thread). While the stream waits for data (at its start and after
  // the scan ran out of it), nothing is read until the file holds preloadFrames frames past the
  // stream's or has arrived whole; 0 waits for nothing.
  void Pump();
  void SetPreloadFrames(int frames) { m_preloadFrames = frames; }
  bool Active();
  int Position();
  SSoundChannel* Channel() const { return m_channel; }

  bool NextStreamBlock(SSoundChannel* channel) override;

 private:
  struct Block {
    std::vector<uint8_t> bytes;
    int32_t samples = 0;
    int32_t seek = 0;
    bool empty = true;  // a frame without a block
    bool fed = false;   // its bytes went to the decoder ahead of its turn
  };
  // Hands the decoder the next block with data ahead of its turn, or tells it none follows.
  void ReadAhead(SSoundChannel* channel);
  // Room in the decoder for the blocks it may hold at once (window thread, under the lock).
  void ReserveBlockRoom();

  SSoundMixer* m_mixer;
  STimeline* m_timeline;
  SSoundChannel* m_channel = nullptr;
  uint32_t m_scanPos = 0;
  int m_streamFrame = 0;       // the frame whose blocks the scan reads
  int m_preloadFrames = 0;
  bool m_waiting = true;
  bool m_ended = false;
  bool m_mp3 = false;
  uint32_t m_largestBlock = 0;  // bytes of the largest block read so far
  std::deque<Block> m_queue;  // under the mixer's lock
  bool m_queueEnded = false;  // under the mixer's lock: the queue holds the stream's last block
  Block m_current;            // the block the decoder reads (mixing thread)
  Block m_frame;              // the frame being scanned (window thread)
};

}  // namespace movie
