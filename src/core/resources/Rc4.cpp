#include "core/resources/Rc4.h"

#include <utility>

#ifndef QOR_ARCHIVE_KEY
#error "QOR_ARCHIVE_KEY must be set by the build"
#endif

namespace qx
{

void Rc4::init(const void* keyBytes, size_t length, int newInterval)
{
    interval = newInterval;
    const auto* bytes = static_cast<const uint8_t*>(keyBytes);
    key.assign(bytes, bytes + length);
    schedule();
}

void Rc4::schedule()
{
    for (int n = 0; n < 256; ++n)
        state[n] = static_cast<uint8_t>(n);

    if (!key.empty())
    {
        uint32_t k = 0;
        for (size_t n = 0; n < 256; ++n)
        {
            k = (k + state[n] + key[n % key.size()]) & 0xff;
            std::swap(state[n], state[k]);
        }
    }
    i = j = 0;
    count = 0;
}

void Rc4::process(uint8_t* buffer, size_t length)
{
    for (size_t n = 0; n < length; ++n)
    {
        i = (i + 1) & 0xff;
        j = (j + state[i]) & 0xff;
        std::swap(state[i], state[j]);
        const uint8_t k = state[(state[i] + state[j]) & 0xff];

        ++count;
        if (interval != 0 && count % static_cast<uint32_t>(interval) == 0)
            schedule();

        buffer[n] ^= k;
    }
}

const std::vector<uint8_t>& archiveKey()
{
    static const std::vector<uint8_t> key = []
    {
        // Built at run time from the hex text of the build setting.
        const char* hex = QOR_ARCHIVE_KEY;
        const auto nibble = [](char c) -> int
        {
            if (c >= '0' && c <= '9')
                return c - '0';
            if (c >= 'a' && c <= 'f')
                return c - 'a' + 10;
            if (c >= 'A' && c <= 'F')
                return c - 'A' + 10;
            return 0;
        };
        std::vector<uint8_t> bytes;
        for (size_t n = 0; hex[n] != 0 && hex[n + 1] != 0; n += 2)
            bytes.push_back(static_cast<uint8_t>(nibble(hex[n]) * 16 + nibble(hex[n + 1])));
        return bytes;
    }();
    return key;
}

} // namespace qx
