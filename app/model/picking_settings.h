#pragma once

#include "model/json.h"
#include "model/project_setting_tag.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace vantrel {

class JsonReader;

// The picking and delivery settings that a project, a group project and a
// setting preset share. Money in integer cents; switches are 0 or 1.
class PickingSettings
{
public:
    std::optional<QString> watermark; // URL of the watermark image; none: no watermark
    qint64 statusCapture = 0;         // screenshot protection
    qint64 statusRemark = 0;          // customers may write remarks
    QList<ProjectSettingTag> tagsNew; // tags customers may put on photos
    qint64 statusTags = 0;            // customers may tag photos
    std::optional<qint64> basicServiceNum; // photos that may be picked free
    qint64 packMultiple = 0;               // more than one add-on pack may be bought
    std::optional<qint64> addServiceType;  // none: no add-on purchase
    std::optional<QString> addServicePrice;
    qint64 downEnable = 0; // customers may download negatives
    qint64 negativeDnWay = 1;
    qint64 negativeDnLimit = 1;
    std::optional<qint64> negativeDnCount;
    std::optional<qint64> negativeDnPhotoPrice;
    std::optional<QString> music;
    std::optional<QString> negativePwd;
    std::optional<qint64> negativePrice;
    std::optional<qint64> finalPrice;
    qint64 negativeDnWhichStatus = 0;
    qint64 finalDnWhichStatus = 0;
    std::optional<qint64> limit; // most people who may pick; none or 0: no limit
    qint64 timeLimitCheck = 0;
    qint64 submitWho = 0;
    qint64 canApplyOwner = 0;
    qint64 finalContrast = 0;

protected:
    void readPickingSettings(const JsonReader &r);
};

} // namespace vantrel
