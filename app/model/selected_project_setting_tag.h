#pragma once

#include "model/project_setting_tag.h"

#include <QtGlobal>

namespace vantrel {

// A picking tag with the number of picked photos that carry it; built by
// counting tag names, never read from JSON.
class SelectedProjectSettingTag : public ProjectSettingTag
{
public:
    SelectedProjectSettingTag() = default;
    explicit SelectedProjectSettingTag(const ProjectSettingTag &tag, qint64 selectedCount = 0);

    qint64 selectedCount = 0;
};

} // namespace vantrel
