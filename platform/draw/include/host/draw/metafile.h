#pragma once
// Recording enhanced metafiles: a target whose drawing becomes EMF records.
//
//     MetafileRecorder mf(reference, frame);   // frame in 0.01 mm
//     DeviceContext dc(mf);
//     ... draw ...
//     auto bytes = mf.close();                 // header completed, EMR_EOF appended
//
// Logical units are the reference device's pixels. What is recorded: EMR_STRETCHDIBITS
// (DIBs and bitmaps, SRCCOPY), EMR_GRADIENTFILL, the clip records (EMR_INTERSECTCLIPRECT,
// EMR_EXTSELECTCLIPRGN, and a path between EMR_BEGINPATH and EMR_ENDPATH selected with
// EMR_SELECTCLIPPATH), fills as an opaque EMR_EXTTEXTOUTW without text, lines with a
// pen (EMR_CREATEPEN, EMR_SELECTOBJECT, EMR_MOVETOEX, EMR_LINETO, EMR_DELETEOBJECT),
// polygons (EMR_POLYGON with a brush), text (EMR_EXTCREATEFONTINDIRECTW, EMR_EXTTEXTOUTW),
// icons (EMR_ALPHABLEND of a 32-bit DIB), EMR_SAVEDC / EMR_RESTOREDC.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "host/draw/target.h"
#include "host/draw/types.h"
#include "host/result.h"

namespace host::draw {

// The reference context a memory metafile is made on: its size in pixels and in
// millimetres (so its resolution).
struct HOST_DRAW_API ReferenceDevice {
    Size pixels{4960, 7016};
    Size millimeters{420, 594};
    // A printer page of `pixels` at `dpi`.
    static ReferenceDevice at_dpi(Size pixels, int dpi);
};

class HOST_DRAW_API MetafileRecorder final : public Target {
public:
    // frame: the picture's extent in 0.01 mm, as written to the header; an empty frame
    // is taken from the drawn bounds when closing.
    MetafileRecorder(const ReferenceDevice& reference, const Rect& frame);

    // Completes the header and ends the metafile; drawing after it records nothing.
    // A second close is an error.
    Result<std::vector<std::uint8_t>> close();
    bool closed() const { return closed_; }

    Size extent() const override { return reference_.pixels; }
    void fill_rect(const DcState& state, const Rect& rect, Rgb color) override;
    void line(const DcState& state, Point from, Point to) override;
    void polygon(const DcState& state, std::span<const Point> points) override;
    void text(const DcState& state, Point origin, std::u32string_view text) override;
    void stretch_dib(const DcState& state, const Rect& dest, const Rect& src, const DibView& dib) override;
    void icon(const DcState& state, Point at, const Icon& icon) override;
    void gradient(const DcState& state, std::span<const GradientVertex> vertices,
                  std::span<const std::uint32_t> mesh, GradientMode mode) override;
    void clip_changed(const DcState& state, const ClipChange& change) override;
    void state_saved() override;
    void state_restored() override;

private:
    void record(std::uint32_t type, std::span<const std::uint8_t> body);
    void bound(const DcState& state, const Rect& device_rect);
    void use_pen(const Pen& pen);
    void use_brush(std::optional<Rgb> brush);
    void use_font(const Font& font);
    void use_text_colors(const DcState& state);
    void use_background_color(Rgb color);
    void forget_selections();

    ReferenceDevice reference_;
    Rect frame_;
    std::vector<std::uint8_t> bytes_;
    std::uint32_t records_ = 0;
    std::optional<Rect> bounds_;  // inclusive extent of what was drawn
    bool closed_ = false;
    // What the recorded context has selected, so that unchanged state is not recorded
    // again; forgotten at a restore, where the player's state jumps back.
    std::optional<Pen> pen_;
    std::optional<std::optional<Rgb>> brush_;
    std::optional<Font> font_;
    std::optional<Rgb> text_color_;
    std::optional<Rgb> background_color_;
    std::optional<Background> background_mode_;
};

}  // namespace host::draw
