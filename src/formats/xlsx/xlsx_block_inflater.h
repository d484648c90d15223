// Inflating a large part on a thread of its own, block by block, a few
// blocks ahead of the reader.
#pragma once

#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>
#include <zip.h>

namespace Xlsx {

// Inflates a part on a thread of its own, a few blocks ahead of the reader:
// the reader scans one block while the next is inflated. A block has room
// before its text, so the reader can take it whole as its window with the
// unread end of the previous one put in front, rather than copy it.
class BlockInflater
{
public:
    static constexpr size_t kBlock = 1024 * 1024;
    static constexpr size_t kHeadroom = 64 * 1024;
    static constexpr size_t kAhead = 4; // blocks inflated and not yet taken

    struct Block
    {
        std::unique_ptr<char[]> data; // kHeadroom + kBlock bytes
        size_t begin = kHeadroom;     // the text not yet taken
        size_t end = kHeadroom;
    };

    // The file is read only by the thread from here on.
    bool start(zip_file_t *file)
    {
        m_file = file;
        try {
            m_thread = std::jthread([this] { run(); });
        } catch (const std::system_error &) {
            return false;
        }
        return true;
    }

    ~BlockInflater()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    // As zip_fread(): bytes copied, 0 at the end of the part, -1 on failure.
    zip_int64_t read(char *out, size_t size)
    {
        size_t copied = 0;
        while (copied < size) {
            if (m_current.begin == m_current.end) {
                const int got = next(m_current);
                if (got < 0)
                    return -1;
                if (got == 0)
                    break;
            }
            const size_t step = std::min(size - copied, m_current.end - m_current.begin);
            std::memcpy(out + copied, m_current.data.get() + m_current.begin, step);
            copied += step;
            m_current.begin += step;
        }
        return zip_int64_t(copied);
    }

    // The next text as a whole block, its headroom free: 1, 0 at the end of
    // the part, -1 on failure. The block goes back with giveBack().
    int take(Block &block)
    {
        if (m_current.begin != m_current.end) {
            block = std::move(m_current);
            m_current = Block();
            return 1;
        }
        return next(block);
    }

    void giveBack(Block block)
    {
        if (!block.data)
            return;
        const std::lock_guard lock(m_mutex);
        m_spare.push_back(std::move(block));
        m_changed.notify_all();
    }

private:
    // Waits for the next inflated block; the one in `block` goes back.
    int next(Block &block)
    {
        std::unique_lock lock(m_mutex);
        if (block.data)
            m_spare.push_back(std::move(block));
        block = Block();
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return !m_full.empty() || m_finished; });
        if (m_full.empty())
            return m_failed ? -1 : 0;
        block = std::move(m_full.front());
        m_full.pop_front();
        return 1;
    }

    void run()
    {
        for (;;) {
            Block block;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [this] { return m_stop || m_full.size() < kAhead; });
                if (m_stop)
                    return;
                if (!m_spare.empty()) {
                    block = std::move(m_spare.back());
                    m_spare.pop_back();
                }
            }
            if (!block.data)
                block.data.reset(new (std::nothrow) char[kHeadroom + kBlock]);
            const zip_int64_t got = block.data ? zip_fread(m_file, block.data.get() + kHeadroom, kBlock) : -1;
            const std::lock_guard lock(m_mutex);
            if (got <= 0) {
                m_failed = got < 0;
                m_finished = true;
                m_changed.notify_all();
                return;
            }
            block.begin = kHeadroom;
            block.end = kHeadroom + size_t(got);
            m_full.push_back(std::move(block));
            m_changed.notify_all();
        }
    }

    zip_file_t *m_file = nullptr;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Block> m_full;
    std::vector<Block> m_spare;
    bool m_finished = false;
    bool m_failed = false;
    bool m_stop = false;
    Block m_current;       // the block being copied from, the reader's own
    std::jthread m_thread; // last: stopped before the rest goes
};

} // namespace Xlsx
