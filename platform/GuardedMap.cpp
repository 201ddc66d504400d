/*
 * Maps files read-only and enters each map's address range in a fixed table, which a SIGBUS
 * handler searches to put zero pages where the file can no longer be read. Of installs the
 * handler, claims a slot, maps the file and then publishes the range; the destructor withdraws the
 * range and unmaps. A slot's start goes from 0 to kClaimed to the map's address and back to 0, and
 * that field alone decides whether the handler looks at the rest.
 */
#include "platform/GuardedMap.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// One guarded map. Set up by its owner (length, then start), read by the
// handler on any thread: only atomics, which a signal handler may touch.
struct Slot {
    std::atomic<std::uintptr_t> start{0};  // 0: free; kClaimed: being set up
    std::atomic<std::size_t> length{0};    // whole pages
    std::atomic<bool> cut{false};
};

// No map can start here, since mmap returns page-aligned addresses.
constexpr std::uintptr_t kClaimed = 1;

std::array<Slot, GuardedMap::kMostMaps> slots;
// A plain variable, because Install sets it before the handler that reads it is registered.
std::uintptr_t pageSize = 4096;
struct sigaction previous {};
bool installed = false;

void OnBus(int signal, siginfo_t* info, void* context)
{
    // The interrupted code may be about to read errno, and the mmap below can change it.
    const int savedErrno = errno;
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    for (Slot& slot : slots) {
        // Pairs with the release store in Of: a thread that sees the address also sees the length
        // stored before it.
        const std::uintptr_t start = slot.start.load(std::memory_order_acquire);
        if (start <= kClaimed) {
            continue;
        }
        const std::size_t length = slot.length.load(std::memory_order_relaxed);
        if (address < start || address >= start + length) {
            continue;
        }
        // Zeros from the faulting page to the map's end, in place: the read
        // that faulted runs again and finds them.
        const std::uintptr_t page = address & ~(pageSize - 1);
        // With 4096-byte pages, a map at 0x10000 of 0x4000 bytes and a fault at 0x12345, page is
        // 0x12000 and 0x2000 bytes are replaced. MAP_FIXED puts them over the old pages, so
        // pointers into the map stay valid.
        void* zeros = ::mmap(reinterpret_cast<void*>(page), start + length - page, PROT_READ,
                             MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        if (zeros == MAP_FAILED) {
            break;
        }
        slot.cut.store(true, std::memory_order_relaxed);
        errno = savedErrno;
        return;
    }
    // Not one of ours: as if this handler were not there.
    if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr) {
        previous.sa_sigaction(signal, info, context);
    } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
        previous.sa_handler(signal);
    } else {
        // The fault recurs on return and takes the default action.
        struct sigaction fallback {};
        fallback.sa_handler = SIG_DFL;
        sigemptyset(&fallback.sa_mask);
        ::sigaction(SIGBUS, &fallback, nullptr);
    }
    errno = savedErrno;
}

bool Install()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const long size = ::sysconf(_SC_PAGESIZE);
        if (size > 0) {
            pageSize = static_cast<std::uintptr_t>(size);
        }
        struct sigaction ours {};
        ours.sa_sigaction = OnBus;
        // SA_SIGINFO delivers the faulting address; SA_ONSTACK uses a thread's alternate stack
        // where it has one.
        ours.sa_flags = SA_SIGINFO | SA_RESTART | SA_ONSTACK;
        sigemptyset(&ours.sa_mask);
        installed = ::sigaction(SIGBUS, &ours, &previous) == 0;
    });
    return installed;
}

int ClaimSlot()
{
    for (std::size_t i = 0; i < slots.size(); ++i) {
        // Set anew for each slot, as a failed exchange overwrites it with the value found.
        std::uintptr_t expected = 0;
        if (slots[i].start.compare_exchange_strong(expected, kClaimed, std::memory_order_acq_rel)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace

std::optional<GuardedMap> GuardedMap::Of(int fd, std::size_t length, int& error)
{
    if (length == 0 || !Install()) {
        error = length == 0 ? EINVAL : ENOTSUP;
        return std::nullopt;
    }
    // Claimed before mapping, so a full table leaves nothing to unmap.
    const int slot = ClaimSlot();
    if (slot < 0) {
        error = EMFILE;
        return std::nullopt;
    }
    void* mapped = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapped == MAP_FAILED) {
        error = errno;
        slots[static_cast<std::size_t>(slot)].start.store(0, std::memory_order_release);
        return std::nullopt;
    }
    Slot& guarded = slots[static_cast<std::size_t>(slot)];
    // The slot may have served an earlier map that was cut.
    guarded.cut.store(false, std::memory_order_relaxed);
    // Rounded up to whole pages: 5000 bytes become 8192 with 4096-byte pages.
    guarded.length.store((length + pageSize - 1) & ~(pageSize - 1), std::memory_order_relaxed);
    // Stored last, as this makes the slot visible to the handler.
    guarded.start.store(reinterpret_cast<std::uintptr_t>(mapped), std::memory_order_release);
    return GuardedMap(static_cast<const std::byte*>(mapped), length, slot);
}

GuardedMap::GuardedMap(GuardedMap&& other) noexcept : data_(other.data_), length_(other.length_), slot_(other.slot_)
{
    // The slot now belongs to the new object; with -1 here the old one's destructor frees nothing
    // and its Cut() is false.
    other.data_ = nullptr;
    other.slot_ = -1;
}

GuardedMap::~GuardedMap()
{
    if (slot_ < 0) {
        return;
    }
    // Withdrawn before unmapping: once unmapped, the addresses may be given to another map, and a
    // fault there would match this old range.
    slots[static_cast<std::size_t>(slot_)].start.store(0, std::memory_order_release);
    ::munmap(const_cast<std::byte*>(data_), length_);
}

bool GuardedMap::Cut() const
{
    return slot_ >= 0 && slots[static_cast<std::size_t>(slot_)].cut.load(std::memory_order_relaxed);
}
