#pragma once

#include "model/json.h"
#include "model/project_setting.h"
#include "service/base_service.h"
#include "service/call_status.h"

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
    // "id" creates a preset: not repeated after a time-out.
    void save(const Json &setting, QObject *context, Done<std::optional<ProjectSetting>> done) const;
    // The backend's boolean; a bar only when the call fails.
    void remove(qint64 id, QObject *context, Done<bool> done) const;
    void setDefault(qint64 id, QObject *context, Done<bool> done) const;
};

} // namespace vantrel
