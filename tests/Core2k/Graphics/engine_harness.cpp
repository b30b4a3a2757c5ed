/*
 * Drives a printer driver through its entry table as the graphics engine would, and records what
 * each band call returned. The constructor collects the entries by index; enable_pdev,
 * enable_surface, start_doc, print_page and end_doc then have to run in that order, since each
 * uses the device, instance or locked surface left by an earlier one. Teardown goes the other way
 * and can be repeated. The entries point into the driver module, which must stay loaded as long as
 * the harness lives.
 */
#include "engine_harness.h"

#include <cstring>

namespace m3test {
namespace {

constexpr int kBandLimit = 1000;  // a band walk that never ends is a fault, not a hang

}  // namespace

EngineHarness::EngineHarness(DrvEnableDriverFn enable_driver, DrvDisableDriverFn disable_driver)
    : disable_driver_(disable_driver) {
    if (enable_driver == nullptr) {
        return;
    }
    enabled_ = enable_driver(0x20000, sizeof data_, &data_) != 0;
    // A null table leaves the map empty, and entry() then returns null for any index.
    for (std::uint32_t i = 0; data_.pdrvfn != nullptr && i < data_.c; ++i) {
        entries_[data_.pdrvfn[i].iFunc] = data_.pdrvfn[i].pfn;
    }
}

EngineHarness::~EngineHarness() {
    // The instance has to go while the driver is still enabled, so this comes before
    // disable_driver_.
    disable();
    if (disable_driver_ != nullptr) {
        disable_driver_();
    }
}

bool EngineHarness::enable_pdev(m3::DriverDevmode& devmode, std::uintptr_t printer, const char16_t* device_name) {
    device_ = EngCreateDevice();
    auto enable = entry<DrvEnablePDEVFn>(m3::gdrv::kIndexEnablePDEV);
    // Non-null placeholders for the pattern handles; nothing here reads them after the call.
    HSURF patterns[4] = {reinterpret_cast<HSURF>(1), reinterpret_cast<HSURF>(1), reinterpret_cast<HSURF>(1),
                         reinterpret_cast<HSURF>(1)};
    instance_ = enable(&devmode, u"", 4, patterns, sizeof caps_, &caps_, sizeof devinfo_, &devinfo_, device_,
                       device_name, printer);
    // device_ stays set on failure, and the next disable() or the destructor deletes it.
    if (instance_ == nullptr) {
        return false;
    }
    // From here the two sides know each other: the driver gets the engine's device handle, and the
    // engine gets the driver's instance.
    entry<DrvCompletePDEVFn>(m3::gdrv::kIndexCompletePDEV)(instance_, device_);
    EngSetDriverDevice(device_, instance_);
    EngDriverCallbacks callbacks{};
    // A function missing from the driver's table leaves its callback null.
    callbacks.dither_color = entry<EngDitherColorFn>(m3::gdrv::kIndexDitherColor);
    callbacks.bit_blt = entry<EngBitBltFn>(m3::gdrv::kIndexBitBlt);
    callbacks.copy_bits = entry<EngCopyBitsFn>(m3::gdrv::kIndexCopyBits);
    callbacks.stretch_blt = entry<EngStretchBltFn>(m3::gdrv::kIndexStretchBlt);
    callbacks.stretch_blt_rop = entry<EngStretchBltROPFn>(m3::gdrv::kIndexStretchBltROP);
    callbacks.fill_path = entry<EngFillPathFn>(m3::gdrv::kIndexFillPath);
    callbacks.stroke_path = entry<EngStrokePathFn>(m3::gdrv::kIndexStrokePath);
    callbacks.stroke_and_fill_path = entry<EngStrokeAndFillPathFn>(m3::gdrv::kIndexStrokeAndFillPath);
    callbacks.line_to = entry<EngLineToFn>(m3::gdrv::kIndexLineTo);
    callbacks.text_out = entry<EngTextOutFn>(m3::gdrv::kIndexTextOut);
    callbacks.gradient_fill = entry<EngGradientFillFn>(m3::gdrv::kIndexGradientFill);
    EngSetDriverCallbacks(device_, &callbacks);
    return true;
}

bool EngineHarness::enable_surface() {
    surface_handle_ = entry<DrvEnableSurfaceFn>(m3::gdrv::kIndexEnableSurface)(instance_);
    if (surface_handle_ == nullptr) {
        return false;
    }
    // The lock is held across all document and page calls until disable_surface_and_pdev releases
    // it.
    surface_ = EngLockSurface(surface_handle_);
    return surface_ != nullptr;
}

void EngineHarness::set_abort_query(EngAbortQueryFn query, void* context) {
    EngSetAbortQuery(device_, query, context);
}

int EngineHarness::start_doc(const char16_t* name, std::uint32_t job_id) {
    return entry<DrvStartDocFn>(m3::gdrv::kIndexStartDoc)(surface_, name, job_id);
}

bool EngineHarness::print_page() {
    // Both lists describe the latest page only.
    origins_.clear();
    band_results_.clear();
    if (entry<DrvStartPageFn>(m3::gdrv::kIndexStartPage)(surface_) == 0) {
        return false;
    }
    EngPoint origin{};
    if (entry<DrvStartBandingFn>(m3::gdrv::kIndexStartBanding)(surface_, &origin) == 0) {
        return false;
    }
    auto next = entry<DrvNextBandFn>(m3::gdrv::kIndexNextBand);
    // The driver ends the page by setting the origin to (-1, -1).
    for (int i = 0; i < kBandLimit && !(origin.x == -1 && origin.y == -1); ++i) {
        origins_.push_back(origin);
        // The page's drawing, played into the band at its origin: a bar across the top.
        BRUSHOBJ* grey = EngCreateSolidBrush(0x808080);
        // Page coordinates become band coordinates by subtracting the origin. With origin (0, 0)
        // the bar is (0, 0)-(64, 16); with origin (0, 1504) it is (0, -1504)-(64, -1488), wholly
        // above the band, so nothing of it shows there.
        const EngRect bar{-origin.x, -origin.y, -origin.x + 64, -origin.y + 16};
        EngDrawBitBlt(surface_, nullptr, nullptr, nullptr, nullptr, &bar, nullptr, nullptr, grey, nullptr, 0xF0F0);
        EngDeleteBrush(grey);
        const int ok = next(surface_, &origin);
        // Stored before the check, so a failing band's result is kept as the last element.
        band_results_.push_back(ok);
        if (ok == 0) {
            return false;
        }
    }
    return entry<DrvSendPageFn>(m3::gdrv::kIndexSendPage)(surface_) != 0;
}

int EngineHarness::end_doc() { return entry<DrvEndDocFn>(m3::gdrv::kIndexEndDoc)(surface_, 0); }

bool EngineHarness::reset(m3::DriverDevmode& devmode, std::uintptr_t printer) {
    HDEV new_device = EngCreateDevice();
    auto enable = entry<DrvEnablePDEVFn>(m3::gdrv::kIndexEnablePDEV);
    // Local records, so caps() and devinfo() go on reporting what enable_pdev received.
    m3::GDIDefault32 caps{};
    DEVINFO devinfo{};
    DHPDEV fresh = enable(&devmode, u"", 0, nullptr, sizeof caps, &caps, sizeof devinfo, &devinfo, new_device,
                          u"M3 Photo", printer);
    // The old device and instance are untouched so far, so the document can continue on them.
    if (fresh == nullptr) {
        EngDeleteDevice(new_device);
        return false;
    }
    // Both instances must be alive for this call, so the old one is disabled only afterwards. If
    // the driver refuses, the harness still switches to the new instance but returns false without
    // enabling its surface.
    const bool moved = entry<DrvResetPDEVFn>(m3::gdrv::kIndexResetPDEV)(instance_, fresh) != 0;
    disable_surface_and_pdev();
    // Set only now, because the teardown deletes whatever device_ holds and clears both members.
    device_ = new_device;
    instance_ = fresh;
    entry<DrvCompletePDEVFn>(m3::gdrv::kIndexCompletePDEV)(instance_, device_);
    EngSetDriverDevice(device_, instance_);
    return moved && enable_surface();
}

void EngineHarness::disable_surface_and_pdev() {
    if (surface_ != nullptr) {
        // Unlocked before the driver disables the surface behind it; the device goes last, as the
        // instance was created on it. The null checks let disable() be followed by the destructor.
        EngUnlockSurface(surface_);
        surface_ = nullptr;
    }
    if (instance_ != nullptr) {
        entry<DrvDisableSurfaceFn>(m3::gdrv::kIndexDisableSurface)(instance_);
        entry<DrvDisablePDEVFn>(m3::gdrv::kIndexDisablePDEV)(instance_);
        instance_ = nullptr;
    }
    surface_handle_ = nullptr;
    if (device_ != nullptr) {
        EngDeleteDevice(device_);
        device_ = nullptr;
    }
}

void EngineHarness::disable() { disable_surface_and_pdev(); }

}  // namespace m3test
