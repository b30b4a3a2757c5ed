// The page templates: each page's controls by identifier and kind.
#include "page_resources.h"

namespace rc32 {
namespace {

using ui2k::Control;
using ui2k::ControlKind;

void add(std::vector<Control>& out, ControlKind kind, std::initializer_list<int> ids) {
    for (int id : ids) {
        Control c;
        c.id = id;
        c.kind = kind;
        out.push_back(c);
    }
}

void paper_controls(std::vector<Control>& c) {
    add(c, ControlKind::Static, {1015, 10017, 1019});
    add(c, ControlKind::DropDownList, {1000, 1001});
    add(c, ControlKind::CheckBox, {1002});
    add(c, ControlKind::OwnerDrawn, {3023, 3024});
}

}  // namespace

std::vector<Control> page_template(int template_id) {
    std::vector<Control> c;
    switch (template_id) {
        case 100:
            paper_controls(c);
            add(c, ControlKind::Static, {1020, 1021, 1022, 1023, 1024, 1025, 1026, 1027, 1028, 1029, 1030, 1031, 1032,
                                         1033, 1034, 1035, 1036, 1037, 1038, 1039, 1040, 1041});
            add(c, ControlKind::DropDownList, {1003, 1004});
            add(c, ControlKind::RadioButton, {1005, 1006, 1011, 1012, 1013, 1014});
            add(c, ControlKind::Edit, {1007});
            add(c, ControlKind::UpDown, {1008});
            add(c, ControlKind::CheckBox, {1009, 1010});
            break;
        case 200:
            paper_controls(c);
            add(c, ControlKind::Static, {2003, 2004});
            add(c, ControlKind::DropDownList, {2000, 2001});
            add(c, ControlKind::CheckBox, {2002});
            break;
        case 300:
            add(c, ControlKind::Static, {3010, 3011, 3012, 3013, 3014, 3015, 3016, 3017, 3018, 3019, 3020, 3021});
            add(c, ControlKind::DropDownList, {3000, 3005, 3008});
            add(c, ControlKind::Slider, {3001, 3002, 3003, 3004});
            add(c, ControlKind::CheckBox, {3006, 3007});
            add(c, ControlKind::PushButton, {3009});
            add(c, ControlKind::OwnerDrawn, {3022, 3023, 3024});
            break;
        case 400:
            add(c, ControlKind::PushButton, {4000, 4001, 4002});
            add(c, ControlKind::Static, {4004, 4005, 4006});
            break;
        case 500:
            add(c, ControlKind::Static, {5002, 5004, 5005});
            add(c, ControlKind::ListView, {5006});
            break;
        default: break;
    }
    return c;
}

}  // namespace rc32
