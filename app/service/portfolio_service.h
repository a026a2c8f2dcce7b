#pragma once

#include "model/json.h"
#include "model/portfolio.h"
#include "model/portfolio_setting.h"
#include "service/base_service.h"
#include "service/call_status.h"

#include <QList>
#include <QString>

#include <optional>

namespace vantrel {

// The studio's portfolios. "catId" 0 and "tagId" 0 stand for every category
// and every tag. The settings saves send the map that the portfolio editor
// built, unchanged.
class PortfolioService : public BaseService
{
public:
    void getList(qint64 catId, qint64 tagId, qint64 offset, qint64 limit, QObject *context,
                 Done<QList<Portfolio>> done) const;
    void getCount(QObject *context, Done<qint64> done) const;
    void getInfo(qint64 id, QObject *context, Done<std::optional<Portfolio>> done) const;
    // Creates a portfolio in the category (0: none chosen). One of unknown
    // outcome is looked for by its title in the category before it is sent
    // again.
    void create(const QString &title, const QString &desc, qint64 catId, QObject *context,
                WriteDone<Portfolio> done) const;
    void update(qint64 id, const QString &title, const QString &desc, QObject *context,
                WriteDone<Portfolio> done) const;
    void reorder(qint64 oldId, qint64 newId, QObject *context, WriteDone<> done) const;
    void removePortfolioForever(qint64 id, QObject *context, WriteDone<> done) const;
    // `cover`: the address ("url") of a photo of the portfolio.
    void setCover(const QString &cover, qint64 pid, QObject *context, WriteDone<> done) const;
    void save(const Json &body, QObject *context, WriteDone<Portfolio> done) const;
    void getGlobalSetting(QObject *context, Done<std::optional<PortfolioSetting>> done) const;
    void updateGlobalSetting(const Json &body, QObject *context, WriteDone<PortfolioSetting> done) const;
    // The data URI of the portfolio's mini-program code, whatever the code
    // of the answer; nothing when the answer has no data.
    void getMiniCode(qint64 pid, QObject *context, Done<std::optional<QString>> done) const;
    // The code of the mini program's portfolio list opened on `tab` (0 every
    // category).
    void getListMiniCode(qint64 tab, QObject *context, Done<std::optional<QString>> done) const;
};

} // namespace vantrel
