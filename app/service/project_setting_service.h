#pragma once

#include "model/json.h"
#include "model/project_setting.h"
#include "service/base_service.h"
#include "service/call_status.h"
#include "service/write.h"

#include <QList>
#include <QtGlobal>

#include <optional>

namespace vantrel {

// The studio's reusable project setting presets and its picking configuration.
class ProjectSettingService : public BaseService
{
public:
    void getSettingList(QObject *context, Done<QList<ProjectSetting>> done) const;
    // The picking configuration ("tagsNew" for a new preset, "tags" for the
    // picking screens); no value when the call fails.
    void getConfigs(QObject *context, Done<std::optional<Json>> done) const;
    // Sends the map of the global setting screen unchanged. A map without
    // "id" creates a preset, known by its title: one whose answer is lost is
    // looked for before it is sent again.
    void save(const Json &setting, QObject *context, WriteDone<ProjectSetting> done) const;
    // Done carries the backend's boolean: false for the default preset,
    // which stays.
    void remove(qint64 id, QObject *context, WriteDone<bool> done) const;
    void setDefault(qint64 id, QObject *context, WriteDone<> done) const;
};

} // namespace vantrel
