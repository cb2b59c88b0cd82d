/*
 * Flattens a menu tree into one string, so that a test can compare a whole menu at once. Submenus
 * are handled by recursion, as an item serves as the menu of its own items.
 */
#pragma once

#include "OVFramework/ControlBase/MenuDescriptor.h"

#include <string>

namespace OV {

// A menu as one line: "label <status>=IDENTIFIER" per item, "---" for a separator, a submenu in brackets.
inline std::string MenuText(const LMenuDescriptor& menu) {
    std::string text;
    for (uint32_t index = 0; index < menu.GetItemCount(); ++index) {
        const RCPtr<LMenuItemDescriptor> item = menu.GetItem(index);
        // Written ahead of the separator check, so that separators get their comma too.
        text += index ? ", " : "";
        if (item->IsSeparator()) {
            text += "---";
            continue;
        }
        text += item->GetText().ToUTF8().GetBuffer();
        if (!item->GetStatusText().IsEmpty())
            text += std::string(" <") + item->GetStatusText().ToUTF8().GetBuffer() + ">";
        if (!item->GetIdentifier().IsEmpty())
            text += std::string("=") + item->GetIdentifier().ToUTF8().GetBuffer();
        if (item->GetItemCount() > 0) {
            text += '[';
            text += MenuText(*item);
            text += ']';
        }
    }
    return text;
}

} // namespace OV
