// The CRC-32 that archive members carry.
#pragma once

#include <cstddef>
#include <cstdint>

// CRC-32 (reflected polynomial 0xEDB88320, initial value and final complement 0xFFFFFFFF).
uint32_t rarCrc32(const void* data, size_t size);
