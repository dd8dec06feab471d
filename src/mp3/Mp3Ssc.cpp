/*
 * Maps status codes to fixed English messages; Mp3SscText scans the sixteen pairs of kTexts in
 * order and returns the text of the first whose code equals its argument.
 */
#include "mp3/Mp3Ssc.h"

namespace {
struct SscText {
  Mp3Ssc code;
  const char* text;
};
const SscText kTexts[16] = {
    {0x00000000u, "(Mp3Ssc) success: no error"},
    {0xC0000001u, "(Mp3Ssc) error: at least one parameter is wrong"},
    {0xC0000002u, "(Mp3Ssc) error: not enough memory"},
    {0xC0000003u, "(Mp3Ssc) error: invalid handle"},
    {0x80010001u, "(Mp3Ssc) error: I/O - generic error"},
    {0x80010002u, "(Mp3Ssc) error: I/O - open failed"},
    {0x80010003u, "(Mp3Ssc) error: I/O - close failed"},
    {0x80010004u, "(Mp3Ssc) error: I/O - read error"},
    {0x41010001u, "(Mp3Ssc) info: Decoder - CRC error"},
    {0x41010002u, "(Mp3Ssc) info: Decoder - not enough main data present"},
    {0xC1010001u, "(Mp3Ssc) error: Decoder - generic error"},
    {0xC1010002u, "(Mp3Ssc) error: Decoder - wrong MPEG layer"},
    {0xC1010003u, "(Mp3Ssc) error: Decoder - buffer is too small"},
    {0x81010001u, "(Mp3Ssc) warning: Decoder - sync searched"},
    {0x81010002u, "(Mp3Ssc) warning: Decoder - sync lost"},
    {0x81010003u, "(Mp3Ssc) warning: Decoder - sync need data"},
};
}  // namespace

const char* Mp3SscText(Mp3Ssc s) {
  // The table has no order, so a lookup may visit all sixteen entries; a code not listed falls
  // through to nullptr.
  for (const SscText& t : kTexts)
    if (t.code == s) return t.text;
  return nullptr;
}
