/*
 * Converts a home page menu entry to and from JSON under the same two keys.
 */
#include "model/home_tab.h"

#include "model/json_reader.h"
#include "model/json_writer.h"

namespace vantrel {

HomeTab HomeTab::fromJson(const Json &json)
{
    const JsonReader r(json);
    HomeTab t;
    // A long title is cut here, so toJson writes the shortened form.
    t.title = r.shortText("title");
    t.action = r.integer("action");
    return t;
}

Json HomeTab::toJson() const
{
    return JsonWriter().add("title", title).add("action", action).take();
}

} // namespace vantrel
