// The program's own view, dialog 200: the controls the monitor addresses are where it
// expects them, and every text it shows has its id.
#include <gtest/gtest.h>

#include "host/win.h"
#include "statusmon/monitor.h"
#include "statusmon/status_texts.h"
#include "view_template.h"

namespace {

using namespace host::win;

class StatusTemplateTest : public ::testing::Test {
protected:

    const DialogItemTemplate* item(const DialogTemplate& dialog, int id) const {
        for (const DialogItemTemplate& i : dialog.items)
            if (i.id == id) return &i;
        return nullptr;
    }

};

TEST_F(StatusTemplateTest, ViewHoldsTheControlsTheMonitorDrives) {
    const DialogTemplate* view = &statusmon::view_template();
    EXPECT_EQ(view->style & (WS_CHILD | WS_POPUP | WS_CAPTION), WS_CHILD);
    // Both buttons start disabled: the writer enables the first, the second stays hidden.
    for (int id : {statusmon::IDC_BUTTON, statusmon::IDC_RETRY}) {
        const DialogItemTemplate* button = item(*view, id);
        ASSERT_NE(button, nullptr) << id;
        EXPECT_TRUE(button->style & WS_DISABLED) << id;
        EXPECT_TRUE(button->style & WS_TABSTOP) << id;
    }
    for (int id : {statusmon::IDC_DOCUMENT, statusmon::IDC_MESSAGE}) {
        const DialogItemTemplate* text = item(*view, id);
        ASSERT_NE(text, nullptr) << id;
        EXPECT_EQ(std::u16string(text->text), u"") << id;
    }
    // The message area lies between the two lines, above the buttons, and can hold the
    // longest message: three lines of text.
    const DialogItemTemplate* message = item(*view, statusmon::IDC_MESSAGE);
    const DialogItemTemplate* button = item(*view, statusmon::IDC_BUTTON);
    EXPECT_LE(message->y + message->cy, button->y);
    EXPECT_GE(message->cy, 3 * 15);
    EXPECT_LE(button->x + button->cx, view->cx);
    EXPECT_LE(button->y + button->cy, view->cy);
}

TEST_F(StatusTemplateTest, EveryTextHasItsId) {
    std::vector<int> ids{100, 3000, 3001};
    for (int id = 2000; id <= 2020; ++id)
        if (id != 2016) ids.push_back(id);
    for (int id : ids) EXPECT_FALSE(statusmon::load_string(id).empty()) << id;
}

}  // namespace
