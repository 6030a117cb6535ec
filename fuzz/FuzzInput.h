#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// What every libFuzzer target here shares: the input as Qt bytes or text, the first byte split off
// as a choice of how the rest is read, and the check that aborts (a finding) when a reader breaks
// one of its promises.
namespace fuzz {

inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

inline QString text(const uint8_t *data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}

// The first byte of the input (0 without one); data and size then describe the rest.
inline uint8_t takeChoice(const uint8_t *&data, size_t &size)
{
    if (size == 0)
        return 0;
    const uint8_t choice = data[0];
    ++data;
    --size;
    return choice;
}

inline void require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace fuzz
