// The read interface that the scene and mesh readers parse from, in the manner of
// the C file functions (every call names its data by a handle), and its cursor
// over a block in memory.
#pragma once

class Stream {
public:
    virtual ~Stream() = default;
    // Copies up to count elements of elementSize bytes to dst; returns how many
    // whole elements were copied.
    virtual unsigned read(void* dst, unsigned elementSize, unsigned count, void* handle) = 0;
    virtual unsigned write(const void* src, unsigned elementSize, unsigned count, void* handle) = 0;
    // Returns 0.
    virtual int seek(void* handle, int offset, int fromCurrent) = 0;
    // Byte position.
    virtual int tell(void* handle) = 0;
    virtual int eof(void* handle) = 0;
};

// A cursor over a block it does not own; the handle is the block's base address
// and positions are byte offsets from it. The block's bounds are given with
// attach() (or the two-argument constructor): a read never passes the end of
// the block, and a stream with no block attached reads nothing.
class MemoryStream : public Stream {
public:
    MemoryStream() = default;
    MemoryStream(char* block, int size) { attach(block, size); }
    ~MemoryStream() override = default;

    // Points the cursor at the start of the block of size bytes.
    void attach(char* block, int size);

    // Copies only whole elements that lie inside the block; returns their number.
    unsigned read(void* dst, unsigned elementSize, unsigned count, void* handle) override;
    // Writes nothing; returns elementSize.
    unsigned write(const void* src, unsigned elementSize, unsigned count, void* handle) override;
    // position = position + offset (fromCurrent nonzero) or handle + offset, kept
    // within the block; returns 0.
    int seek(void* handle, int offset, int fromCurrent) override;
    // position - handle.
    int tell(void* handle) override;
    // Returns 0.
    int eof(void* handle) override;

    char* position = nullptr;  // next byte to read

private:
    char* blockStart = nullptr;
    char* blockEnd = nullptr;  // one past the last byte
};
