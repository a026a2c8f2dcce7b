#include "controller/combo/showcase_category_controller.h"

#include "service/write_outcome.h"

#include "controller/combo/showcase_access.h"
#include "controller/combo/showcase_order.h"
#include "controller/home/home_controller.h"
#include "platform/event_bus.h"
#include "model/photog.h"
#include "service/cloud_put.h"
#include "service/combo_category_service.h"
#include "service/combo_tag_service.h"
#include "service/portfolio_category_service.h"
#include "service/portfolio_tag_service.h"
#include "utils/clock.h"
#include "widget/view_util.h"

namespace vantrel {

namespace {

// The calls of one kind: its category and tag services.
template <class Cats, class Tags> struct ShowcaseCategoryCalls
{
    static void read(QObject *context, std::function<void(QList<ShowcaseCategoryRow>)> done)
    {
        Cats().getList(context, [context, done](auto cats, const CallStatus &) {
            Tags().getList(context, [cats, done](auto tags, const CallStatus &) {
                QList<ShowcaseCategoryRow> rows;
                rows.reserve(cats.size());
                for (const auto &cat : cats) {
                    ShowcaseCategoryRow row{cat, {}};
                    for (const auto &tag : tags)
                        if (tag.categoryId == cat.id)
                            row.tags << tag;
                    rows << row;
                }
                done(rows);
            });
        });
    }
    static auto recordDone(std::function<void(bool)> done)
    {
        return [done](const auto &record, const CallStatus &) { done(record.has_value()); };
    }
    // The writes' answers, with their status.
    static auto recordStatus(Done<bool> done)
    {
        return [done](const auto &record, const CallStatus &status) { done(record.has_value(), status); };
    }
};

using ComboCalls = ShowcaseCategoryCalls<ComboCategoryService, ComboTagService>;
using PortfolioCalls = ShowcaseCategoryCalls<PortfolioCategoryService, PortfolioTagService>;

// Runs `call` with the calls of the kind.
template <class Call> void showcaseWithCalls(ShowcaseCategoryController::Kind kind, Call call)
{
    if (kind == ShowcaseCategoryController::Kind::combo)
        call(ComboCalls{}, ComboCategoryService{}, ComboTagService{});
    else
        call(PortfolioCalls{}, PortfolioCategoryService{}, PortfolioTagService{});
}

} // namespace

ShowcaseCategoryController::ShowcaseCategoryController(Kind kind) : _kind(kind) {}

ShowcaseCategoryController::~ShowcaseCategoryController() = default;

void ShowcaseCategoryController::onInit()
{
    loadCatList();
}

bool ShowcaseCategoryController::hasPermission(bool report) const
{
    return ShowcaseAccess::check(_permissionTest,
                                 _kind == Kind::combo ? PermissionKeys::manageCombo : PermissionKeys::managePortfolio,
                                 report);
}

void ShowcaseCategoryController::loadCatList(std::function<void()> done)
{
    const quint64 generation = ++_generation;
    auto apply = [this, generation, done](QList<ShowcaseCategoryRow> rows) {
        if (generation != _generation)
            return;
        _rows = std::move(rows);
        _loading = false;
        emit changed();
        if (done)
            done();
    };
    showcaseWithCalls(_kind, [this, apply](auto calls, auto, auto) { calls.read(this, apply); });
}

void ShowcaseCategoryController::reorder(int oldIndex, int newIndex)
{
    if (oldIndex == newIndex || oldIndex < 0 || newIndex < 0 || oldIndex >= _rows.size() || newIndex >= _rows.size())
        return;
    if (!hasPermission())
        return;
    QList<ShowcaseCategory> cats;
    for (const ShowcaseCategoryRow &row : std::as_const(_rows))
        cats << row.category;
    const qint64 movedId = cats[oldIndex].id;
    const qint64 targetId = cats[newIndex].id;
    ShowcaseOrder::move(cats, oldIndex, newIndex);
    QList<ShowcaseCategoryRow> moved;
    for (const ShowcaseCategory &cat : std::as_const(cats))
        for (const ShowcaseCategoryRow &row : std::as_const(_rows))
            if (row.category.id == cat.id) {
                moved << ShowcaseCategoryRow{cat, row.tags};
                break;
            }
    _rows = std::move(moved);
    emit changed();
    showcaseWithCalls(_kind, [&](auto, auto catService, auto) {
        catService.reorder(movedId, targetId, this, _moved(true));
    });
}

void ShowcaseCategoryController::reorderTag(int rowIndex, int oldIndex, int newIndex)
{
    if (rowIndex < 0 || rowIndex >= _rows.size())
        return;
    QList<ShowcaseTag> &tags = _rows[rowIndex].tags;
    if (oldIndex == newIndex || oldIndex < 0 || newIndex < 0 || oldIndex >= tags.size() || newIndex >= tags.size())
        return;
    if (!hasPermission())
        return;
    const qint64 movedId = tags[oldIndex].id;
    const qint64 targetId = tags[newIndex].id;
    ShowcaseOrder::move(tags, oldIndex, newIndex);
    emit changed();
    showcaseWithCalls(_kind, [&](auto, auto, auto tagService) {
        tagService.reorder(movedId, targetId, this, _moved(false));
    });
}

Done<bool> ShowcaseCategoryController::_moved(bool category)
{
    // The rows were moved before the answer. A refused or failed move reads
    // the list again so the rows stand as the backend holds them (the bar
    // has told why); one of unknown outcome does so once it has ended.
    return [this, category](bool ok, const CallStatus &status) {
        if (ok) {
            _written(category, {});
            return;
        }
        WriteOutcome::afterSettled(status, this, [this, category] {
            loadCatList();
            if (category)
                bus().emitEvent(Events::catChanged);
        });
    };
}

void ShowcaseCategoryController::_written(bool category, const QString &success)
{
    loadCatList();
    if (category)
        bus().emitEvent(Events::catChanged);
    if (!success.isEmpty())
        ViewUtil::showGlobalInfoBar({}, success, InfoBarSeverity::success);
}

void ShowcaseCategoryController::_write(bool category, const QString &success,
                                        const std::function<void(Done<bool>)> &send,
                                        std::function<void(bool ok)> done)
{
    if (!hasPermission()) {
        if (done)
            done(false);
        return;
    }
    const DialogHandle loading = category ? DialogHandle() : ViewUtil::showLoading();
    send([this, category, success, loading, done](bool ok, const CallStatus &status) {
        if (!category)
            ViewUtil::hideLoading(loading);
        if (ok)
            _written(category, success);
        // Perhaps carried out ("分类名称重复" after a lost answer): the rows
        // and the lists beside them show what the backend holds.
        else
            WriteOutcome::reread(status, this, [this, category] {
                loadCatList();
                if (category)
                    bus().emitEvent(Events::catChanged);
            });
        if (done)
            done(ok);
    });
}

void ShowcaseCategoryController::createCat(const QString &title, const std::optional<QString> &cover,
                                           std::function<void(bool ok)> done)
{
    _write(true, QStringLiteral("创建成功"), [&](Done<bool> finish) {
        showcaseWithCalls(_kind, [&](auto calls, auto cats, auto) {
            cats.create(title, cover, this, calls.recordStatus(finish));
        });
    }, std::move(done));
}

void ShowcaseCategoryController::updateCat(qint64 id, const QString &title, const std::optional<QString> &cover,
                                           std::function<void(bool ok)> done)
{
    _write(true, QStringLiteral("修改成功"), [&](Done<bool> finish) {
        showcaseWithCalls(_kind, [&](auto calls, auto cats, auto) {
            cats.update(id, title, cover, this, calls.recordStatus(finish));
        });
    }, std::move(done));
}

void ShowcaseCategoryController::remove(qint64 id, std::function<void(bool ok)> done)
{
    _write(true, QStringLiteral("已删除"), [&](Done<bool> finish) {
        showcaseWithCalls(_kind, [&](auto, auto cats, auto) { cats.remove(id, this, finish); });
    }, std::move(done));
}

void ShowcaseCategoryController::createTag(qint64 categoryId, const QString &title, std::function<void(bool ok)> done)
{
    _write(false, QStringLiteral("添加成功"), [&](Done<bool> finish) {
        showcaseWithCalls(_kind, [&](auto calls, auto, auto tags) {
            tags.create(categoryId, title, this, calls.recordStatus(finish));
        });
    }, std::move(done));
}

void ShowcaseCategoryController::updateTag(qint64 id, const QString &title, std::function<void(bool ok)> done)
{
    _write(false, QStringLiteral("修改成功"), [&](Done<bool> finish) {
        showcaseWithCalls(_kind, [&](auto calls, auto, auto tags) { tags.update(id, title, this, calls.recordStatus(finish)); });
    }, std::move(done));
}

void ShowcaseCategoryController::removeTag(qint64 id, std::function<void(bool ok)> done)
{
    _write(false, QStringLiteral("已删除"), [&](Done<bool> finish) {
        showcaseWithCalls(_kind, [&](auto, auto, auto tags) { tags.remove(id, this, finish); });
    }, std::move(done));
}

QString ShowcaseCategoryController::coverKey(Kind kind, qint64 studioId, qint64 ms)
{
    return QStringLiteral("image/%1/cat/%2-%3.jpg")
        .arg(kind == Kind::combo ? QStringLiteral("combo") : QStringLiteral("portfolio"))
        .arg(studioId)
        .arg(ms);
}

void ShowcaseCategoryController::uploadCover(const QByteArray &jpeg, std::function<void(std::optional<QString>)> done)
{
    qint64 studio = _studioId.value_or(0);
    if (!_studioId)
        if (HomeController *home = HomeController::find(); home && home->photog())
            studio = home->photog()->id;
    const QString key = coverKey(_kind, studio, Clock::now().toMSecsSinceEpoch());
    const DialogHandle loading = ViewUtil::showLoading();
    CloudPut{_storageSetup, key}.bytes(jpeg, this, [loading, done](std::optional<QString> stored) {
        // The loading indicator closes; on a failure the edit dialog keeps its input.
        ViewUtil::hideLoading(loading);
        if (!stored)
            ViewUtil::showGlobalInfoBar({}, QStringLiteral("封面上传失败"));
        done(stored);
    });
}

} // namespace vantrel
