// JPEG decoder over a span of a movie's script: the decompressor, an error
// manager that leaves a failed decode by longjmp, and a source manager that
// feeds libjpeg from the span in 512-byte pieces.
#pragma once
#include <cstdint>

struct SPixmap;
struct SJpegState;

class CJpegDecoder {
public:
    CJpegDecoder();
    ~CJpegDecoder();
    CJpegDecoder(const CJpegDecoder&) = delete;
    CJpegDecoder& operator=(const CJpegDecoder&) = delete;

    // Creates the decompressor over [pos, end) of base and reads what comes
    // before the first image (tables only, or an empty SOI/EOI pair). False when
    // libjpeg failed; the decoder is then gone.
    bool Setup(const uint8_t* base, uint32_t pos, uint32_t end);
    // Points the source at another span (a DefineBits tag using shared tables).
    void SetSource(const uint8_t* base, uint32_t pos, uint32_t end);
    // Decodes one image into a 32-bit pixmap. On any libjpeg error the
    // decompressor is destroyed and the pixmap is left without bits. An image
    // whose pixels would take more than maxBytes is not decoded (tooLarge).
    bool Decode(SPixmap* pm, uint64_t maxBytes = UINT64_MAX);
    bool tooLarge = false;
    bool Ready() const;

private:
    SJpegState* m_s;
};
