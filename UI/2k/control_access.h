#pragma once
// How a page reaches the controls of its window. The pages never touch a control's
// storage: they go through ControlAccess, which one implementation answers from the
// stand-in dialogs of headless/ and the other with the window system's control messages.
// A ControlRef names one control of a page window and is false when the window has no
// such control, so that a template without it simply leaves that setting alone.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ui2k {

enum : int { kUnchecked = 0, kChecked = 1, kIndeterminate = 2 };

class ControlAccess {
public:
    virtual ~ControlAccess() = default;
    virtual bool has(int id) const = 0;
    virtual bool shown(int id) const = 0;
    virtual void show(int id, bool shown) = 0;
    virtual bool enabled(int id) const = 0;
    virtual void enable(int id, bool enabled) = 0;
    virtual void focus(int id) = 0;
    // The id of the focused control of this window, 0 when none is.
    virtual int focused() const = 0;
    virtual int check(int id) const = 0;
    virtual void set_check(int id, int state) = 0;
    // List entries of a drop-down list or list box.
    virtual void clear_items(int id) = 0;
    virtual void add_item(int id, std::u16string_view text) = 0;
    virtual int item_count(int id) const = 0;
    virtual int selection(int id) const = 0;  // -1: none
    virtual void select(int id, int index) = 0;
    virtual std::u16string text(int id) const = 0;
    virtual void set_text(int id, std::u16string_view text) = 0;
    virtual void limit_text(int id, std::size_t limit) = 0;
    // Slider or up-down position and range.
    virtual int position(int id) const = 0;
    virtual void set_position(int id, int position) = 0;
    virtual void set_range(int id, int low, int high) = 0;
    // A report-style list view: column titles, then rows of one text per column.
    virtual void set_columns(int id, const std::vector<std::u16string>& titles) = 0;
    virtual void clear_rows(int id) = 0;
    virtual void add_row(int id, const std::vector<std::u16string>& texts) = 0;
    virtual void repaint(int id) = 0;
    // The page has come to the front of its sheet: it and every control on it are drawn
    // afresh, and stay drawn over the sheet's tab control.
    virtual void brought_to_front() {}
};

class ControlRef {
public:
    ControlRef() = default;
    ControlRef(ControlAccess* access, int id) : access_(access && access->has(id) ? access : nullptr), id_(id) {}

    explicit operator bool() const { return access_ != nullptr; }
    const ControlRef* operator->() const { return this; }
    int id() const { return id_; }

    bool shown() const { return access_->shown(id_); }
    void show(bool v) const { access_->show(id_, v); }
    bool enabled() const { return access_->enabled(id_); }
    void enable(bool v) const { access_->enable(id_, v); }
    void focus() const { access_->focus(id_); }
    int check() const { return access_->check(id_); }
    void set_check(int state) const { access_->set_check(id_, state); }
    void clear_items() const { access_->clear_items(id_); }
    void add_item(std::u16string_view text) const { access_->add_item(id_, text); }
    int item_count() const { return access_->item_count(id_); }
    int selection() const { return access_->selection(id_); }
    void select(int index) const { access_->select(id_, index); }
    std::u16string text() const { return access_->text(id_); }
    void set_text(std::u16string_view text) const { access_->set_text(id_, text); }
    void limit_text(std::size_t limit) const { access_->limit_text(id_, limit); }
    int position() const { return access_->position(id_); }
    void set_position(int position) const { access_->set_position(id_, position); }
    void set_range(int low, int high) const { access_->set_range(id_, low, high); }
    void set_columns(const std::vector<std::u16string>& titles) const { access_->set_columns(id_, titles); }
    void clear_rows() const { access_->clear_rows(id_); }
    void add_row(const std::vector<std::u16string>& texts) const { access_->add_row(id_, texts); }
    void repaint() const { access_->repaint(id_); }

private:
    ControlAccess* access_ = nullptr;
    int id_ = 0;
};

}  // namespace ui2k
