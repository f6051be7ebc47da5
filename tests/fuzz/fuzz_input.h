#pragma once
// A fuzzer's bytes read as the choices of one run: numbers in a range,
// yes or no, runs of bytes. Once the bytes are used up every choice is the
// smallest, so that any input, also an empty one, is a whole run.

#include <QByteArray>

#include <cstddef>
#include <cstdint>

class FuzzInput {
public:
    FuzzInput(const std::uint8_t *data, std::size_t size) : data_(data), size_(size) {}

    bool empty() const { return at_ >= size_; }

    unsigned byte() { return empty() ? 0 : data_[at_++]; }

    // A number from least to most, read from as few bytes as the range needs.
    long number(long least, long most)
    {
        const unsigned long span = static_cast<unsigned long>(most - least);
        unsigned long value = 0;
        for (unsigned long left = span; left > 0; left >>= 8)
            value = value << 8 | byte();
        return least + static_cast<long>(span == 0 ? 0 : value % (span + 1));
    }

    bool flag() { return byte() & 1; }

    // Up to `most` bytes as they stand, their count read first.
    QByteArray bytes(long most)
    {
        return take(static_cast<std::size_t>(number(0, most)));
    }

    // Everything not read yet.
    QByteArray rest() { return take(size_ - at_); }

private:
    QByteArray take(std::size_t count)
    {
        if (count > size_ - at_)
            count = size_ - at_;
        const QByteArray taken(reinterpret_cast<const char *>(data_ + at_), static_cast<qsizetype>(count));
        at_ += count;
        return taken;
    }

    const std::uint8_t *data_;
    std::size_t size_;
    std::size_t at_ = 0;
};
