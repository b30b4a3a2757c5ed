// QZWPrintEMF: the playback module's entry, called by the graphics driver at the end of
// a metafile-mode document with the hand-off record. It answers 1 when the job printed,
// 0 when it did not (the driver relies on neither); why it failed goes to standard
// error, since nobody else is there to hear it.
#include <cstdio>

#include "common/emf_spool.h"
#include "host/api.h"
#include "host/export_guard.h"
#include "outside/VQEMF/playback.h"

M3_EXPORT int QZWPrintEMF(const m3::MetafileHandoff* handoff, std::uintptr_t /*reserved*/) {
    return host::guard_export(0, [&] {
        if (handoff == nullptr) {
            return 0;
        }
        if (auto played = vqemf::play_handoff(*handoff); !played) {
            std::fprintf(stderr, "VQEMF: job %u not printed: %s\n", static_cast<unsigned>(handoff->JobId),
                         played.message().c_str());
            return 0;
        }
        return 1;
    });
}
