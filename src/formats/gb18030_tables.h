// The GB18030 mapping tables behind Gbk::encode() and Gbk::decode(): the
// two-byte codes as one table, the four-byte codes of the Basic Multilingual
// Plane as ranges of consecutive characters, and the few characters whose
// encoding the two would not give. Generated once from the system's converter
// by tools/gb18030_tables.cpp into gb18030_tables.cpp; the four-byte codes
// of the other planes follow from a formula and need no table.
#pragma once

#include <cstdint>

namespace Gb18030Tables {

// Lead bytes 0x81..0xFE, trail bytes 0x40..0x7E and 0x80..0xFE.
constexpr int TwoByteLeads = 126;
constexpr int TwoByteTrails = 190;
// The character of each two-byte code, by (lead - 0x81) * 190 + trail index.
extern const char16_t twoByte[TwoByteLeads * TwoByteTrails];

// Four-byte codes b1 b2 b3 b4 count from 0x81 0x30 0x81 0x30 as
// ((b1 - 0x81) * 10 + b2 - 0x30) * 1260 + (b3 - 0x81) * 10 + b4 - 0x30.
// The codes up to BmpFourByteEnd are characters of the Basic Multilingual
// Plane: range i starts at code `first` with character `character`, and runs
// to the next range's start.
struct FourByteRange
{
    std::uint32_t first;
    char16_t character;
};
constexpr std::uint32_t BmpFourByteEnd = 39420;
extern const FourByteRange fourByteRanges[];
extern const int fourByteRangeCount;

// Characters whose encoding is not the reverse of the tables above (the
// bytes, `length` of them).
struct EncodeException
{
    char16_t character;
    std::uint8_t length;
    std::uint8_t bytes[4];
};
extern const EncodeException encodeExceptions[];
extern const int encodeExceptionCount;

// The first four-byte code of the supplementary planes (U+10000).
constexpr std::uint32_t SupplementaryFirst = 189000;

} // namespace Gb18030Tables
