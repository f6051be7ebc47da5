#pragma once
// A byte buffer is a fixed array of 16-bit signed entries, each holding one
// byte value 0..255; the number of meaningful entries travels beside it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

using ByteValue = std::int16_t;
using ByteCount = std::int16_t;

template <std::size_t Entries>
using ByteBuffer = std::array<ByteValue, Entries>;

using ByteSpan = std::span<ByteValue>;
using ConstByteSpan = std::span<const ByteValue>;
