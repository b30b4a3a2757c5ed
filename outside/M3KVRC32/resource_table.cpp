// GetResourceTable: the registered templates and strings and the generated images as
// plain sorted tables. An id registered twice keeps its first record and is counted.
#include <algorithm>
#include <set>
#include <vector>

#include "host/api.h"
#include "host/export_guard.h"
#include "outside/M3KVRC32/generated_images.h"
#include "outside/M3KVRC32/registry.h"

namespace {

using host::win::ResourceDialog;
using host::win::ResourceString;
using host::win::ResourceTable;

// Filtering has to come before the sort: std::sort does not keep equal ids in order, so sorting
// first could lose track of which record was registered first. Ids 200, 100, 200 give 100, 200 and
// add one to duplicates, which is never reset here, so both calls in Tables share one total.
template <typename Record>
std::vector<Record> without_duplicates(const std::vector<Record>& records, std::uint32_t& duplicates) {
    std::vector<Record> kept;
    std::set<int> seen;
    for (const Record& r : records) {
        if (seen.insert(r.id).second) {
            kept.push_back(r);
        } else {
            ++duplicates;
        }
    }
    std::sort(kept.begin(), kept.end(), [](const Record& a, const Record& b) { return a.id < b.id; });
    return kept;
}

// The table holds raw pointers into the two vectors beside it, so the vectors must not change once
// the pointers are taken, and a copied Tables would still point into the original.
struct Tables {
    std::vector<ResourceDialog> dialogs;
    std::vector<ResourceString> strings;
    ResourceTable table;

    Tables() {
        std::uint32_t duplicates = 0;
        dialogs = without_duplicates(m3kvrc::registered_dialogs(), duplicates);
        strings = without_duplicates(m3kvrc::registered_strings(), duplicates);
        table.dialogs = dialogs.data();
        table.dialog_count = static_cast<std::uint32_t>(dialogs.size());
        table.strings = strings.data();
        table.string_count = static_cast<std::uint32_t>(strings.size());
        table.icons = m3kvrc::kGeneratedIcons;
        table.icon_count = m3kvrc::kGeneratedIconCount;
        table.bitmaps = m3kvrc::kGeneratedBitmaps;
        table.bitmap_count = m3kvrc::kGeneratedBitmapCount;
        table.duplicate_count = duplicates;
    }
};

}  // namespace

M3_EXPORT const ResourceTable* GetResourceTable() {
    return host::guard_export(static_cast<const ResourceTable*>(nullptr), [] {
        // Built on the first call and reused after that; a registration made later does not show
        // up in the table.
        static const Tables tables;
        return &tables.table;
    });
}
