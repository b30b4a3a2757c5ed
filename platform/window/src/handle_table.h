#pragma once
// Checked handles: a handle's value packs a kind tag, a generation and a slot number, so
// a stale handle (its slot reused or freed) or a foreign value is refused by lookup.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace host::win::detail {

template <typename Object>
class HandleTable {
public:
    explicit HandleTable(std::uint8_t tag) : tag_(tag) {}

    // 0 when the table is full.
    std::uintptr_t add(std::unique_ptr<Object> object) {
        std::lock_guard lock(mutex_);
        std::uint32_t slot;
        if (!free_.empty()) {
            slot = free_.back();
            free_.pop_back();
        } else {
            if (slots_.size() >= kMaxSlots) return 0;
            slot = static_cast<std::uint32_t>(slots_.size());
            slots_.push_back({});
        }
        Slot& s = slots_[slot];
        s.object = std::move(object);
        return encode(slot, s.generation);
    }

    // The object, or nullptr for a stale or foreign handle.
    Object* find(std::uintptr_t handle) const {
        std::lock_guard lock(mutex_);
        std::uint32_t slot;
        std::uint32_t generation;
        if (!decode(handle, slot, generation)) return nullptr;
        const Slot& s = slots_[slot];
        return s.generation == generation ? s.object.get() : nullptr;
    }

    // Takes the object out; the handle is stale from now on.
    std::unique_ptr<Object> remove(std::uintptr_t handle) {
        std::lock_guard lock(mutex_);
        std::uint32_t slot;
        std::uint32_t generation;
        if (!decode(handle, slot, generation) || slots_[slot].generation != generation || !slots_[slot].object)
            return nullptr;
        Slot& s = slots_[slot];
        std::unique_ptr<Object> object = std::move(s.object);
        s.generation = (s.generation + 1) & kGenerationMask;
        if (s.generation == 0) s.generation = 1;
        free_.push_back(slot);
        return object;
    }

    template <typename F>
    void for_each(F&& f) const {
        std::lock_guard lock(mutex_);
        for (std::size_t i = 0; i < slots_.size(); ++i)
            if (slots_[i].object) f(encode(static_cast<std::uint32_t>(i), slots_[i].generation), *slots_[i].object);
    }

private:
    // Value layout (32 bits, so it survives a 32-bit field): tag in bits 28..31,
    // generation in 17..27, slot in 1..16, bit 0 clear.
    static constexpr std::uint32_t kGenerationMask = 0x7FF;
    static constexpr std::uint32_t kMaxSlots = 0xFFFF;
    struct Slot {
        std::unique_ptr<Object> object;
        std::uint32_t generation = 1;
    };
    std::uintptr_t encode(std::uint32_t slot, std::uint32_t generation) const {
        return (static_cast<std::uintptr_t>(tag_ & 0x0F) << 28) | (static_cast<std::uintptr_t>(generation) << 17) |
               (static_cast<std::uintptr_t>(slot) << 1);
    }
    bool decode(std::uintptr_t handle, std::uint32_t& slot, std::uint32_t& generation) const {
        if (handle > 0xFFFFFFFFu || (handle >> 28) != (tag_ & 0x0Fu) || (handle & 1) != 0) return false;
        slot = static_cast<std::uint32_t>((handle >> 1) & 0xFFFF);
        generation = static_cast<std::uint32_t>((handle >> 17) & kGenerationMask);
        return slot < slots_.size();
    }

    std::uint8_t tag_;
    mutable std::mutex mutex_;
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;
};

}  // namespace host::win::detail
