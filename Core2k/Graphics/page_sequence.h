#pragma once
// The page sequence: the one owner of the order of a job. It starts and ends documents
// and pages, hands every finished band to the command library, and at each page's end
// asks the library for the page's pieces in their fixed order (preview, conversion, job
// header on the first page, page header, image data, page end) and gives their bytes
// to the output sink of the job's mode.
//
// It is a view of one device instance, made for the call being served; the instance
// holds all job state.
#include <cstdint>

#include "command_library_binding.h"
#include "device_instance.h"
#include "metafile/metafile_output.h"
#include "output_sink.h"
#include "spooler_output.h"

namespace m3::gdrv {

class PageSequence {
public:
    explicit PageSequence(DeviceInstance& d) : d_(d), spooler_(d) {}

    // The document and page calls, for a validated instance; each returns the entry
    // point's boolean.
    int start_document(const char16_t* document_name, std::uint32_t job_id);
    int start_page();
    int send_page(const SURFOBJ& surface);
    int end_document();

    // A band of the page has been drawn; it goes to the command library in raster mode.
    void band_drawn(const SURFOBJ& band);
    // The page's last band has been drawn: the page is closed; false when its metafile
    // could not be stored.
    bool page_drawn();

    // Sends what the job's sink holds.
    bool flush();

private:
    void start_job();
    void start_page_records();
    // Closes the page in raster mode; false when the preview cancelled the job.
    bool end_page();
    void end_job();
    void emit(const char* export_name, std::size_t capacity);
    OutputSink& sink();

    DeviceInstance& d_;
    SpoolerOutput spooler_;
    MetafileOutput metafile_;
};

}  // namespace m3::gdrv
