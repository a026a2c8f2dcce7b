#pragma once

#include "controller/project/project_controller.h"

namespace vantrel {

// The fast projects (type 3) of the "极速选片" pane: the standard list's
// filters, pages, month groups, suggestions, tags and creation, for fast
// projects, with the status filter "全部项目", "待发送", "待选片", "已交片".
class FastProjectController : public ProjectController
{
    Q_OBJECT
public:
    explicit FastProjectController(QObject *parent = nullptr);
    ~FastProjectController() override;
};

} // namespace vantrel
