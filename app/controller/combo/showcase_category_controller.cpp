/*
 * Manages the categories and tags of packages or portfolios with one set of code, choosing the
 * matching services at run time by the kind. Reads join categories and tags into rows and carry a
 * generation number, so an outdated answer is dropped. Drags change the rows at once and send the
 * move afterwards; the other writes leave the rows alone and rely on the bus events to bring a
 * fresh read. Both events are subscribed in `onInit` and given up in `onClose`.
 */
#include "controller/combo/showcase_category_controller.h"

#include "controller/combo/showcase_access.h"
#include "controller/combo/showcase_order.h"
#include "controller/home/home_controller.h"
#include "model/photog.h"
#include "service/cloud_put.h"
#include "service/combo_category_service.h"
#include "service/combo_tag_service.h"
#include "service/portfolio_category_service.h"
#include "service/portfolio_tag_service.h"
#include "utils/clock.h"
#include "widget/done_bar.h"
#include "widget/view_util.h"

namespace vantrel {

namespace {

// The calls of one kind: its category and tag services.
template <class Cats, class Tags> struct ShowcaseCategoryCalls
{
    // The tags are asked for after the categories have arrived, and `done` runs once, with both
    // joined. Rows keep the order of the category list, and a tag whose category is not in that
    // list appears in no row.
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
};

using ComboCalls = ShowcaseCategoryCalls<ComboCategoryService, ComboTagService>;
using PortfolioCalls = ShowcaseCategoryCalls<PortfolioCategoryService, PortfolioTagService>;

// Runs `call` with the calls of the kind.
template <class Call> void showcaseWithCalls(ShowcaseCategoryController::Kind kind, Call call)
{
    // The kind is known at run time but the services are types, so both branches are compiled and
    // `call` has to accept either set. Hence the callers pass lambdas with `auto` parameters.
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
    // Every write touches one of these, also one whose answer was lost: the
    // rows then show what the backend holds.
    const auto reload = [this](const QVariant &) { loadCatList(); };
    // The ids are kept so that `onClose` can take exactly these listeners off the bus.
    _listeners.push_back(bus().on(Events::catChanged, reload, this));
    _listeners.push_back(bus().on(Events::showcaseTagChanged, reload, this));
    loadCatList();
}

void ShowcaseCategoryController::onClose()
{
    for (EventBus::ListenerId id : _listeners)
        bus().off(id);
    _listeners.clear();
    // A read still under way now carries an old number, and its answer is ignored.
    ++_generation;
}

bool ShowcaseCategoryController::hasPermission(bool report) const
{
    // The kind picks the permission, so a user may manage packages and still be refused for
    // portfolios.
    return ShowcaseAccess::check(_permissionTest,
                                 _kind == Kind::combo ? PermissionKeys::manageCombo : PermissionKeys::managePortfolio,
                                 report);
}

void ShowcaseCategoryController::loadCatList(std::function<void()> done)
{
    // The newest read wins. If reads 1 and 2 are both under way, the answer to 1 finds the counter
    // at 2 and is dropped, whichever arrives first. The `done` of a dropped read is not called.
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
    // The ids are taken before the move, because the indexes mean other categories afterwards.
    // With ids 7, 8, 9 and a drag from 0 to 2, the backend hears 7 as moved and 9 as the target.
    const qint64 movedId = cats[oldIndex].id;
    const qint64 targetId = cats[newIndex].id;
    // The move works on the bare categories. The rows are then rebuilt in the new order by id,
    // which brings each category's tags along with whatever the move changed in the category
    // itself.
    ShowcaseOrder::move(cats, oldIndex, newIndex);
    QList<ShowcaseCategoryRow> moved;
    for (const ShowcaseCategory &cat : std::as_const(cats))
        for (const ShowcaseCategoryRow &row : std::as_const(_rows))
            if (row.category.id == cat.id) {
                moved << ShowcaseCategoryRow{cat, row.tags};
                break;
            }
    // The new order is on screen before the request goes out; `_moved` undoes it through a fresh
    // read if the move is refused.
    _rows = std::move(moved);
    emit changed();
    showcaseWithCalls(_kind, [&](auto, auto catService, auto) {
        catService.reorder(movedId, targetId, this, _moved());
    });
}

void ShowcaseCategoryController::reorderTag(int rowIndex, int oldIndex, int newIndex)
{
    if (rowIndex < 0 || rowIndex >= _rows.size())
        return;
    // A reference into the row, so the move below changes the shown list directly and no
    // rebuilding is needed as in `reorder`.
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
        tagService.reorder(movedId, targetId, this, _moved());
    });
}

WriteDone<> ShowcaseCategoryController::_moved()
{
    // The rows were moved before the answer; whatever reached the backend is
    // read again through the event it touches. A move that never reached
    // it puts the rows back as the backend holds them.
    return [this](const Written<NoData> &written) {
        // There is no default case, so a compiler that checks switches over enums can point out an
        // ending added later.
        switch (written.ending) {
        case WriteEnding::Refused:
            loadCatList();
            return;
        case WriteEnding::Done:
        case WriteEnding::Settled:
        case WriteEnding::NotArrived:
        case WriteEnding::StillUnknown:
            return;
        }
    };
}

// The common path of the writes other than drags. `send` is called before this function returns,
// which is why the callers' lambdas may capture their arguments by reference; only the `finish`
// function given to them outlives the call, and it holds copies.
template <class Send> void ShowcaseCategoryController::_write(const QString &success, Send send, Ended done)
{
    // Nothing is sent without the permission, yet `done` still hears an ending, so a dialog
    // waiting for it is not left hanging.
    if (!hasPermission()) {
        if (done)
            done(WriteEnding::Refused);
        return;
    }
    // The rows follow the fresh read the write touches, whatever its ending.
    send([success, done](WriteEnding ending) {
        // The bar comes before `done`, so the user is told the result before the caller reacts,
        // for instance by closing its dialog.
        DoneBar::tell(ending, {}, success);
        if (done)
            done(ending);
    });
}

namespace {

// The ending alone, for a write whose answer's data the list does not use
// (the fresh read brings it).
template <class V> WriteDone<V> showcaseEnding(std::function<void(WriteEnding)> finish)
{
    // The services answer with different data types; this cuts them down to the ending, so
    // `_write` needs just one kind of callback.
    return [finish](const Written<V> &written) { finish(written.ending); };
}

} // namespace

void ShowcaseCategoryController::createCat(const QString &title, const std::optional<QString> &cover, Ended done)
{
    _write(QStringLiteral("创建成功"), [&](std::function<void(WriteEnding)> finish) {
        // The answer's type is read off the service that was chosen, because a package category
        // and a portfolio category may be different types.
        showcaseWithCalls(_kind, [&](auto, auto cats, auto) {
            using Category = typename decltype(cats)::Category;
            cats.create(title, cover, this, showcaseEnding<Category>(finish));
        });
    }, std::move(done));
}

void ShowcaseCategoryController::updateCat(qint64 id, const QString &title, const std::optional<QString> &cover,
                                           Ended done)
{
    _write(QStringLiteral("修改成功"), [&](std::function<void(WriteEnding)> finish) {
        showcaseWithCalls(_kind, [&](auto, auto cats, auto) {
            using Category = typename decltype(cats)::Category;
            cats.update(id, title, cover, this, showcaseEnding<Category>(finish));
        });
    }, std::move(done));
}

void ShowcaseCategoryController::remove(qint64 id, Ended done)
{
    _write(QStringLiteral("已删除"), [&](std::function<void(WriteEnding)> finish) {
        // A removal answers without data for both kinds, so no type has to be looked up from the
        // service.
        showcaseWithCalls(_kind, [&](auto, auto cats, auto) { cats.remove(id, this, showcaseEnding<NoData>(finish)); });
    }, std::move(done));
}

void ShowcaseCategoryController::createTag(qint64 categoryId, const QString &title, Ended done)
{
    _write(QStringLiteral("添加成功"), [&](std::function<void(WriteEnding)> finish) {
        // The third argument is the tag service; the lambda leaves the others unnamed because a
        // tag write does not use them.
        showcaseWithCalls(_kind, [&](auto, auto, auto tags) {
            using Tag = typename decltype(tags)::Tag;
            tags.create(categoryId, title, this, showcaseEnding<Tag>(finish));
        });
    }, std::move(done));
}

void ShowcaseCategoryController::updateTag(qint64 id, const QString &title, Ended done)
{
    _write(QStringLiteral("修改成功"), [&](std::function<void(WriteEnding)> finish) {
        showcaseWithCalls(_kind, [&](auto, auto, auto tags) {
            using Tag = typename decltype(tags)::Tag;
            tags.update(id, title, this, showcaseEnding<Tag>(finish));
        });
    }, std::move(done));
}

void ShowcaseCategoryController::removeTag(qint64 id, Ended done)
{
    _write(QStringLiteral("已删除"), [&](std::function<void(WriteEnding)> finish) {
        showcaseWithCalls(_kind, [&](auto, auto, auto tags) { tags.remove(id, this, showcaseEnding<NoData>(finish)); });
    }, std::move(done));
}

QString ShowcaseCategoryController::coverKey(Kind kind, qint64 studioId, qint64 ms)
{
    // For packages, studio 12 and time 1700000000000 this gives
    // "image/combo/cat/12-1700000000000.jpg". The time gives covers uploaded at different
    // milliseconds different keys, so a new cover does not overwrite an older one.
    return QStringLiteral("image/%1/cat/%2-%3.jpg")
        .arg(kind == Kind::combo ? QStringLiteral("combo") : QStringLiteral("portfolio"))
        .arg(studioId)
        .arg(ms);
}

void ShowcaseCategoryController::uploadCover(const QByteArray &jpeg, std::function<void(std::optional<QString>)> done)
{
    // An id set through `setStudioId` goes first, then the signed-in account's; with neither, the
    // key carries 0.
    qint64 studio = _studioId.value_or(0);
    if (!_studioId)
        if (HomeController *home = HomeController::find(); home && home->photog())
            studio = home->photog()->id;
    const QString key = coverKey(_kind, studio, Clock::now().toMSecsSinceEpoch());
    const DialogHandle loading = ViewUtil::showLoading();
    // `done` gets the stored key or none, and the bar for a failure is shown before it. Storing
    // the picture does not change a category; the key has to be passed to `createCat` or
    // `updateCat` for that.
    CloudPut{_storageSetup, key}.bytes(jpeg, this, [loading, done](std::optional<QString> stored) {
        // The loading indicator closes; on a failure the edit dialog keeps its input.
        ViewUtil::hideLoading(loading);
        if (!stored)
            ViewUtil::showGlobalInfoBar({}, QStringLiteral("封面上传失败"));
        done(stored);
    });
}

} // namespace vantrel
