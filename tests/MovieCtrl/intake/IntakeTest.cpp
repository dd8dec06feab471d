/*
 * Tests the movie intake: header parsing across split blocks, the tag-header reader, frame
 * counting while data streams in, labels, dictionary definitions, sound records and clearing a
 * timeline. Each test builds its bytes with SwfBytes and Movie, hands them to an STimeline through
 * AppendMovieData, then drives ProcessTag, RunToFrame or GotoLabel and checks the timeline's
 * public fields. The sound tests swap in a logging STimelineSound and put back the previous one
 * afterwards.
 */
#include "MovieCtrl/swf/SRecordReader.h"
#include "MovieCtrl/swf/STimeline.h"
#include "MovieCtrl/swf/STimelineSound.h"
#include "SwfBytes.h"

#include <cstdlib>

#include <gtest/gtest.h>

namespace {

// The id comes first, then a RECT with 10-bit fields whose second value is the 100 checked as
// bounds[1], then three zero bytes.
std::vector<uint8_t> ShapeBody(uint16_t id)
{
    SwfBytes s;
    s.U16(id).Bytes(RectBytes(10, 0, 100, 0, 100)).U8(0).U8(0).U8(0);
    return s.b;
}

// The whole movie arrives in one block. Tests that need streaming call AppendMovieData directly
// instead.
void Feed(STimeline& tl, const std::vector<uint8_t>& m)
{
    tl.AppendMovieData(m.data(), static_cast<uint32_t>(m.size()));
}

TEST(MovieHeader, SplitBlocksMatchOneBlockAndCountFrames)
{
    SwfBytes tags;
    tags.Tag(1, {}).Tag(1, {}).Tag(0, {});
    std::vector<uint8_t> m = Movie(tags.b, 2, 0x1800);
    STimeline whole, split;
    Feed(whole, m);
    // 3 + 5 bytes cover the signature, version and length but no RECT, so the header cannot be
    // parsed yet.
    split.AppendMovieData(m.data(), 3);
    split.AppendMovieData(m.data() + 3, 5);
    EXPECT_FALSE(split.headerParsed);
    split.AppendMovieData(m.data() + 8, static_cast<uint32_t>(m.size() - 8));
    for (STimeline* tl : {&whole, &split}) {
        EXPECT_TRUE(tl->headerParsed);
        EXPECT_EQ(tl->movieRect[1], 11000);
        EXPECT_EQ(tl->movieRect[3], 8000);
        // The rate 0x1800 is 24.0 in 8.8 fixed point and is kept as 16.16. The interval is 1000 /
        // 24 = 41.67, truncated to 41 ms.
        EXPECT_EQ(tl->frameRate, 24 << 16);
        EXPECT_EQ(tl->frameInterval, 41);
        EXPECT_EQ(tl->frameCount, 2);
        EXPECT_EQ(tl->framesLoaded, kFramesAllLoaded);
    }
}

TEST(MovieHeader, BadSignatureShortLengthAndZeroRate)
{
    STimeline bad;
    std::vector<uint8_t> m = Movie({});
    // Only the uncompressed signature is accepted. After the error, ProcessTag returns the same
    // code without reading.
    m[0] = 'C';
    Feed(bad, m);
    EXPECT_EQ(bad.error, kTimelineBadHeader);
    EXPECT_EQ(bad.ProcessTag(), kTimelineBadHeader);  // returns at once

    STimeline seven;
    m = Movie({});
    // A declared length of 7 is shorter than the 8-byte file header itself.
    m[4] = 7;
    Feed(seven, m);
    EXPECT_EQ(seven.error, kTimelineBadHeader);

    // A declared length that cannot even hold the RECT, rate and count.
    STimeline tiny;
    m = Movie({});
    m[4] = 12;
    Feed(tiny, m);
    EXPECT_EQ(tiny.error, kTimelineBadHeader);

    STimeline zero;
    Feed(zero, Movie({}, 1, 0));
    EXPECT_EQ(zero.error, 0);
    EXPECT_EQ(zero.frameRate, 12 << 16);
    // A zero rate falls back to 12 frames per second: 1000 / 12 truncated gives 83 ms.
    EXPECT_EQ(zero.frameInterval, 83);
}

TEST(MovieHeader, WideRectParsesOnlyOnceAllItsBytesArrive)
{
    // nbits 31: the RECT takes 17 bytes, so the header needs 29.
    SwfBytes s;
    // The length field starts at zero and is patched below, little-endian, with the real size.
    s.U8('F').U8('W').U8('S').U8(4).U32(0);
    s.Bytes(RectBytes(31, -1000000, 1000000, -5, 700000)).U16(0x0C00).U16(3).Tag(1, {}).Tag(0, {});
    uint32_t n = static_cast<uint32_t>(s.b.size());
    for (int i = 0; i < 4; i++)
        s.b[4 + i] = static_cast<uint8_t>(n >> (8 * i));
    STimeline tl;
    for (uint32_t i = 0; i < n; i++) {
        tl.AppendMovieData(&s.b[i], 1);
        // Fed one byte at a time, the header is parsed exactly when byte 29 arrives: 8 + 17 for
        // the RECT (5 + 4*31 = 129 bits) + 2 for the rate + 2 for the count.
        EXPECT_EQ(tl.headerParsed, i + 1 >= 29) << i;
    }
    EXPECT_EQ(tl.movieRect[0], -1000000);
    EXPECT_EQ(tl.movieRect[1], 1000000);
    EXPECT_EQ(tl.movieRect[2], -5);
    EXPECT_EQ(tl.movieRect[3], 700000);
    EXPECT_EQ(tl.frameCount, 3);
    EXPECT_EQ(tl.firstFrameStart, 29u);
}

TEST(MovieHeader, HugeClaimedLengthAllocatesWhatArrives)
{
    SwfBytes tags;
    tags.Tag(1, {}).Tag(1, {});
    std::vector<uint8_t> m = Movie(tags.b, 100);
    // The claimed 100 MiB must not be allocated up front; the buffer grows only with the bytes
    // that come.
    uint32_t claimed = 100u << 20;
    for (int i = 0; i < 4; i++)
        m[4 + i] = static_cast<uint8_t>(claimed >> (8 * i));
    STimeline tl;
    Feed(tl, m);
    EXPECT_EQ(tl.error, 0);
    EXPECT_LT(tl.capacity, 1u << 20);
    EXPECT_EQ(tl.framesLoaded, 1);  // streaming: -1 + two complete ShowFrames
    EXPECT_EQ(tl.RunToFrame(1), 0);
    EXPECT_EQ(tl.ProcessTag(), kTagIncomplete);
}

TEST(MovieHeader, FramesLoadedStaysMinusOneUntilTheFirstShowFrameIsWhole)
{
    // A file longer than what has come: a background tag and half a ShowFrame, then the rest.
    SwfBytes tags;
    tags.Tag(9, {1, 2, 3});
    std::vector<uint8_t> m = Movie(tags.b, 3);
    // Only the length's low byte is patched, which is enough for a movie this small. The declared
    // size is 40 bytes beyond what is fed.
    m[4] = static_cast<uint8_t>(m.size() + 40);
    STimeline tl;
    Feed(tl, m);
    EXPECT_EQ(tl.error, 0);
    EXPECT_TRUE(tl.headerParsed);
    EXPECT_EQ(tl.framesLoaded, -1);
    // A ShowFrame's short header is the bytes 0x40 0x00. With only the first byte here, the frame
    // must not count yet.
    Feed(tl, std::vector<uint8_t>{0x40});
    EXPECT_EQ(tl.framesLoaded, -1) << "half a tag header counted";
    Feed(tl, std::vector<uint8_t>{0x00});
    EXPECT_EQ(tl.framesLoaded, 0);
}

TEST(MovieHeader, ScriptIsPaddedWithZeros)
{
    SwfBytes tags;
    tags.Tag(1, {}).Tag(0, {});
    std::vector<uint8_t> m = Movie(tags.b);
    STimeline tl;
    Feed(tl, m);
    ASSERT_EQ(tl.scriptLength, m.size());
    // The 16 bytes past scriptLength read as zero, so a short over-read at the end of the data
    // sees zeros.
    for (uint32_t i = 0; i < 16; i++)
        EXPECT_EQ(tl.script[tl.scriptLength + i], 0) << i;
}

TEST(TagReader, ShortAndLongHeadersAndIncompleteTags)
{
    SwfBytes t;
    // The 62-byte body fits the short header (2 + 62 = 64). The forced long form takes 2 + 4 + 5 =
    // 11 bytes, from 64 to 75.
    t.Tag(2, std::vector<uint8_t>(62, 0)).Tag(2, std::vector<uint8_t>(5, 0), true);
    SBitReader r(t.b.data(), 0, static_cast<uint32_t>(t.b.size()));
    uint32_t start, end;
    EXPECT_EQ(r.ReadTagHeader(static_cast<uint32_t>(t.b.size()), &start, &end), 2);
    EXPECT_EQ(end, 64u);
    r.SetPos(end);
    // The limit inside the long header: nothing consumed.
    EXPECT_EQ(r.ReadTagHeader(67, &start, &end), -1);
    EXPECT_EQ(r.Pos(), 64u);
    EXPECT_EQ(r.ReadTagHeader(static_cast<uint32_t>(t.b.size()), &start, &end), 2);
    // start is the position of the tag's header, not of its body.
    EXPECT_EQ(start, 64u);
    EXPECT_EQ(end, 75u);
}

TEST(TagReader, StreamEndingInsideALongHeaderIsReadAgainLater)
{
    SwfBytes tags;
    tags.Tag(1, {}).Tag(43, SwfBytes().Str("here").b, true).Tag(1, {}).Tag(0, {});
    std::vector<uint8_t> m = Movie(tags.b, 2);
    // This is the offset of the long label tag: the start of the tags plus the 2-byte empty
    // ShowFrame.
    size_t longAt = m.size() - tags.b.size() + 2;  // after the first ShowFrame
    STimeline tl;
    tl.AppendMovieData(m.data(), static_cast<uint32_t>(longAt + 4));  // code and 2 of 4 length bytes
    EXPECT_EQ(tl.ProcessTag(), 0);
    EXPECT_EQ(tl.ProcessTag(), kTagIncomplete);
    EXPECT_EQ(tl.readPos, longAt);
    // A second call while still incomplete must stay at the same tag and not skip it.
    EXPECT_EQ(tl.ProcessTag(), kTagIncomplete);
    tl.AppendMovieData(m.data() + longAt + 4, static_cast<uint32_t>(m.size() - longAt - 4));
    EXPECT_EQ(tl.ProcessTag(), 0);
    ASSERT_NE(tl.frameLabel, kNoData);
    // frameLabel is an offset into the script where the label's string starts.
    EXPECT_STREQ(reinterpret_cast<const char*>(tl.script + tl.frameLabel), "here");
}

TEST(TagReader, LengthNearTwoToThe32NeverMovesBackwards)
{
    SwfBytes tags;
    tags.Tag(1, {});
    // The code is 2 with the long-length marker 63. The length 0xFFFFFFF8 would carry the end past
    // 2^32.
    tags.U16((2 << 6) | 63).U32(0xFFFFFFF8u).U32(0).U32(0);
    std::vector<uint8_t> m = Movie(tags.b, 2);
    STimeline tl;
    Feed(tl, m);
    EXPECT_EQ(tl.ProcessTag(), 0);
    uint32_t pos = tl.readPos;
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(tl.ProcessTag(), kTagIncomplete);
        EXPECT_EQ(tl.readPos, pos);
    }
}

TEST(TagReader, HugeLengthWhileStreamingStopsTheFrameCount)
{
    // The movie announces more bytes than arrive: frames are counted tag by tag, and a tag whose
    // length reaches past 2^32 ends the count without moving it backwards.
    SwfBytes tags;
    tags.Tag(1, {});
    tags.U16((2 << 6) | 63).U32(0xFFFFFFF0u).U32(0);
    tags.Tag(1, {});
    std::vector<uint8_t> m = Movie(tags.b, 2);
    // Declaring more bytes than are sent keeps the timeline in the streaming state, where frames
    // are counted as tags arrive.
    m[4] = static_cast<uint8_t>(m.size() + 100);  // the file is longer than what is sent
    STimeline tl;
    Feed(tl, m);
    EXPECT_EQ(tl.framesLoaded, 0);
    uint32_t scan = tl.scanPos;
    Feed(tl, std::vector<uint8_t>(10, 0));
    EXPECT_EQ(tl.framesLoaded, 0);
    // The scan stays before the huge tag, so the ShowFrame behind it is never counted.
    EXPECT_EQ(tl.scanPos, scan);
}

TEST(Timeline, WithoutScriptOrAfterAnErrorNothingIsRead)
{
    STimeline none;
    EXPECT_EQ(none.ProcessTag(), kTagIncomplete);
    EXPECT_EQ(none.RunToFrame(5), kTagIncomplete);
    EXPECT_EQ(none.currentFrame, -1);
    EXPECT_EQ(none.readPos, 0u);
    // A timeline with no data has no frame (-1) and finds no label.
    EXPECT_EQ(none.GotoLabel("a"), -1);
    // Header only, no tags yet.
    STimeline partial;
    std::vector<uint8_t> m = Movie(SwfBytes().Tag(1, {}).Tag(0, {}).b);
    // Five bytes do not even complete the length field.
    Feed(partial, std::vector<uint8_t>(m.begin(), m.begin() + 5));
    EXPECT_EQ(partial.ProcessTag(), kTagIncomplete);
    // An error stops everything, also data that arrives later.
    STimeline bad;
    std::vector<uint8_t> b = m;
    b[0] = 'C';
    Feed(bad, b);
    EXPECT_EQ(bad.RunToFrame(3), kTimelineBadHeader);
    Feed(bad, m);
    // Data fed after a header error is not taken in at all.
    EXPECT_EQ(bad.script, nullptr);
    EXPECT_EQ(bad.ProcessTag(), kTimelineBadHeader);
}

TEST(TagReader, BitsPastTheEndReadZero)
{
    const uint8_t one[1] = {0xC0};
    SBitReader r(one, 0, 1);
    // 0xC0 starts with the bits 1,1. One bit read as signed is -1, and the next read unsigned is
    // 1.
    EXPECT_EQ(r.GetSignedBits(1), -1);
    EXPECT_EQ(r.GetBits(1), 1u);
    EXPECT_EQ(r.GetBits(6), 0u);
    // Six more bits end exactly at the byte's end, which is not yet an overrun.
    EXPECT_FALSE(r.Overrun());
    EXPECT_EQ(r.GetBits(32), 0u);
    EXPECT_TRUE(r.Overrun());
    EXPECT_EQ(r.GetWord(), 0u);
    EXPECT_EQ(r.ReadString(), nullptr);
    // Colours in 16-bit channels and strings copied out of the movie.
    const uint8_t rec[] = {10, 20, 30, 40, 'a', 'b', 0, 'c'};
    SBitReader c(rec, 0, sizeof rec);
    movie::SRGBA16 rgba = movie::ReadColor(c, true);
    // With alpha, the four bytes 10,20,30,40 pack as 0x0A141E28.
    EXPECT_EQ(rgba.Red() << 24 | rgba.Green() << 16 | rgba.Blue() << 8 | rgba.Alpha(), 0x0A141E28u);
    c.SetPos(0);
    rgba = movie::ReadColor(c, false);
    EXPECT_EQ(rgba.Alpha(), 255u);
    // Without alpha, only three bytes are read and alpha is 255.
    EXPECT_EQ(c.Pos(), 3u);
    c.SetPos(4);
    char* copy = movie::ReadStringDup(c);
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "ab");
    // The string is a new copy, not a pointer into the record; the caller frees it.
    EXPECT_NE(static_cast<const void*>(copy), static_cast<const void*>(rec + 4));
    std::free(copy);
    EXPECT_EQ(movie::ReadStringDup(c), nullptr);  // "c" has no NUL before the end
    const uint8_t zero[1] = {0};
    SBitReader z(zero, 0, 1);
    int32_t rect[4] = {1, 1, 1, 1};
    // A zero byte gives a 0-bit field width, so every field of the RECT reads 0.
    z.ReadRect(rect);
    EXPECT_EQ(rect[0] | rect[1] | rect[2] | rect[3], 0);
}

TEST(Timeline, EndLabelsAndFrames)
{
    SwfBytes tags;
    tags.Tag(43, SwfBytes().Str("Intro").b).Tag(1, {}).Tag(1, {}).Tag(43, SwfBytes().Str("Loop").b).Tag(1, {}).Tag(0, {});
    STimeline tl;
    Feed(tl, Movie(tags.b, 3));
    // Labels match regardless of case. "Loop" comes after two ShowFrames, so it names frame 2.
    EXPECT_EQ(tl.GotoLabel("intro"), 0);
    EXPECT_EQ(tl.GotoLabel("LOOP"), 2);
    EXPECT_EQ(tl.GotoLabel("none"), -1);
    EXPECT_EQ(tl.RunToFrame(2), 0);
    EXPECT_EQ(tl.currentFrame, 2);
    EXPECT_EQ(tl.ProcessTag(), 0);  // End
    // After End, every further call reports the end again.
    EXPECT_EQ(tl.ProcessTag(), kTagAtEnd);
    EXPECT_EQ(tl.ProcessTag(), kTagAtEnd);
}

TEST(Dictionary, DefinitionsAttachmentsAndFirstDefinitionWins)
{
    SwfBytes tags;
    tags.Tag(2, ShapeBody(5));
    std::vector<uint8_t> second = ShapeBody(5);
    // This changes a byte of the RECT; the check of bounds[1] below shows the first definition was
    // kept.
    second[2] ^= 0x08;  // another RECT
    tags.Tag(2, second);
    tags.Tag(23, SwfBytes().U16(5).U8(0).b);  // cxform for a shape: ignored
    tags.Tag(34, SwfBytes().U16(7).U8(1).U16(0).U8(0).b);
    tags.Tag(23, SwfBytes().U16(7).U8(1).b);
    tags.Tag(23, SwfBytes().U16(7).U8(2).b);  // second cxform: ignored
    tags.Tag(39, SwfBytes().U16(9).U16(4).Tag(1, {}).Tag(0, {}).b);
    // The word after the 32-bit count becomes mp3Seek, and the one trailing byte is the sound's
    // length.
    tags.Tag(14, SwfBytes().U16(11).U8(0x2E).U32(1152).U16(0xFFF0).U8(0xFF).b);
    tags.Tag(14, SwfBytes().U16(12).U8(0x7E).U32(1).b);  // unknown compression: dropped
    tags.Tag(1, {}).Tag(0, {});
    STimeline tl;
    Feed(tl, Movie(tags.b));
    EXPECT_EQ(tl.RunToFrame(0), 0);

    SCharDef* shape = tl.FindCharacter(5);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->kind, kCharShape);
    EXPECT_EQ(shape->bounds[1], 100);
    EXPECT_EQ(shape->buttonCxform, kNoData);
    SCharDef* button = tl.FindCharacter(7);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->trackAsMenu, 1);
    ASSERT_NE(button->buttonCxform, kNoData);
    EXPECT_EQ(tl.script[button->buttonCxform], 1);
    // The cxform runs from its one body byte to the tag's end, one byte later.
    EXPECT_EQ(button->buttonCxformEnd, button->buttonCxform + 1);
    SCharDef* sprite = tl.FindCharacter(9);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->frameCount, 4);
    // The sprite's body after its id and count is two empty 2-byte tags, so 4 bytes.
    EXPECT_EQ(sprite->spriteLength, 4u);
    SCharDef* sound = tl.FindCharacter(11);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->mp3Seek, 0xFFF0);
    EXPECT_EQ(sound->soundLength, 1u);
    EXPECT_EQ(tl.FindCharacter(12), nullptr);
}

TEST(Dictionary, MorphsTextsAndBrokenDefinitions)
{
    SwfBytes tags;
    tags.Tag(46, SwfBytes().U16(1).Bytes(RectBytes(10, 0, 50, 0, 60)).Bytes(RectBytes(10, 0, 70, 0, 80)).U32(0).b);
    // Text bounds are signed: -5 comes back as bounds[0].
    tags.Tag(11, SwfBytes().U16(2).Bytes(RectBytes(10, -5, 5, -6, 6)).U8(0).b);
    // 12-bit fields are needed to hold 2000.
    tags.Tag(37, SwfBytes().U16(3).Bytes(RectBytes(12, 0, 2000, 0, 400)).U16(0).b);
    // 0xF8 declares 31-bit fields, so the RECT needs 17 bytes but the tag has 1, and no character
    // is defined.
    tags.Tag(2, SwfBytes().U16(4).U8(0xF8).b);  // RECT runs past its tag
    tags.Tag(0, {});
    STimeline tl;
    Feed(tl, Movie(tags.b));
    tl.RunToFrame(5);
    SCharDef* morph = tl.FindCharacter(1);
    ASSERT_NE(morph, nullptr);
    EXPECT_EQ(morph->kind, kCharMorph);
    EXPECT_EQ(morph->bounds[3], 60);
    EXPECT_EQ(morph->endBounds[1], 70);
    // The 4 bytes after the two RECTs are the morph's data up to the tag's end.
    EXPECT_EQ(morph->tagEnd - morph->data, 4u);
    SCharDef* text = tl.FindCharacter(2);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->kind, kCharText);
    EXPECT_EQ(text->bounds[0], -5);
    SCharDef* edit = tl.FindCharacter(3);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->kind, kCharEditText);
    EXPECT_EQ(edit->bounds[1], 2000);
    EXPECT_EQ(tl.FindCharacter(4), nullptr);
}

TEST(Dictionary, FontTablesAreBoundedByTheirTag)
{
    SwfBytes tags;
    // Claims 300 glyphs with wide offsets but carries 8 bytes of table.
    tags.Tag(48, SwfBytes().U16(3).U8(0x08).U8(0).U8(2).U8('a').U8('b').U16(300).U32(0).U32(0).b);
    tags.Tag(10, SwfBytes().U16(4).U16(0x4000).U16(0).b);
    tags.Tag(13, SwfBytes().U16(4).U8(0).b);
    tags.Tag(0, {});
    STimeline tl;
    Feed(tl, Movie(tags.b));
    tl.RunToFrame(5);
    SCharDef* f2 = tl.FindCharacter(3);
    ASSERT_NE(f2, nullptr);
    // Only the 8 bytes of 32-bit offsets are present, so 2 glyphs are kept out of the 300 claimed.
    EXPECT_EQ(f2->glyphCount, 2);
    EXPECT_EQ(f2->nameBlockLength, 5u);
    SCharDef* f1 = tl.FindCharacter(4);
    ASSERT_NE(f1, nullptr);
    // The first offset 0x4000 would imply thousands of glyphs, but the tag holds only two 16-bit
    // offsets after it.
    EXPECT_EQ(f1->glyphCount, 2);  // the offset 0x4000 is clamped to the tag
    // The info tag for font 4 attaches to the font defined just before it.
    EXPECT_NE(f1->fontInfo, kNoData);
}

TEST(Dictionary, FreedCharacterLivesWhileReferenced)
{
    SwfBytes tags;
    tags.Tag(2, ShapeBody(5)).Tag(1, {}).Tag(3, SwfBytes().U16(5).b).Tag(1, {});
    STimeline tl;
    Feed(tl, Movie(tags.b, 2));
    tl.RunToFrame(0);
    SCharDef* ch = tl.FindCharacter(5);
    ASSERT_NE(ch, nullptr);
    // The extra reference keeps the shape alive after the free tag in frame 1 removes it from the
    // dictionary.
    CharAddRef(ch);
    tl.RunToFrame(1);
    EXPECT_EQ(tl.FindCharacter(5), nullptr);
    EXPECT_TRUE(ch->unlinked);
    EXPECT_EQ(ch->bounds[1], 100);  // still readable (ASan watches)
    // This releases the reference taken above.
    CharRelease(ch);
}

TEST(Sound, EnvelopeKeepsEightPointsAndStaysInStep)
{
    SwfBytes s;
    s.U8(0x0C).U16(3).U8(10);
    for (int i = 0; i < 10; i++)
        s.U32(static_cast<uint32_t>(i)).U16(100).U16(200);
    s.U8(0xAB);
    SBitReader r(s.b.data(), 0, static_cast<uint32_t>(s.b.size()));
    SSoundInfo info;
    ReadSoundInfo(r, &info);
    EXPECT_EQ(info.loops, 3);
    EXPECT_EQ(info.envelopeCount, 8);
    EXPECT_EQ(info.envelope[7].mark44, 7u);
    // The trailing byte lines up only if all ten points were consumed.
    EXPECT_EQ(r.GetByte(), 0xAB);
}

TEST(Sound, StreamHeadKeepsSignedLatency)
{
    SwfBytes tags;
    tags.Tag(18, SwfBytes().U8(0x0E).U8(0x2E).U16(576).U16(0xFF00).b).Tag(0, {});
    STimeline tl;
    Feed(tl, Movie(tags.b));
    tl.ProcessTag();
    EXPECT_EQ(tl.streamHead.samplesPerBlock, 576);
    // 0xFF00 read as a signed 16-bit value is -256.
    EXPECT_EQ(tl.streamHead.latencySeek, -256);
    EXPECT_EQ(tl.playbackFormat, 0x0E);
    // A second head without MP3 has no latency: the record starts afresh.
    SwfBytes again;
    again.Tag(45, SwfBytes().U8(0x0A).U8(0x3A).U16(100).b).Tag(0, {});
    tl.ClearScript();
    // ClearScript puts playbackFormat back to 11.
    EXPECT_EQ(tl.playbackFormat, 11);
    Feed(tl, Movie(again.b));
    tl.streamHead.latencySeek = -256;  // left from an earlier head
    tl.ProcessTag();
    EXPECT_EQ(tl.playbackFormat, 0x0A);
    EXPECT_EQ(tl.streamHead.samplesPerBlock, 100);
    // The stale latency must be reset by the new head, not carried over.
    EXPECT_EQ(tl.streamHead.latencySeek, 0);
}

// The sound tags reach the sound side only while the timeline is not seeking; while a stream
// plays its blocks are the feeder's.
struct SoundTagLog final : movie::STimelineSound {
    // These count the calls; streaming sets what StreamPlaying reports.
    int starts = 0, blocks = 0;
    bool streaming = false;
    void StartSoundTag(STimeline*, uint32_t, uint32_t) override { starts++; }
    void StreamBlockTag(STimeline*, uint32_t) override { blocks++; }
    bool StreamPlaying(const STimeline*) override { return streaming; }
    void SoundFreed(const SCharDef*) override {}
    void TimelineCleared(STimeline*) override {}
};

TEST(Sound, StartSoundAndStreamBlocksAreDroppedWhileSeeking)
{
    SwfBytes tags;
    tags.Tag(15, SwfBytes().U16(1).U8(0).b).Tag(19, {1, 2, 3, 4}, true).Tag(1, {}).Tag(0, {});
    SoundTagLog log;
    movie::STimelineSound* before = movie::TimelineSound();
    movie::SetTimelineSound(&log);
    for (int pass = 0; pass < 3; pass++) {
        STimeline tl;
        Feed(tl, Movie(tags.b));
        // Pass 0 seeks, pass 1 plays with no stream running, and pass 2 has a stream playing, so
        // only its block goes elsewhere.
        tl.seeking = pass == 0;
        log.streaming = pass == 2;
        log.starts = log.blocks = 0;
        EXPECT_EQ(tl.RunToFrame(0), 0);
        EXPECT_EQ(tl.currentFrame, 0) << "ShowFrame still counts";
        EXPECT_EQ(log.starts, pass == 0 ? 0 : 1) << pass;
        EXPECT_EQ(log.blocks, pass == 1 ? 1 : 0) << pass;
    }
    // The previous sound side is put back so later tests do not log into this one.
    movie::SetTimelineSound(before);
}

struct AbortLog {
    int calls = 0;
};
// The context pointer is the AbortLog set as abortContext.
void CountAbort(void*, void* ctx)
{
    static_cast<AbortLog*>(ctx)->calls++;
}

TEST(Timeline, ClearScriptAbortsOnlyPendingStreamsAndNeverWhileDestroying)
{
    AbortLog log;
    int stream = 0;
    {
        STimeline tl;
        tl.abortStream = CountAbort;
        tl.abortContext = &log;
        // With no pending stream, ClearScript does not call the abort callback.
        tl.ClearScript();
        EXPECT_EQ(log.calls, 0);
        tl.pendingStream = &stream;
        tl.ClearScript();
        EXPECT_EQ(log.calls, 1);
        // ClearScript both aborts the pending stream and forgets it.
        EXPECT_EQ(tl.pendingStream, nullptr);
        tl.pendingStream = &stream;
    }
    // The destructor runs with pendingStream set, yet the count stays at 1.
    EXPECT_EQ(log.calls, 1);
}

}  // namespace
