#pragma once
// Plays the graphics engine's part for the driver: takes the entry table from
// DrvEnableDriver, creates the device and its instance, enables the band surface and
// runs documents and pages with the banding loop, in the platform's order.
#include <cstdint>
#include <map>
#include <vector>

#include "support/devmode_fixture.h"
#include "Core2k/Graphics/ddi.h"
#include "common/driver_devmode.h"
#include "common/gdi_default32.h"
#include "engine/engine.h"

namespace m3test {

// The job settings record as the model's defaults leave it (postcard, 300 dpi).

class EngineHarness {
public:
    // The destructor disables the driver again when `disable_driver` is given.
    explicit EngineHarness(DrvEnableDriverFn enable_driver, DrvDisableDriverFn disable_driver = nullptr);
    ~EngineHarness();
    EngineHarness(const EngineHarness&) = delete;
    EngineHarness& operator=(const EngineHarness&) = delete;

    bool driver_enabled() const { return enabled_; }
    const DRVENABLEDATA& enable_data() const { return data_; }
    template <typename Fn>
    Fn entry(std::uint32_t index) const {
        auto it = entries_.find(index);
        return it == entries_.end() ? nullptr : reinterpret_cast<Fn>(it->second);
    }

    // DrvEnablePDEV and DrvCompletePDEV on a new engine device; false when no instance.
    bool enable_pdev(m3::DriverDevmode& devmode, std::uintptr_t printer,
                     const char16_t* device_name = u"M3 Photo");
    // DrvEnableSurface; the surface is locked for the document and page calls.
    bool enable_surface();
    void set_abort_query(EngAbortQueryFn query, void* context);

    int start_doc(const char16_t* name, std::uint32_t job_id);
    // DrvStartPage, then the banding loop (each band drawn with a grey bar), then
    // DrvSendPage. False as soon as an entry fails; the origins of the bands are kept.
    bool print_page();
    int end_doc();
    // Disables surface and instance (also done by the destructor).
    void disable();

    // Moves the running document to a fresh instance, the way the platform does on a
    // device-mode change: a new instance, DrvResetPDEV, the old one disabled.
    bool reset(m3::DriverDevmode& devmode, std::uintptr_t printer);

    DHPDEV instance() const { return instance_; }
    SURFOBJ* surface() const { return surface_; }
    HDEV device() const { return device_; }
    const m3::GDIDefault32& caps() const { return caps_; }
    const DEVINFO& devinfo() const { return devinfo_; }
    const std::vector<EngPoint>& band_origins() const { return origins_; }
    const std::vector<int>& band_results() const { return band_results_; }

private:
    void disable_surface_and_pdev();

    DrvDisableDriverFn disable_driver_ = nullptr;
    DRVENABLEDATA data_{};
    bool enabled_ = false;
    std::map<std::uint32_t, void*> entries_;
    HDEV device_ = nullptr;
    DHPDEV instance_ = nullptr;
    HSURF surface_handle_ = nullptr;
    SURFOBJ* surface_ = nullptr;
    m3::GDIDefault32 caps_{};
    DEVINFO devinfo_{};
    std::vector<EngPoint> origins_;
    std::vector<int> band_results_;
};

}  // namespace m3test
