// The preview dialog: the page with the current settings, Adjust, Print and Cancel.
#include "cmdlib/preview/dialog_context.h"
#include "cmdlib/preview/paint.h"
#include "host/window/dialog.h"

namespace m3::cmd::preview {

using namespace host::win;

namespace {

// Reads back the pointer that WM_INITDIALOG stores. A message that arrives before that finds zero
// in the slot, which is why the handlers below test for null.
PreviewContext* context_of(HWND dialog) {
    return reinterpret_cast<PreviewContext*>(get_window_long_ptr(dialog, DWLP_USER));
}

// The adjustment context lives on this stack frame, and the dialog gets only its address, so it
// must stay valid until dialog_box_param returns. The dialog edits its own Adjustment, made from
// the session's current settings.
void adjust(HWND dialog, PreviewContext& ctx) {
    AdjustmentContext adjusting{ctx, ctx.session.adjust(load_model_choices(ctx.own_module)), {}, {}, {}, {}, {}};
    const INT_PTR result = dialog_box_param(ctx.resources, 700, dialog, adjustment_dialog_proc,
                                            reinterpret_cast<LPARAM>(&adjusting));
    // Any other result drops the edits. After OK the session must take them before the repaint,
    // because WM_DRAWITEM reads the session's settings again.
    if (result == IDOK) {
        ctx.session.accept(adjusting.adjustment);
        invalidate_rect(get_dlg_item(dialog, kPagePreview), nullptr, kNo);
    }
}

}  // namespace

INT_PTR preview_dialog_proc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_INITDIALOG:
            set_window_long_ptr(dialog, DWLP_USER, lp);
            // Printing started from another program: the preview must not open behind it.
            set_foreground_window(dialog);
            bring_window_to_top(dialog);
            return kYes;
        case WM_DRAWITEM: {
            PreviewContext* ctx = context_of(dialog);
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
            // Owner-draw requests for other controls are answered as not handled.
            if (ctx == nullptr || item == nullptr || item->CtlID != kPagePreview) {
                return kNo;
            }
            paint_preview(item->hDC, item->rcItem, ctx->session, ctx->session.settings(), Processing::WithSettings,
                          ctx->image_library);
            return kYes;
        }
        case WM_COMMAND: {
            PreviewContext* ctx = context_of(dialog);
            switch (loword(wp)) {
                case kAdjustButton:
                    if (ctx != nullptr) adjust(dialog, *ctx);
                    return kYes;
                case IDOK:
                    // Only the choice is reported here; the session's settings are not written to
                    // the page by this procedure.
                    end_dialog(dialog, kPreviewAccepted);
                    return kYes;
                case IDCANCEL:
                    end_dialog(dialog, kPreviewCancelled);
                    return kYes;
            }
            return kNo;
        }
    }
    return kNo;
}

}  // namespace m3::cmd::preview
