/*
 * Builds plain value records for the command library from the device instance and a band surface.
 * page_record starts from job_record and adds the size fields, so a setting added to the job
 * record reaches both. Nothing here changes the instance.
 */
#include "job_records.h"

#include "geometry.h"

namespace m3::gdrv {
namespace {

constexpr std::size_t kTitleUnits = 127;
constexpr std::uint16_t kDriverWritesTwo = 2;

}  // namespace

JobPageInfo job_record(const DeviceInstance& d) {
    const PublicDevmode& pub = d.devmode.Public;
    const PrivateDevmode& priv = d.devmode.Private;
    // Value initialisation zeroes the record, so the size pairs stay zero in a job record.
    JobPageInfo r{};
    r.SpecVersion = pub.dmSpecVersion;
    r.MediaType = pub.dmMediaType;
    // The same dmPrintQuality value also goes into PrintQuality below; a device mode that sets
    // dmYResolution keeps its horizontal resolution there.
    r.XResolution = pub.dmPrintQuality;
    r.YResolution = pub.dmYResolution;
    r.Orientation = pub.dmOrientation;
    r.PaperSize = pub.dmPaperSize;
    r.PaperLength = pub.dmPaperLength;
    r.PaperWidth = pub.dmPaperWidth;
    r.OutputPaperSize = priv.OutputPaperSize;
    r.OutputPaperLength = priv.OutputPaperLength;
    r.OutputPaperWidth = priv.OutputPaperWidth;
    r.Scale = pub.dmScale;
    r.Copies = pub.dmCopies;
    r.Collate = pub.dmCollate;
    r.DefaultSource = pub.dmDefaultSource;
    r.PrintQuality = pub.dmPrintQuality;
    r.Color = pub.dmColor;
    r.Duplex = pub.dmDuplex;
    r.PrintKind = priv.PrintKind;
    r.Metric = priv.Metric;
    r.AspectRatio = priv.AspectRatio;
    r.NupSetting = priv.NupSetting;
    r.NupOrder = priv.NupOrder;
    r.Align = priv.Align;
    r.Frame = priv.Frame;
    r.PageOrder = priv.PageOrder;
    r.Reserved33 = 0;
    r.Reserved34 = kDriverWritesTwo;
    r.Reserved35 = kDriverWritesTwo;
    r.CommentMode = kDriverWritesTwo;
    r.MirrorPrint = priv.MirrorPrint;
    r.Preview = priv.Preview;
    r.PreviewPage = priv.PreviewPage;
    r.UseEMF = static_cast<std::int16_t>(priv.UseEMF);
    if (d.document_name != nullptr) {
        // A name of 200 units is cut to its first 127, and a null name leaves the title as the
        // zeros from the initialisation.
        for (std::size_t i = 0; i < kTitleUnits && d.document_name[i] != 0; ++i) {
            r.DocumentTitle[i] = d.document_name[i];
        }
    }
    return r;
}

JobPageInfo page_record(const DeviceInstance& d) {
    JobPageInfo r = job_record(d);
    r.DeviceExtent = SizePair{d.page_width, d.page_height};
    // Both paper records exist: an instance is not made without them.
    const PageSizes sizes = page_sizes(d.paper, d.output_paper, d.devmode.Private.Frame);
    r.SourceArea = sizes.source_area;
    r.SourceArea16 = sizes.source_area16;
    r.ImageSize = sizes.image_size;
    r.ImageSize16 = sizes.image_size16;
    r.FittedSize = sizes.fitted;
    return r;
}

BandInfo band_record(const SURFOBJ& band) {
    BandInfo info{};
    info.Width = band.size.cx;
    info.Height = band.size.cy;
    // Rows are taken as packed without padding: a band 101 pixels wide gets a stride of 303 bytes,
    // not 304. The surface must already have this layout, as no stride is read from it.
    info.Stride = band.size.cx * 3;
    info.Bits = band.scan0;
    return info;
}

}  // namespace m3::gdrv
