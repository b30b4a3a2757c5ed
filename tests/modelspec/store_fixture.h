#pragma once
// Model files as text, parsed the way the library parses them.
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string_view>

#include "modelspec/spec_store.h"

namespace m3test {

inline std::optional<m3::spec::SpecStore> parse_text(std::string_view text) {
    return m3::spec::SpecStore::parse(
        std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// A store that must exist: the fixture text holds at least one line.
inline m3::spec::SpecStore store_of(std::string_view text) {
    auto store = parse_text(text);
    EXPECT_TRUE(store.has_value()) << "fixture holds no line";
    return store ? std::move(*store) : m3::spec::SpecStore();
}

}  // namespace m3test
