#include "platform/hostdb/engine/WriterTurn.h"

#include <chrono>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hostdb {

namespace {

using namespace std::chrono_literals;

// An announcement older than this is no longer a waiter: a waiter renews it
// at every retry, about each millisecond, when it gets the processor.
constexpr auto kFresh = 50ms;
// The longest a session lets others go first before it takes the lock.
constexpr auto kMostYield = 250ms;
constexpr auto kStep = 500us;

std::int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::int64_t newToken() {
    static std::atomic<std::int64_t> sessions{0};
    return (static_cast<std::int64_t>(getpid()) << 24) | (++sessions & 0xffffff);
}

}  // namespace

WriterTurn::WriterTurn(const std::string& folder) : token_(newToken()) {
    const std::string file = (std::filesystem::path(folder) / "WRITE_TURN.shm").string();
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return;   // a folder that cannot take the file: no turns
    struct stat st {};
    if (fstat(fd, &st) == 0 && st.st_size < static_cast<off_t>(sizeof(Shared)) &&
        ftruncate(fd, sizeof(Shared)) != 0) {
        ::close(fd);
        return;
    }
    void* mapped = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    if (mapped != MAP_FAILED)
        shared_ = static_cast<Shared*>(mapped);
}

WriterTurn::~WriterTurn() {
    if (shared_)
        munmap(shared_, sizeof(Shared));
}

void WriterTurn::waiting() {
    if (!shared_)
        return;
    shared_->waiter.store(token_, std::memory_order_relaxed);
    shared_->lastWaitNs.store(nowNs(), std::memory_order_release);
}

void WriterTurn::tookTheLock() {
    if (!shared_ || shared_->waiter.load(std::memory_order_relaxed) != token_)
        return;
    std::int64_t last = shared_->lastWaitNs.load(std::memory_order_relaxed);
    // Withdrawn only when no other waiter announced since.
    if (shared_->waiter.load(std::memory_order_relaxed) == token_)
        shared_->lastWaitNs.compare_exchange_strong(last, 0, std::memory_order_release);
}

void WriterTurn::letWaitersGoFirst() {
    if (!shared_)
        return;
    const std::int64_t start = nowNs();
    const std::int64_t fresh = std::chrono::nanoseconds(kFresh).count();
    const std::int64_t most = std::chrono::nanoseconds(kMostYield).count();
    for (;;) {
        const std::int64_t last = shared_->lastWaitNs.load(std::memory_order_acquire);
        const std::int64_t now = nowNs();
        if (now - last >= fresh || now - start >= most || shared_->waiter.load(std::memory_order_relaxed) == token_)
            return;
        std::this_thread::sleep_for(kStep);
    }
}

}  // namespace hostdb
