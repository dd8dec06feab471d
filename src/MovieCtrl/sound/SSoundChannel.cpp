/*
 * Creates, reference-counts and configures playing sound channels. A new channel starts with one
 * reference from the struct's default, and may keep its own malloc'd copy of the sound's bytes.
 * The last ChannelRelease frees the decoder, that copy and the channel, and expects the mixer to
 * have let go of it first. SetChannelInfo fills in the play settings and normalizes the envelope.
 */
#include "MovieCtrl/sound/SSoundChannel.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "MovieCtrl/geom/SAssert.h"
#include "MovieCtrl/sound/SSoundDecoder.h"
#include "MovieCtrl/sound/SSoundMixer.h"

namespace movie {

SSoundChannel* NewSoundChannel(const SSound& sound, const STimeline* owner, bool copyData) {
  SSoundChannel* ch = new (std::nothrow) SSoundChannel;
  if (!ch) return nullptr;
  ch->sound = sound;
  ch->owner = owner;
  // Without data or with zero length nothing is copied, and sound.data keeps pointing at the
  // caller's bytes even with copyData set.
  if (copyData && sound.data && sound.length) {
    ch->ownedData = static_cast<uint8_t*>(std::malloc(sound.length));
    if (!ch->ownedData) {
      delete ch;
      return nullptr;
    }
    std::memcpy(ch->ownedData, sound.data, sound.length);
    ch->sound.data = ch->ownedData;
  }
  return ch;
}

void ChannelAddRef(SSoundChannel* ch) { ch->refCount++; }

void ChannelRelease(SSoundChannel* ch) {
  if (!ch) return;
  // The asserts check that no extra release drove the count below zero and that the mixer pointer
  // was cleared before the last reference went.
  if (--ch->refCount > 0) return;
  MOVIE_ASSERT(ch->refCount == 0);
  MOVIE_ASSERT(!ch->mixer);
  delete ch->decoder;
  std::free(ch->ownedData);
  delete ch;
}

void SetChannelInfo(SSoundChannel* ch, uint8_t syncFlags, uint32_t inPoint, uint32_t outPoint, uint32_t loops,
                    const SEnvelope& envelope) {
  // Only the two sync bits this channel acts on are kept; any other bits of the record's byte are
  // dropped.
  ch->flags = syncFlags & (kSoundNoMultiple | kSoundStop);
  ch->inPoint = inPoint;
  ch->outPoint = outPoint;
  ch->loops = int32_t(loops);
  ch->envelope = envelope;
  NormalizeEnvelope(&ch->envelope);
}

}  // namespace movie
