#pragma once
// Bounds-guarded byte readers over a cursor (pointer and remaining count). Each
// takes what it needs, advances the pointer and reduces the count, or raises
// UTFDataEmptyException before consuming anything when the bytes are not there.

#include <cstdint>

// Value DecodeUtf8Char gives for an invalid sequence.
constexpr uint32_t kInvalidUtf8Char = 0xFFFFFFFFu;

uint32_t ReadU32LE(const uint8_t*& data, uint32_t& remaining);
uint32_t ReadU32BE(const uint8_t*& data, uint32_t& remaining);
uint16_t ReadU16LE(const uint8_t*& data, uint32_t& remaining);
uint16_t ReadU16BE(const uint8_t*& data, uint32_t& remaining);

// One UTF-8 sequence. A lead byte 0x80-0xBF or 0xF8-0xFF is invalid (one byte
// consumed); a byte that is not a continuation makes the sequence invalid and is
// left unread. Over-long forms are not rejected. Raises UTFDataEmptyException when
// the sequence that the lead byte announces is cut off by the end of the data.
uint32_t DecodeUtf8Char(const uint8_t*& data, uint32_t& remaining);
