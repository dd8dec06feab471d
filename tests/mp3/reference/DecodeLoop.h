#pragma once
// The client's feed/decode loop over a whole byte string, through the public interface only.
// Shared by the reference comparison, the damaged-input tests, the fuzzer and the benchmark.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "mp3/Mp3Dec.h"

namespace mp3test {

struct DecodeRun {
  std::vector<int16_t> pcm;          // every produced sample, frames back to back
  std::vector<Mp3Ssc> statuses;      // every status Mp3DecDecode returned, in order
  std::vector<uint32_t> produced;    // bytes produced by each call (same order)
  size_t frames = 0;                 // calls with a success or information result
  size_t calls = 0;
  bool ended = false;                // reached the end-of-stream status
  bool bounded = true;               // false: the call budget ran out (a decoder that never ends)
  Mp3Ssc firstError = 0;             // first status of error severity, if any
};

struct FeedPlan {
  // Largest chunk handed to one Mp3DecFeed; 0 = as much as the ring takes. With several entries
  // the chunk size cycles through them.
  std::vector<uint32_t> chunks;
  uint32_t pcmBytes = MP3DEC_MAX_FRAME_BYTES;  // PCM buffer size offered to each decode
  size_t maxCalls = 0;                         // 0 = derived from the input size
};

// Decodes |size| bytes until the end-of-stream status (the input is marked ended once it is all
// fed). An error status stops the loop unless it is "buffer too small" (then the loop ends too,
// as retrying with the same buffer could never succeed).
inline DecodeRun DecodeBytes(Mp3DecHandle* h, const uint8_t* data, size_t size, const FeedPlan& plan) {
  DecodeRun run;
  size_t pos = 0, chunkIndex = 0;
  bool endMarked = false;
  std::vector<uint8_t> pcm(plan.pcmBytes + 16u);
  // A sound decoder needs about one call per frame plus one per feed: two calls per input byte
  // is far more than any input can need, so running out of it means the loop would never end.
  const size_t budget = plan.maxCalls ? plan.maxCalls : size * 2 + 4096;
  while (run.calls < budget) {
    uint32_t produced = 0xDEADBEEFu;
    const Mp3Ssc s = Mp3DecDecode(h, pcm.data(), plan.pcmBytes, &produced);
    ++run.calls;
    run.statuses.push_back(s);
    run.produced.push_back(produced);
    const unsigned sev = Mp3SscSeverity(s);
    if (sev <= 1) {
      ++run.frames;
      if (produced <= plan.pcmBytes) {
        const size_t at = run.pcm.size();
        run.pcm.resize(at + produced / 2);
        std::memcpy(run.pcm.data() + at, pcm.data(), produced / 2 * 2);
      }
      continue;
    }
    if (s == MP3SSC_W_DECODER_ENDOFSTREAM) {
      run.ended = true;
      return run;
    }
    if (sev == 3) {
      if (!run.firstError) run.firstError = s;
      return run;
    }
    if (s == MP3SSC_W_DECODER_SYNCSEARCHED || s == MP3SSC_W_DECODER_SYNCNEEDDATA ||
        s == MP3SSC_W_DECODER_SYNCLOST) {
      if (s == MP3SSC_W_DECODER_SYNCLOST) continue;  // the next call searches again
      if (pos >= size) {
        if (!endMarked) {
          Mp3DecEndOfInput(h);
          endMarked = true;
        }
        continue;
      }
      uint32_t space = 0;
      Mp3DecInputSpace(h, &space);
      if (space == 0) {
        // A full ring that still finds no frame: the decoder cannot make progress from here.
        Mp3DecEndOfInput(h);
        endMarked = true;
        pos = size;
        continue;
      }
      uint32_t want = space;
      if (!plan.chunks.empty()) {
        const uint32_t c = plan.chunks[chunkIndex++ % plan.chunks.size()];
        if (c && c < want) want = c;
      }
      if (want > size - pos) want = uint32_t(size - pos);
      uint32_t accepted = 0;
      Mp3DecFeed(h, data + pos, want, &accepted);
      if (accepted > want) accepted = want;
      pos += accepted;
      continue;
    }
    // Any other warning: treat as a decoder fault and stop.
    if (!run.firstError) run.firstError = s;
    return run;
  }
  run.bounded = false;
  return run;
}

inline DecodeRun DecodeBytes(const uint8_t* data, size_t size, const FeedPlan& plan = FeedPlan()) {
  Mp3DecHandle* h = nullptr;
  DecodeRun run;
  if (Mp3DecOpen(&h, 0, 0, 0, 0) != MP3SSC_SUCCESS || !h) {
    run.firstError = MP3SSC_E_OUTOFMEMORY;
    return run;
  }
  run = DecodeBytes(h, data, size, plan);
  Mp3DecClose(h);
  return run;
}

}  // namespace mp3test
