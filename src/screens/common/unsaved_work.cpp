/*
 * Changed parameters count alone; the message's unsaved flag counts only with text.
 */
#include "screens/common/unsaved_work.h"

namespace pisko {

bool work_unsaved(const Context& ctx) {
    const bool typed = ctx.text.length > 0 || !ctx.memory.editor.typing.empty();
    return ctx.params.changed() || (ctx.text.unsaved && typed);
}

}  // namespace pisko
