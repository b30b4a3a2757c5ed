#pragma once
// The base of every record reader. A reader holds one record (and the lists it owns),
// writes the record's built-in defaults when it is made, and fills it from the store
// on Read. It lives for one query; nothing is kept between queries.
#include <new>
#include <string_view>

#include "host/result.h"
#include "modelspec/spec_store.h"

namespace m3::spec {

// Why a reader could not fill its record. Both texts fit the string's own buffer, so
// reporting that memory ran out allocates nothing.
inline constexpr const char* kNoModelFile = "no model file";
inline constexpr const char* kOutOfMemory = "out of memory";

class SectionReader {
public:
    explicit SectionReader(const SpecStore* store) : store_(store) {}
    SectionReader(const SectionReader&) = delete;
    SectionReader& operator=(const SectionReader&) = delete;

    virtual ~SectionReader() = default;
    // Fills the record from the store. Fails without a store or when memory ran out (the
    // record then holds what was read so far); a missing section or key is no failure.
    virtual host::Status Read() = 0;
    virtual void SetDefaults() = 0;
    virtual const void* Data() const = 0;

protected:
    // The named section when it has entries; a builder reads nothing from an absent or
    // empty section and keeps its defaults.
    const Section* section(std::string_view name) const {
        const Section* s = store_ != nullptr ? store_->section(name) : nullptr;
        return s != nullptr && !s->empty() ? s : nullptr;
    }

    template <typename Body>
    host::Status read_with(Body body) {
        if (store_ == nullptr) {
            return host::Error{kNoModelFile};
        }
        try {
            body();
            return {};
        } catch (const std::bad_alloc&) {
            return host::Error{kOutOfMemory};
        }
    }

private:
    const SpecStore* store_;
};

}  // namespace m3::spec
