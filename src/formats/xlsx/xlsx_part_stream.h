// A part read as a stream: the window of its inflated text that a scanner
// walks, moved on and filled behind as the scanner asks, and a walk over a
// whole part with the tag scanner.
#pragma once

#include "worksheet_scanner.h"
#include "xlsx_block_inflater.h"
#include "xlsx_package.h"
#include "xlsx_text_encoding.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace Xlsx {

// A part read block by block: the window holds the text not yet read, and
// more is inflated behind it when the reader asks. The rare part in UTF-16
// or Latin-1 is read whole and converted.
class PartStream
{
public:
    static constexpr size_t kBlock = 1024 * 1024;

    PartStream() = default;
    PartStream(const PartStream &) = delete;
    PartStream &operator=(const PartStream &) = delete;
    ~PartStream()
    {
        m_inflater.reset();
        if (m_file)
            zip_fclose(m_file);
    }

    // Inflates the rest on a thread of its own; the package must not be
    // used by this thread while the stream lives. Reading goes on on this
    // thread alone where no thread can be started.
    void inflateOnThread()
    {
        if (m_atEnd || m_inflater)
            return;
        m_inflater = std::make_unique<BlockInflater>();
        if (!m_inflater->start(m_file))
            m_inflater.reset();
    }

    bool open(const Package &package, const std::string &name)
    {
        m_file = package.openFile(name);
        if (!m_file)
            return false;
        // A small part needs no large window.
        m_capacity = std::clamp<size_t>(package.statedSize(name) + 1, 4096, 2 * kBlock);
        m_buffer.reset(new (std::nothrow) char[m_capacity]);
        m_begin = m_buffer.get();
        if (!m_buffer || !read())
            return false;
        if (!needsConversion(begin(), m_size))
            return true;
        while (!m_atEnd) {
            if (!grow(m_capacity * 2) || !read())
                return false;
        }
        m_encoding = convertToUtf8(m_buffer, m_size);
        m_begin = m_buffer.get();
        m_capacity = m_size;
        return m_buffer != nullptr;
    }

    const char *begin() const { return m_begin; }
    const char *end() const { return m_begin + m_size; }
    // Nothing more to read: the window ends where the part ends.
    bool atEnd() const { return m_atEnd; }
    // The inflating failed (damaged data, a wrong checksum).
    bool failed() const { return m_failed; }
    // What expat must assume in place of the declared encoding, or nullptr.
    const char *encoding() const { return m_encoding; }

    // Keeps [from, end()) at the front of the window and reads more behind
    // it, at least as much again as is kept when `doubling` (a unit that did
    // not fit is read again, and a long one must not cost a reading per
    // block); `from` is moved along. false at the end of the part or on
    // failure.
    bool more(const char *&from, bool doubling = false)
    {
        if (m_atEnd)
            return false;
        const size_t keep = size_t(end() - from);
        if (m_inflater && !doubling && keep <= BlockInflater::kHeadroom)
            return takeBlock(from, keep);
        if (m_block.data) {
            // The window leaves the block for the buffer.
            if (m_capacity < keep + kBlock) {
                std::unique_ptr<char[]> larger(new (std::nothrow) char[keep + kBlock]);
                if (!larger)
                    return fail();
                m_buffer = std::move(larger);
                m_capacity = keep + kBlock;
            }
            std::memcpy(m_buffer.get(), from, keep);
            m_inflater->giveBack(std::move(m_block));
            m_block = BlockInflater::Block();
        } else if (from != m_buffer.get()) {
            std::memmove(m_buffer.get(), from, keep);
        }
        m_begin = m_buffer.get();
        m_size = keep;
        const size_t room = doubling ? std::max(kBlock, keep) : kBlock;
        if (m_capacity - m_size < room && !grow(std::max(m_capacity * 2, m_size + room)))
            return false;
        from = begin();
        return read();
    }

private:
    bool fail()
    {
        m_failed = true;
        m_atEnd = true;
        return false;
    }

    // The next inflated block becomes the window, the kept text put in
    // its headroom.
    bool takeBlock(const char *&from, size_t keep)
    {
        BlockInflater::Block next;
        const int got = m_inflater->take(next);
        if (got < 0)
            return fail();
        if (got == 0) {
            m_atEnd = true;
            return true;
        }
        char *start = next.data.get() + next.begin - keep;
        std::memcpy(start, from, keep);
        m_inflater->giveBack(std::move(m_block));
        m_block = std::move(next);
        m_begin = start;
        m_size = keep + (m_block.end - m_block.begin);
        from = m_begin;
        return true;
    }

    bool grow(size_t capacity)
    {
        std::unique_ptr<char[]> larger(new (std::nothrow) char[capacity]);
        if (!larger)
            return fail();
        std::memcpy(larger.get(), m_begin, m_size);
        m_buffer = std::move(larger);
        m_begin = m_buffer.get();
        m_capacity = capacity;
        return true;
    }

    // Fills the window (in the buffer) up to its capacity.
    bool read()
    {
        while (m_size < m_capacity) {
            const zip_int64_t got = m_inflater
                                        ? m_inflater->read(m_buffer.get() + m_size, m_capacity - m_size)
                                        : zip_fread(m_file, m_buffer.get() + m_size, m_capacity - m_size);
            if (got < 0)
                return fail();
            if (got == 0) {
                m_atEnd = true;
                break;
            }
            m_size += size_t(got);
        }
        return true;
    }

    zip_file_t *m_file = nullptr;
    std::unique_ptr<BlockInflater> m_inflater;
    BlockInflater::Block m_block;     // holds the window when it is a block taken whole
    std::unique_ptr<char[]> m_buffer; // holds the window otherwise
    const char *m_begin = nullptr;
    size_t m_capacity = 0; // of the buffer
    size_t m_size = 0;
    bool m_atEnd = false;
    bool m_failed = false;
    const char *m_encoding = nullptr;
};

// A unit of the text (a row, a tag) larger than this is taken as damage
// rather than read on into memory: a row of cells of millions of characters
// each still fits.
constexpr size_t kLargestUnit = 64 * 1024 * 1024;

// Below this much text left in the window, more is read before the next unit.
constexpr size_t kLowWater = 64 * 1024;

// Walks a part held in a stream tag by tag, with the elements' nesting
// checked: from its start (a whole document), or from within its root
// element (the rest of a worksheet after the cell data). `onTag` sees every
// start and empty tag and returns Walk::Consumed when it has read the
// element to its end tag, Walk::Damaged when what it read is damaged.
enum class Walk : quint8 { Continue, Consumed, Damaged };
bool walkPart(PartStream &stream, const char *from, std::vector<std::string> open,
              const std::function<Walk(XmlTagScanner &, const XmlTagScanner::Tag &)> &onTag);

} // namespace Xlsx
