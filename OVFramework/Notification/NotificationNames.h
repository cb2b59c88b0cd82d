/*
 * Gives each fixed notification name one constant object that turns into its process-wide
 * identifier on demand. A constant starts with just a pointer to its literal; the first conversion
 * passes that text to InternNotificationID, and the returned pointer is cached in the object for
 * later conversions. Because the constants are inline, all source files share one object, and so
 * one cache, per name. They are also constant-initialized, so code that runs during static
 * initialization can already use them, whatever the order of the source files.
 */
#pragma once

#include "OVFramework/Notification/NotificationID.h"

#include <atomic>

namespace OV {

// One of the names the system sends by, kept as UTF-16 text and interned the first time it is used as an
// identifier; later uses cost one atomic read.
class StoredNotificationName {
public:
    // Keeps the pointer without copying the characters, so the text must outlive the object; the
    // string literals used below last for the whole run. Being constexpr is what lets the
    // constants be declared constinit.
    explicit constexpr StoredNotificationName(const char16_t* text) : m_text(text) {}
    StoredNotificationName(const StoredNotificationName&) = delete;
    StoredNotificationName& operator=(const StoredNotificationName&) = delete;

    // The first conversion takes the identifier lock inside InternNotificationID, so it must not
    // happen while the queue mutex is held: the two locks are never nested. LNotificationQueue's
    // constructor, for example, converts NID_IDLE without holding either.
    operator NotificationID() const {
        NotificationID id = m_id.load(std::memory_order_acquire);
        // Two threads may both read null here and both intern. That is harmless: the table finds
        // the same text for the second one, so both store the same pointer.
        if (!id) {
            id = InternNotificationID(m_text);
            // Pairs with the acquire load above: a thread that sees the pointer also sees the
            // characters behind it.
            m_id.store(id, std::memory_order_release);
        }
        return id;
    }

private:
    // Not an identifier itself: identifiers compare by address, so only the pointer that interning
    // returns may be compared or subscribed with.
    const char16_t* m_text;
    // Null until the first use. Mutable because the constants are const, and never reset, since
    // table entries stay valid for the whole run.
    mutable std::atomic<NotificationID> m_id{nullptr};
};

// The stored names, spelled as the system spells them ("NID_VISIBLITY_CONDITION_CHANGE" included).
inline constinit const StoredNotificationName NID_APP_EXIT_REQ{u"NID_APP_EXIT_REQ"};
// Table positions follow first use, not the order here: if this is the first name converted, it
// gets entry 0 although another is declared before it.
inline constinit const StoredNotificationName NID_IDLE{u"NID_IDLE"};
inline constinit const StoredNotificationName NID_CLIENT_EXTENT_CHANGE{u"NID_CLIENT_EXTENT_CHANGE"};
inline constinit const StoredNotificationName NID_MENU_FILE_SELECT{u"NID_MENU_FILE_SELECT"};
inline constinit const StoredNotificationName NID_MENU_FILE_EXIT_REQ{u"NID_MENU_FILE_EXIT_REQ"};
inline constinit const StoredNotificationName NID_MENU_OPTIONS_ALLOW_DOWNGRADE{
    u"NID_MENU_OPTIONS_ALLOW_DOWNGRADE"};
inline constinit const StoredNotificationName NID_LEFT_CLICK{u"NID_LEFT_CLICK"};
inline constinit const StoredNotificationName NID_MIDDLE_CLICK{u"NID_MIDDLE_CLICK"};
inline constinit const StoredNotificationName NID_RIGHT_CLICK{u"NID_RIGHT_CLICK"};
inline constinit const StoredNotificationName NID_MOUSE_DOWN{u"NID_MOUSE_DOWN"};
inline constinit const StoredNotificationName NID_MOUSE_MOVE{u"NID_MOUSE_MOVE"};
inline constinit const StoredNotificationName NID_MOUSE_UP{u"NID_MOUSE_UP"};
inline constinit const StoredNotificationName NID_MIDI_DATA_CAPTURED{u"NID_MIDI_DATA_CAPTURED"};
inline constinit const StoredNotificationName NID_DEVICE_STATE_CHANGE{u"NID_DEVICE_STATE_CHANGE"};
inline constinit const StoredNotificationName NID_FIRMWARE_FILE_STATE_CHANGE{
    u"NID_FIRMWARE_FILE_STATE_CHANGE"};
inline constinit const StoredNotificationName NID_FIRMWARE_UPDATE_PROGRESS{u"NID_FIRMWARE_UPDATE_PROGRESS"};
inline constinit const StoredNotificationName NID_FIRMWARE_UPDATE_COMPLETED{u"NID_FIRMWARE_UPDATE_COMPLETED"};
inline constinit const StoredNotificationName NID_FOUND_DEVICE_LIST_CHANGE{u"NID_FOUND_DEVICE_LIST_CHANGE"};
// Interning matches whole texts, so this name does not cover the longer ones ending in the same
// words; each is a separate identifier.
inline constinit const StoredNotificationName NID_CONDITION_CHANGE{u"NID_CONDITION_CHANGE"};
inline constinit const StoredNotificationName NID_HAS_FOCUS_CONDITION_CHANGE{
    u"NID_HAS_FOCUS_CONDITION_CHANGE"};
inline constinit const StoredNotificationName NID_CONTAINS_FOCUS_CONDITION_CHANGE{
    u"NID_CONTAINS_FOCUS_CONDITION_CHANGE"};
inline constinit const StoredNotificationName NID_HOVER_CONDITION_CHANGE{u"NID_HOVER_CONDITION_CHANGE"};
inline constinit const StoredNotificationName NID_CAPTURE_CONDITION_CHANGE{u"NID_CAPTURE_CONDITION_CHANGE"};
inline constinit const StoredNotificationName NID_LEFT_DRAG_CONDITION_CHANGE{
    u"NID_LEFT_DRAG_CONDITION_CHANGE"};
inline constinit const StoredNotificationName NID_MIDDLE_DRAG_CONDITION_CHANGE{
    u"NID_MIDDLE_DRAG_CONDITION_CHANGE"};
inline constinit const StoredNotificationName NID_RIGHT_DRAG_CONDITION_CHANGE{
    u"NID_RIGHT_DRAG_CONDITION_CHANGE"};
inline constinit const StoredNotificationName NID_ENABLED_CONDITION_CHANGE{u"NID_ENABLED_CONDITION_CHANGE"};
// Correcting the text would intern a different entry, and anyone still using this spelling would
// no longer match.
inline constinit const StoredNotificationName NID_VISIBLITY_CONDITION_CHANGE{
    u"NID_VISIBLITY_CONDITION_CHANGE"};
inline constinit const StoredNotificationName NID_VALUE_CHANGE{u"NID_VALUE_CHANGE"};
inline constinit const StoredNotificationName NID_VALUE_CHANGE_CAPTURE{u"NID_VALUE_CHANGE_CAPTURE"};
inline constinit const StoredNotificationName NID_VALUE_CHANGE_KEY_DOWN{u"NID_VALUE_CHANGE_KEY_DOWN"};
inline constinit const StoredNotificationName NID_VALUE_CHANGE_KEY_UP{u"NID_VALUE_CHANGE_KEY_UP"};
inline constinit const StoredNotificationName NID_SCROLL_OFFSET_CHANGE{u"NID_SCROLL_OFFSET_CHANGE"};
inline constinit const StoredNotificationName NID_SIBLING_KEY{u"NID_SIBLING_KEY"};
inline constinit const StoredNotificationName NID_EDIT_CUT_REQ{u"NID_EDIT_CUT_REQ"};
inline constinit const StoredNotificationName NID_EDIT_COPY_REQ{u"NID_EDIT_COPY_REQ"};
inline constinit const StoredNotificationName NID_EDIT_PASTE_REQ{u"NID_EDIT_PASTE_REQ"};
inline constinit const StoredNotificationName NID_EDIT_DELETE_REQ{u"NID_EDIT_DELETE_REQ"};
inline constinit const StoredNotificationName NID_BUTTON_AUTOREPEAT{u"NID_BUTTON_AUTOREPEAT"};
inline constinit const StoredNotificationName NID_SIMULATE_CLICK{u"NID_SIMULATE_CLICK"};
inline constinit const StoredNotificationName NID_SELECTION_CHANGE{u"NID_SELECTION_CHANGE"};
inline constinit const StoredNotificationName NID_ITEM_ACTIVATED{u"NID_ITEM_ACTIVATED"};
inline constinit const StoredNotificationName NID_ITEM_HOVER_CONDITION_CHANGE{
    u"NID_ITEM_HOVER_CONDITION_CHANGE"};
inline constinit const StoredNotificationName NID_ITEM_LEFT_DRAG_CONDITION_CHANGE{
    u"NID_ITEM_LEFT_DRAG_CONDITION_CHANGE"};
inline constinit const StoredNotificationName NID_ITEM_DOUBLE_CLICKED{u"NID_ITEM_DOUBLE_CLICKED"};
inline constinit const StoredNotificationName NID_ITEM_CHECK_CHANGE{u"NID_ITEM_CHECK_CHANGE"};
inline constinit const StoredNotificationName NID_ITEM_CHECKBOX_CLICKED{u"NID_ITEM_CHECKBOX_CLICKED"};
inline constinit const StoredNotificationName NID_TEXTBOX_TEXT_CHANGE{u"NID_TEXTBOX_TEXT_CHANGE"};
inline constinit const StoredNotificationName NID_TEXTBOX_VALIDATING{u"NID_TEXTBOX_VALIDATING"};
inline constinit const StoredNotificationName NID_TEXTBOX_VALIDATED{u"NID_TEXTBOX_VALIDATED"};
inline constinit const StoredNotificationName NID_DROPDOWN_OPENING{u"NID_DROPDOWN_OPENING"};
inline constinit const StoredNotificationName NID_TAB_SELECTED{u"NID_TAB_SELECTED"};
inline constinit const StoredNotificationName NID_SET_STATUS_TEXT{u"NID_SET_STATUS_TEXT"};
inline constinit const StoredNotificationName NID_CLIPLIGHT_UNLATCHED{u"NID_CLIPLIGHT_UNLATCHED"};
inline constinit const StoredNotificationName NID_DIALOG_CLOSING{u"NID_DIALOG_CLOSING"};
// A name added to this list needs a text of its own: two constants with equal text would get the
// same pointer and act as one notification.
inline constinit const StoredNotificationName NID_DIALOG_CLOSED{u"NID_DIALOG_CLOSED"};

} // namespace OV
