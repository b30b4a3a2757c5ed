#pragma once
// A job's IPP attributes turned into the settings the package prints with. Vendor
// attributes carry the image settings; each has its range from the model. Everything
// here is plain data so the translation can be checked without a server.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/result.h"
#include "model_caps.h"

namespace printerapp {

enum class PageOrientation { Auto, Portrait, Landscape };
enum class Scaling { Auto, AutoFit, Fill, Fit, None };

// What the client asked for, in IPP terms.
struct JobRequest {
    std::string media_size;   // PWG media size name
    bool zero_margins = false;  // every media-col margin 0: borderless
    std::string media_type;   // media-type keyword, empty for the printer's default
    int copies = 1;
    bool monochrome = false;
    int orientation = 0;      // orientation-requested enum, 0 when not given
    Scaling scaling = Scaling::Auto;
    int resolution = 0;       // dots per inch, 0 when not given
    bool raster = false;      // the pages come laid out already (PWG or Apple raster)
    std::map<std::string, std::string, std::less<>> vendor;  // vendor attribute values
};

// What the package is asked to print.
struct PrintSettings {
    std::int16_t paper = 0;   // output paper code; the page is laid out for it too
    std::int16_t media = 0;   // media kind code
    int quality = 0;          // dots per inch
    bool border = false;
    bool color = true;
    int copies = 1;
    PageOrientation orientation = PageOrientation::Auto;
    bool keep_aspect = true;
    ImageSettings image;
};

// The vendor attributes, in the order the web interface lists them.
enum class VendorKind { Range, Boolean };
struct VendorAttribute {
    const char* name;
    VendorKind kind;
    int low;
    int high;
};
std::vector<VendorAttribute> vendor_attributes(const ModelCaps& caps);
// The model's default of a vendor attribute, as IPP text ("12", "true").
std::string vendor_default(const ModelCaps& caps, std::string_view name);
// nullopt when `value` is a value the attribute takes, else why not.
std::optional<std::string> check_vendor_value(const ModelCaps& caps, std::string_view name, std::string_view value);

// The job's settings; an error names the attribute and value the model cannot print.
host::Result<PrintSettings> settings_for(const ModelCaps& caps, const JobRequest& request);

}  // namespace printerapp
