/*
 * Runs one block through colour processing, in place on Destination. process_color validates the
 * record, decodes its settings, copies the pixels and converts their chroma if needed, then hands
 * over to the basic or the full route. The basic route uses fixed scene answers and a single
 * look-up pass. The full route measures the block first, derives its decisions and look-up grid
 * from that, and then applies the pixel passes in a fixed order, each working on the result of the
 * one before.
 */
#include "imageproc/color/color_processing.h"

#include <memory>

#include "imageproc/block_rule.h"
#include "imageproc/color/analysis_grid.h"
#include "imageproc/color/block_window.h"
#include "imageproc/color/cell_statistics.h"
#include "imageproc/color/chroma_conversion.h"
#include "imageproc/color/decisions.h"
#include "imageproc/color/direct_path.h"
#include "imageproc/color/distortion.h"
#include "imageproc/color/local_tone.h"
#include "imageproc/color/lookup_grid.h"
#include "imageproc/color/lookup_path.h"
#include "imageproc/color/noise_reduction.h"
#include "imageproc/color/scene_tests.h"
#include "imageproc/color/soft_focus.h"
#include "imageproc/color/texture.h"
#include "imageproc/color/tone_curve.h"
#include "imageproc/color/white_balance.h"
#include "imageproc/edge_level.h"

namespace m3::imageproc::color {
namespace {

constexpr std::uint8_t kFullColorMode = 1;

std::optional<TextureOverlay> texture_for(const ImageProcParam& p, const Settings& s) {
    return TextureOverlay::for_effect(s.effect, p.Width, p.ReferenceWidth, p.OrientationAngle);
}

// No analysis runs here, so pivot and gains keep their GridInputs defaults, and the distortion,
// soft focus, noise and local tone passes are left out.
std::uint32_t process_basic(const ImageProcParam& p, const BlockWindow& block, const Region& region,
                            const Settings& settings, const ShotFields& shot) {
    GridInputs in;
    in.settings = settings;
    // Claiming a sky stops decide from dropping the bluish correction for lack of one, so shooting
    // data and settings settle it. Claiming no skin means only a portrait scene type counts as a
    // portrait.
    in.decisions = decide({.skin = false, .sky = true}, shot, settings);
    // Black point 0 and white point 255 span the full range, as no darkest or brightest sample was
    // measured.
    in.tone_curve = build_tone_curve(0, 255, in.decisions.tone_strength);
    auto grid = std::make_unique<LookupGrid>();
    grid->build(in);
    apply_lookup_path(block.image, region, *grid, texture_for(p, settings), p.FirstRow);
    return end_of_block(p);
}

// All measuring must finish before the first pixel pass, because the passes overwrite the image
// that the analysis samples.
void process_full(const ImageProcParam& p, const BlockWindow& block, const Region& region, const Settings& settings,
                  const ShotFields& shot) {
    // Analysis of the block and the decisions drawn from it.
    const AnalysisGrid analysis = analyse_grid(block.image);
    const CellSummary summary = summarise_cells(analysis);
    const SceneResults scene{detect_skin(analysis), detect_sky(analysis)};
    const Decisions decisions = decide(scene, shot, settings);
    // The tone curve, the white-balance gains and the look-up grid built from them.
    GridInputs in;
    in.settings = settings;
    in.decisions = decisions;
    // Contrast turns about the block's own mean luminance, or about 128 if no cell was sampled.
    in.pivot = summary.mean_y;
    in.tone_curve = build_tone_curve(summary.black_point, summary.white_point, decisions.tone_strength);
    // Without this decision the gains stay at their defaults, for the grid and the direct path
    // alike.
    if (decisions.white_balance) in.gains = estimate_white_balance(analysis, summary);
    auto grid = std::make_unique<LookupGrid>();
    grid->build(in);
    // The pixels, through the distortion, the look-up grid or the direct path.
    if (is_distortion(settings.effect))
        apply_distortion(block.image, region, *grid, settings.effect);
    else if (settings.effect != kEffectNone || settings.vivid_tone != 0)
        apply_lookup_path(block.image, region, *grid, texture_for(p, settings), p.FirstRow);
    else
        apply_direct_path(block.image, region, settings, in.gains, in.pivot);
    // Neighbourhood passes: soft focus or noise reduction.
    if (settings.effect == kEffectSoftBright || settings.effect == kEffectWatercolour)
        apply_soft_focus(block.image, region, soft_focus_strength(p.Width, p.ReferenceWidth));
    else if (settings.noise == 1)
        apply_noise_reduction(block.image, region, decisions.strong_noise);
    // Local tone.
    if (decisions.local_state >= 1 && decisions.local_state <= 3)
        apply_local_tone(block.image, region, decisions.local_state - 1);
}

}  // namespace

std::uint32_t process_color(ImageProcParam& p) {
    // open_block sets this again on entry; the value here only matters as a defined start.
    std::uint32_t refusal = IMGPROC_BAD_SIZE;
    const std::optional<BlockWindow> block = open_block(p, refusal);
    if (!block) return refusal;
    const Settings settings = read_settings(p.ImageSettings);
    const ShotFields shot = read_shot_info(p.ShotInfo);
    // No step in this function reads the edge setting, so it is passed on here, after the checks,
    // and a refused record cannot alter it.
    latch_edge_level(settings.edge);

    // Must precede the chroma conversion, which rewrites Destination; copying later would undo it.
    copy_block_to_destination(p, *block);
    // Runs in both modes and before the analysis, so the cells are measured on the same chroma
    // that the pixel passes see.
    if (shot.uncalibrated_color_space) convert_uncalibrated_chroma(block->image);
    // An empty region is not an error: the chosen route still runs and supplies the result code.
    const Region region = block_region(p, block->rows);
    if (p.ColorMode != kFullColorMode) return process_basic(p, *block, region, settings, shot);
    process_full(p, *block, region, settings, shot);
    return IMGPROC_OK;
}

}  // namespace m3::imageproc::color
