// The controls of a page template as the headless pages see them: identifier and kind,
// read from the dialog template's class names and styles.
#include <string_view>

#include "page_resources.h"
#include "page_templates.h"

namespace rc32 {
namespace {

using namespace host::win;
using ui2k::ControlKind;

// Reduces a dialog template to the identifier, kind and enabled state of each control, in template
// order. page_template looks the template up and passes each item to kind_of, which compares the
// window class first and then, for statics and buttons, the type bits of the style. A null or
// unlisted class ends as Static, so no item is dropped.
ControlKind kind_of(const DialogItemTemplate& item) {
    const std::u16string_view cls = item.class_name ? item.class_name : u"";
    // The type is a number in the low style bits, so it is masked out before comparing:
    // SS_OWNERDRAW | SS_NOTIFY still counts as OwnerDrawn.
    if (cls == WC_STATIC) return (item.style & SS_TYPEMASK) == SS_OWNERDRAW ? ControlKind::OwnerDrawn : ControlKind::Static;
    if (cls == WC_COMBOBOX) return ControlKind::DropDownList;
    if (cls == WC_EDIT) return ControlKind::Edit;
    if (cls == UPDOWN_CLASS) return ControlKind::UpDown;
    if (cls == TRACKBAR_CLASS) return ControlKind::Slider;
    if (cls == WC_LISTVIEW) return ControlKind::ListView;
    if (cls == WC_BUTTON) {
        switch (item.style & BS_TYPEMASK) {
            // A group box is a button by class but takes no input, hence Static.
            case BS_GROUPBOX: return ControlKind::Static;
            case BS_CHECKBOX:
            case BS_AUTOCHECKBOX: return ControlKind::CheckBox;
            case BS_RADIOBUTTON:
            case BS_AUTORADIOBUTTON: return ControlKind::RadioButton;
            case BS_OWNERDRAW: return ControlKind::OwnerDrawn;
            default: return ControlKind::PushButton;
        }
    }
    return ControlKind::Static;
}

}  // namespace

std::vector<ui2k::Control> page_template(int template_id) {
    std::vector<ui2k::Control> controls;
    const DialogTemplate* page = page_dialog_template(template_id);
    if (!page) return controls;
    for (const DialogItemTemplate& item : page->items) {
        ui2k::Control c;
        c.id = item.id;
        c.kind = kind_of(item);
        c.enabled = (item.style & WS_DISABLED) == 0;
        controls.push_back(c);
    }
    return controls;
}

}  // namespace rc32
