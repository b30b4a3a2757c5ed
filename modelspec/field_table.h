#pragma once
// Records whose fields are plain keys of one section are described as a table: key,
// offset in the record and value form. One reader walks the table, so adding a field
// is one line, and the compiler checks that every field lies inside its record.
#include <cstddef>
#include <span>

#include "modelspec/record_fields.h"
#include "modelspec/spec_store.h"

namespace m3::spec {

// True when every field of the table lies inside a record of `size` bytes.
constexpr bool fields_fit(std::span<const FieldSpec> fields, std::size_t size) {
    for (const FieldSpec& f : fields) {
        if (f.key == nullptr || field_width(f) == 0 || f.offset + field_width(f) > size) {
            return false;
        }
    }
    return true;
}

// Stores every key of the table that the section holds, in table order; absent keys
// (and hexadecimal values that are not "0x...") leave the record's bytes as they are.
void read_fields(const Section& section, std::span<const FieldSpec> fields, std::span<std::byte> record);

}  // namespace m3::spec
