/*
 * Copies a picking tag's base part and attaches the count its caller supplies.
 */
#include "model/selected_project_setting_tag.h"

namespace vantrel {

SelectedProjectSettingTag::SelectedProjectSettingTag(const ProjectSettingTag &tag, qint64 selectedCount)
    : ProjectSettingTag(tag)
    , selectedCount(selectedCount)
{
}

} // namespace vantrel
