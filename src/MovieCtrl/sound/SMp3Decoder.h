#pragma once
// MP3 sound data through the engine's MP3 decoder. Skips at the start of the data go by frame
// headers without decoding; a stream's blocks follow each other through one decoder, their bytes
// copied into an input ring of its own, so frame sync may read on into the next block. The ring
// is sized on the window thread (ReserveStream): the mixing thread never allocates.
#include <memory>

#include "MovieCtrl/sound/SSoundDecoder.h"

struct Mp3DecHandle;

namespace movie {

class SMp3Decoder : public SSoundDecoder {
 public:
  SMp3Decoder();
  ~SMp3Decoder() override;
  SMp3Decoder(const SMp3Decoder&) = delete;
  SMp3Decoder& operator=(const SMp3Decoder&) = delete;

  void Setup(const SSound& sound, bool reset) override;
  void Decompress(uint8_t* out, uint32_t count) override;
  bool ReadAhead(const SSound& block) override;
  void EndOfStream() override;
  void ReserveStream(uint32_t bytes) override;
  // Setup without dropping the sound's skip count (stream blocks apply their own seek).
  void SetupBlock(const SSound& sound, bool reset);

  bool HasDecoder() const { return m_handle != nullptr; }

 private:
  uint32_t Drain(uint8_t* out, uint32_t wanted);
  void QueueStreamBytes(const uint8_t* data, uint32_t length);
  void SkipWholeFrames(uint32_t* frames);
  // Gives the decoded frame the sound's channel count (a frame may be coded otherwise).
  uint32_t MatchChannels(uint32_t produced);

  Mp3DecHandle* m_handle = nullptr;
  SSound m_sound;
  uint32_t m_offset = 0;       // bytes of data fed (or skipped)
  bool m_aligned = false;      // m_offset stands at a frame header and nothing was fed yet
  bool m_ended = false;        // the end of input was marked
  bool m_streamEnded = false;  // a stream's last block is queued
  // A stream's bytes not yet fed: m_queuedBytes of them from m_queuedRead on, in a ring.
  std::unique_ptr<uint8_t[]> m_queue;
  uint32_t m_queueSize = 0;
  uint32_t m_queuedRead = 0;
  uint32_t m_queuedBytes = 0;
  uint32_t m_fill = 0;
  uint32_t m_read = 0;
  uint8_t m_pcm[8192];
};

}  // namespace movie
