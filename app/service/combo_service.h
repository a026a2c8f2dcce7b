#pragma once

#include "model/combo.h"
#include "model/combo_setting.h"
#include "model/combo_simple.h"
#include "model/json.h"
#include "service/base_service.h"
#include "service/call_status.h"

#include <QList>
#include <QString>

#include <optional>

namespace vantrel {

// The studio's packages. "catId" 0 and "tagId" 0 stand for every category
// and every tag. The settings saves send the map that the package editor
// built, unchanged.
class ComboService : public BaseService
{
public:
    void getList(qint64 catId, qint64 tagId, qint64 offset, qint64 limit, std::optional<qint64> status,
                 QObject *context, Done<QList<Combo>> done) const;
    void getCount(QObject *context, Done<qint64> done) const;
    void getInfo(qint64 id, QObject *context, Done<std::optional<Combo>> done) const;
    // Creates a package in the category (0: none chosen). One of unknown
    // outcome is looked for by its title in the category before it is sent
    // again.
    void create(const QString &title, qint64 catId, QObject *context, WriteDone<ComboSimple> done) const;
    void update(qint64 id, const QString &title, QObject *context, WriteDone<Combo> done) const;
    void reorder(qint64 oldId, qint64 newId, QObject *context, WriteDone<> done) const;
    void removeComboForever(qint64 id, QObject *context, WriteDone<> done) const;
    // Registers an uploaded cover image.
    void uploadCover(const QString &key, qint64 pid, QObject *context, WriteDone<> done) const;
    void updateSetting(const Json &body, QObject *context, WriteDone<Combo> done) const;
    void getGlobalSetting(QObject *context, Done<std::optional<ComboSetting>> done) const;
    void updateGlobalSetting(const Json &body, QObject *context, WriteDone<ComboSetting> done) const;
    // The data URI of the package's mini-program code, whatever the code of
    // the answer; nothing when the answer has no data.
    void getMiniCode(qint64 pid, QObject *context, Done<std::optional<QString>> done) const;
    // The code of the mini program's package list opened on `tab` (0 every
    // category).
    void getListMiniCode(qint64 tab, QObject *context, Done<std::optional<QString>> done) const;
};

} // namespace vantrel
