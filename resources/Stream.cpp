// MemoryStream: reads and seeks are bounded by the attached block, so a reader
// that follows a damaged length cannot leave the block.
#include "resources/Stream.h"

#include <cstdint>
#include <cstring>

void MemoryStream::attach(char* block, int size) {
    blockStart = block;
    blockEnd = block != nullptr && size > 0 ? block + size : block;
    position = block;
}

unsigned MemoryStream::read(void* dst, unsigned elementSize, unsigned count, void* /*handle*/) {
    if (elementSize == 0 || count == 0) {
        return 0;
    }
    if (blockStart == nullptr || position == nullptr || position < blockStart || position > blockEnd) {
        return 0;
    }
    size_t available = static_cast<size_t>(blockEnd - position);
    size_t fits = available / elementSize;
    size_t n = count < fits ? count : fits;
    if (n != 0) {
        std::memcpy(dst, position, n * elementSize);
        position += n * elementSize;
    }
    return static_cast<unsigned>(n);
}

unsigned MemoryStream::write(const void* /*src*/, unsigned elementSize, unsigned /*count*/, void* /*handle*/) {
    return elementSize;
}

int MemoryStream::seek(void* handle, int offset, int fromCurrent) {
    // Computed on addresses as integers: the target may lie outside the block.
    intptr_t from = reinterpret_cast<intptr_t>(fromCurrent != 0 ? position : static_cast<char*>(handle));
    intptr_t target = from + offset;
    if (blockStart != nullptr) {
        intptr_t start = reinterpret_cast<intptr_t>(blockStart);
        intptr_t end = reinterpret_cast<intptr_t>(blockEnd);
        if (target < start) {
            target = start;
        } else if (target > end) {
            target = end;
        }
        position = blockStart + (target - start);
    } else {
        position = reinterpret_cast<char*>(target);
    }
    return 0;
}

int MemoryStream::tell(void* handle) {
    return static_cast<int>(reinterpret_cast<intptr_t>(position) - reinterpret_cast<intptr_t>(handle));
}

int MemoryStream::eof(void* /*handle*/) { return 0; }
