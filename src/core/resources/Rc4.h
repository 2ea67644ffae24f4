#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qx
{

// The stream cipher of the resource archives, with an optional re-key after every `interval` bytes.
// Enciphering and deciphering are the same operation.
class Rc4
{
public:
    void init(const void* key, size_t length, int interval);
    void process(uint8_t* buffer, size_t length);

private:
    void schedule();

    uint8_t state[256]{};
    uint32_t i = 0;
    uint32_t j = 0;
    uint32_t count = 0;
    int32_t interval = 0;
    std::vector<uint8_t> key;
};

// The 16-byte key of the archives, from the build settings.
const std::vector<uint8_t>& archiveKey();

} // namespace qx
