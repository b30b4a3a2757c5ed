#pragma once
// The PAPPL driver of the model: its capabilities for PAPPL's printer attributes, and
// job processing through the package for JPEG, PNG, PWG and Apple raster and the test
// page. The printer's stream reaches PAPPL's device only whole, after the package has
// printed every page and the job is still wanted.
#include <pappl/pappl.h>

#include "model_caps.h"

namespace printerapp {

inline constexpr const char* kDriverName = "m3-photo";
inline constexpr const char* kStreamFormat = "application/vnd.m3-stream";
inline constexpr const char* kTestPageFormat = "application/vnd.m3-test-page";

// The driver PAPPL lists ("m3-photo") and its callback, which fills a printer's
// capabilities from the model; install_driver must have run first in a server.
pappl_pr_driver_t* driver_list();
bool driver_callback(pappl_system_t* system, const char* driver_name, const char* device_uri, const char* device_id,
                     pappl_pr_driver_data_t* data, ipp_t** attrs, void* unused);

// What a printer of this driver reports beyond its driver data (its supplies); for
// every printer created or loaded.
void prepare_printer(pappl_printer_t* printer);

// Registers the driver, the document filters and the attribute checks on `system`.
// `caps` must outlive the system; `on_create` runs for every printer added.
void install_driver(pappl_system_t* system, const ModelCaps& caps, pappl_pr_create_cb_t on_create);

}  // namespace printerapp
