/*
 * Builds the page on which the home content is edited: a booking switch, a banner strip, and two
 * featured lists, one of combos and one of portfolio works. The home record and the banners are
 * read separately, and bus events start the same reads again after writes. Answers land in
 * members, and the refresh methods rebuild the tiles from those. Banner changes are written at
 * once, while changes to a featured list stay local in edit mode until saved or cancelled. The
 * banner editor at the end collects a cover and a jump target, uploads the cover if needed, and
 * hands a map back to the page.
 */
#include "page/photog_home/home_content_view.h"

#include "controller/photog_home/home_content_writes.h"

#include "widget/read_failed_view.h"

#include "controller/photog_home/showcase_rules.h"
#include "platform/events.h"
#include "page/combo/combo_page.h"
#include "page/combo/showcase_category_dialog.h"
#include "widget/toggle_switch.h"
#include "page/schedule/plan_pickers.h"
#include "page/photog_home/home_pickers.h"
#include "page/photog_home/showcase_tiles.h"
#include "page/photog_home/temp_selector_views.h"
#include "page/portfolio/portfolio_page.h"
#include "service/combo_service.h"
#include "service/home_swiper_service.h"
#include "service/portfolio_service.h"
#include "service/photog_home_service.h"
#include "utils/clock.h"
#include "widget/cached_image/custom_cached_network_image.h"
#include "widget/clear_layout.h"
#include "widget/common_dialog.h"
#include "widget/done_bar.h"
#include "widget/crop/crop_image_dialog.h"
#include "widget/flyout/menu_flyout.h"
#include "widget/progress_ring.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace vantrel {

namespace {

// Returns the button without a parent; it gets one when the layout it is added to is attached to a
// widget. The filled variant appends its padding rule to the shared accent style, while the plain
// one spells out its whole rule.
QPushButton *contentButton(const QString &text, bool filled, const QString &name)
{
    auto *button = new QPushButton(text);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedHeight(30);
    button->setMinimumWidth(70);
    button->setStyleSheet(filled ? Theme::accentButtonStyle() + QStringLiteral(" QPushButton { padding: 0 14px; }")
                                 : QStringLiteral("QPushButton { %1 color: %2; border: none; padding: 0 14px; }")
                                       .arg(Theme::fillStyle(Theme::fieldGround(), 4), Theme::css(Theme::text())));
    return button;
}

QFrame *contentDivider()
{
    auto *line = new QFrame;
    line->setFixedHeight(1);
    line->setStyleSheet(Theme::fillStyle(Theme::whiteAt(0.1)));
    return line;
}

// The cover field may hold several comma-separated entries, and a tile shows one. "a.jpg,b.jpg"
// gives "a.jpg"; a text without a comma comes back whole, and an empty one stays empty.
QString contentFirstCover(const QString &cover)
{
    return cover.section(QLatin1Char(','), 0, 0);
}

} // namespace

// Builds all widgets before the first reads start, because the loads and refreshes use the section
// pointers and the failure views without null checks.
HomePageContentView::HomePageContentView(QWidget *parent) : QWidget(parent)
{
    // Entry 0 of each list is a placeholder standing for the add tile. List index and tile index
    // therefore agree, so the indexes of a drag can be used on the list directly. Loops over real
    // items start at 1, and a size of 1 means the list is empty.
    _swipers = {HomeSwiper{}};
    _combos = {ComboSimple{}};
    _portfolios = {SimplePortfolio{}};
    _stack = new QStackedLayout(this);
    auto *ringHost = new QWidget;
    auto *ringColumn = new QVBoxLayout(ringHost);
    ringColumn->addWidget(new ProgressRing(36), 0, Qt::AlignCenter);
    // The order of the addWidget calls fixes the stack indexes that _refresh uses: 0 is the
    // progress ring, 1 the content, 2 the failure view. Adding a page in between would shift them.
    _stack->addWidget(ringHost);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 10, 20, 30);
    column->setSpacing(16);

    _addReservableRow(column);
    _addSwiperSection(column);
    _addShowcaseSection(column, true);
    _addShowcaseSection(column, false);
    column->addStretch();

    auto *scroll = showcaseScroll(content);
    _stack->addWidget(scroll);
    _homeFailed = new ReadFailedView([this] { loadPhotogHome(); });
    _homeFailed->setObjectName(QStringLiteral("contentHomeFailed"));
    _stack->addWidget(_homeFailed);

    // Every write of the home content touches one of these, also one whose
    // answer was lost: the page then shows what the backend holds.
    _homeListener = bus().on(Events::photogHomeUpdated, [this](const QVariant &) { loadPhotogHome(); }, this);
    _swipersListener = bus().on(Events::homeSwipersChanged, [this](const QVariant &) { loadSwiperList(); }, this);
    // Both reads run independently, so the banners may arrive before the home record. They are
    // then drawn into the hidden content page and drawn again once the record comes.
    loadPhotogHome();
    loadSwiperList();
    _refresh();
}

// The text beside the switch starts empty and is filled by _refresh, which knows the state only
// once a record is held.
void HomePageContentView::_addReservableRow(QVBoxLayout *column)
{
    auto *reservable = new QHBoxLayout;
    reservable->addWidget(Theme::label(QStringLiteral("快捷预约"), 16));
    _reservable = new ToggleSwitch;
    _reservable->setObjectName(QStringLiteral("contentReservable"));
    // The switch reports a request, and saveReservable sets the position itself. That lets a
    // refused write put it back.
    connect(_reservable, &ToggleSwitch::requested, this, [this](bool on) { saveReservable(on); });
    reservable->addSpacing(12);
    reservable->addWidget(_reservable);
    _reservableText = Theme::label(QString(), 12, Theme::faintText());
    reservable->addWidget(_reservableText);
    reservable->addStretch();
    column->addLayout(reservable);
}

// The failure view sits above the grid and starts hidden, so a failed read can be reported while
// the earlier banners stay visible below it. Its retry runs loadSwiperList, not the read of the
// whole page.
void HomePageContentView::_addSwiperSection(QVBoxLayout *column)
{
    auto *swiperHead = new QHBoxLayout;
    swiperHead->addWidget(Theme::label(QStringLiteral("轮播图"), 16));
    _swiperHint = Theme::label(QString(), 12, Theme::faintText());
    swiperHead->addWidget(_swiperHint);
    swiperHead->addWidget(Theme::label(QStringLiteral("（精简系列主题不显示轮播图）"), 12, Theme::faintText()));
    swiperHead->addStretch();
    column->addLayout(swiperHead);
    _swiperFailed = new ReadFailedView([this] { loadSwiperList(); }, nullptr, true);
    _swiperFailed->setObjectName(QStringLiteral("contentSwipersFailed"));
    _swiperFailed->setText(QStringLiteral("轮播图加载失败"));
    _swiperFailed->hide();
    column->addWidget(_swiperFailed, 0, Qt::AlignLeft);
    _swiperGrid = new ShowcaseTileGrid(20);
    _swiperGrid->setObjectName(QStringLiteral("contentSwipers"));
    connect(_swiperGrid, &ShowcaseTileGrid::moved, this, [this](int from, int to) { reorderSwiper(from, to); });
    column->addWidget(_swiperGrid);
}

// Builds the combo section when combos is true and the works section otherwise. It runs once for
// each, and both must be built before the first _refresh, which fills the two of them.
void HomePageContentView::_addShowcaseSection(QVBoxLayout *column, bool combos)
{
    const QString catTitle = combos ? QStringLiteral("套系分类") : QStringLiteral("作品分类");
    const QString heading = combos ? QStringLiteral("热门套系") : QStringLiteral("代表作品");
    // These are references to the member pointers, so the assignments further down set the members
    // of the chosen section. As plain pointer copies they would leave the members unset.
    QLabel *&hint = combos ? _comboHint : _worksHint;
    QWidget *&tools = combos ? _comboTools : _worksTools;
    QPushButton *&batch = combos ? _comboBatch : _worksBatch;
    ShowcaseTileGrid *&grid = combos ? _comboGrid : _worksGrid;
    column->addWidget(contentDivider());
    auto *catRow = new QHBoxLayout;
    catRow->addWidget(Theme::label(catTitle, 16));
    auto *edit = contentButton(QStringLiteral("\u270E 编辑"), false, combos ? QStringLiteral("contentComboCats")
                                                                          : QStringLiteral("contentWorkCats"));
    connect(edit, &QPushButton::clicked, this, [this, combos] {
        combos ? ShowcaseCategoryDialog::openCombo(this) : ShowcaseCategoryDialog::openPortfolio(this);
    });
    catRow->addWidget(edit);
    catRow->addStretch();
    column->addLayout(catRow);
    auto *head = new QHBoxLayout;
    head->addWidget(Theme::label(heading, 16));
    hint = Theme::label(QString(), 12, Theme::faintText());
    head->addWidget(hint);
    head->addStretch();
    batch = contentButton(QStringLiteral("批量编辑"), false, combos ? QStringLiteral("contentComboBatch")
                                                                 : QStringLiteral("contentWorkBatch"));
    connect(batch, &QPushButton::clicked, this, [this, combos] {
        combos ? setComboEditing(true) : setWorksEditing(true);
    });
    head->addWidget(batch);
    // The hint, cancel and save share one host widget so that edit mode can show or hide them with
    // a single call, in exchange for the batch button.
    tools = new QWidget;
    auto *toolRow = new QHBoxLayout(tools);
    toolRow->setContentsMargins(0, 0, 0, 0);
    toolRow->addWidget(Theme::label(combos ? QStringLiteral("* 套系可拖动排序") : QStringLiteral("* 作品可拖动排序"), 12,
                                    Theme::faintText()));
    auto *cancel = contentButton(QStringLiteral("取消"), false, combos ? QStringLiteral("contentComboCancel")
                                                                     : QStringLiteral("contentWorkCancel"));
    auto *save = contentButton(QStringLiteral("保存"), true, combos ? QStringLiteral("contentComboSave")
                                                                  : QStringLiteral("contentWorkSave"));
    connect(cancel, &QPushButton::clicked, this, [this, combos] { combos ? cancelCombosEdit() : cancelWorksEdit(); });
    connect(save, &QPushButton::clicked, this, [this, combos] {
        if (combos)
            saveCombos();
        else
            saveWorks();
    });
    toolRow->addWidget(cancel);
    toolRow->addWidget(save);
    head->addWidget(tools);
    column->addLayout(head);
    grid = new ShowcaseTileGrid(20);
    grid->setObjectName(combos ? QStringLiteral("contentCombos") : QStringLiteral("contentWorks"));
    connect(grid, &ShowcaseTileGrid::moved, this, [this, combos](int from, int to) {
        combos ? reorderCombos(from, to) : reorderPortfolio(from, to);
    });
    column->addWidget(grid);
}

// The subscribed lambdas capture this, so both subscriptions end with the page.
HomePageContentView::~HomePageContentView()
{
    bus().off(_homeListener);
    bus().off(_swipersListener);
}

// Reads the home record. Each call takes a new generation number, and an answer is applied if its
// number is still the current one. With reads 4 and 5 under way, a late answer to 4 changes
// nothing, whatever order they arrive in. Its done callback still runs, so a caller waiting for
// the end of its read is not left hanging.
void HomePageContentView::loadPhotogHome(std::function<void()> done)
{
    const quint64 generation = ++_homeGeneration;
    _homeReading = true;
    // Without a record this switches to the ring, also on a retry from the failure view. With one,
    // the content stays in view during the read.
    if (!_home)
        _refresh();
    PhotogHomeService().getInfo(this, [this, generation, done](std::optional<PhotogHome> home, const CallStatus &status) {
        // A failed read keeps the record held; only a newer answer wins.
        if (generation == _homeGeneration) {
            _homeReading = false;
            // An answer that reports success but carries no record counts as malformed. Stored as
            // ok, it would make _refresh pick the ring, with no read left to end it.
            _homeStatus = home ? CallStatus::done() : (status.ok() ? CallStatus::malformedRead() : status);
            if (home) {
                _home = std::move(home);
                _applyHome();
            } else {
                _refresh();
            }
        }
        if (done)
            done();
    });
}

// Copies the held record into the lists on display. It dereferences _home, so callers must make
// sure a record is there.
void HomePageContentView::_applyHome()
{
    // A list being edited keeps its edits over a read.
    if (!_comboEdit) {
        // The list is rebuilt from the placeholder up, since the record holds the real items
        // alone.
        _combos = {ComboSimple{}};
        _combos.append(_home->combos);
    }
    if (!_worksEdit) {
        _portfolios = {SimplePortfolio{}};
        _portfolios.append(_home->portfolios);
    }
    _refresh();
}

// Reads the banners under their own generation counter, so a read of the home record never makes a
// banner answer stale, nor the other way round.
void HomePageContentView::loadSwiperList(std::function<void()> done)
{
    const quint64 generation = ++_swiperGeneration;
    // The earlier failure message goes away while the new try runs; _refreshSwipers brings it back
    // if this one fails too.
    _swiperFailed->hide();
    HomeSwiperService().getList(this, [this, generation, done](QList<HomeSwiper> list, const CallStatus &status) {
        if (generation == _swiperGeneration) {
            // A failed read keeps the banners shown and says it failed; it
            // never reads as "尚未设置轮播图".
            _swiperStatus = status;
            if (status.ok()) {
                // The backend's list has no placeholder, so it is put in front before the list
                // replaces _swipers. Without it the first banner would be skipped by the loops
                // that start at 1.
                list.prepend(HomeSwiper{});
                _swipers = std::move(list);
                // Stays true from the first good read on. Until then the hint is left blank, since
                // an empty list could not yet be told from one that was not read.
                _swipersRead = true;
            }
            _refreshSwipers();
        }
        if (done)
            done();
    });
}

// Writes the booking switch alone; the featured lists are not part of the form. Callers learn
// through done whether the write was carried out.
void HomePageContentView::saveReservable(bool on, std::function<void(bool)> done)
{
    // The switch shows its new place at once and stays greyed until the
    // write has ended; the settings are read again after it.
    Json form = Json::object();
    form["reservable"] = on ? 1 : 0;
    _reservable->setOn(on);
    _reservable->setEnabled(false);
    HomeContentWrites::saveHome(form, this, [this, on, done](const Written<PhotogHome> &written) {
        _reservable->setEnabled(true);
        switch (written.ending) {
        case WriteEnding::Done:
            // The answer carries the stored record, so the backend's value is taken rather than
            // the one sent. A settled write has its value filled in from the request instead.
            if (_home)
                _home->reservable = written.value->reservable;
            break;
        case WriteEnding::Settled:
            if (_home)
                _home->reservable = on ? 1 : 0;
            break;
        // Not carried out: it goes back to what the record held.
        case WriteEnding::Refused:
        case WriteEnding::NotArrived:
            break;
        // It stays as shown until the read after it tells.
        case WriteEnding::StillUnknown:
            if (done)
                done(false);
            // Leaves before _refresh, which would set the switch back to the value in _home and so
            // claim that the write had failed.
            return;
        }
        // Sets switch and text from _home. After a refused write _home is unchanged, so the switch
        // returns to its earlier place.
        _refresh();
        if (done)
            done(carriedOut(written.ending));
    });
}

void HomePageContentView::addSwiper()
{
    // The placeholder is not a banner: with nine entries the count is 9 - 1 = 8, the number the
    // message names.
    if (_swipers.size() - 1 >= kMaxSwipers) {
        ViewUtil::showGlobalInfoBar(QStringLiteral("最多支持8张轮播图"));
        return;
    }
    // The editor's callback may run after the page is gone, so it holds a guarded pointer instead
    // of this.
    QPointer<HomePageContentView> self(this);
    SwiperEditDialog::open(this, std::nullopt, [self](const QVariantMap &map, std::function<void(bool)> finished) {
        if (self)
            self->saveSwiper(map, std::nullopt, std::move(finished));
    });
}

// Turns the editor's map into a write. Without an id a new banner is made; with one, that banner
// is changed. The done callback hears whether it was saved, which the editor uses to decide
// whether to close.
void HomePageContentView::saveSwiper(const QVariantMap &map, std::optional<qint64> id, std::function<void(bool)> done)
{
    const QVariant key = map.value(QStringLiteral("key"));
    const QVariant targetId = map.value(QStringLiteral("targetId"));
    // The banners are read again after it ("homeSwipersChanged").
    HomeContentWrites::saveSwiper(id, key.isValid() ? std::optional<QString>(key.toString()) : std::nullopt,
                                  targetId.isValid() ? std::optional<qint64>(targetId.toLongLong()) : std::nullopt,
                                  map.value(QStringLiteral("targetType")).toLongLong(), this,
                                  [done](const Written<HomeSwiper> &written) {
                                      const bool saved = DoneBar::tell(written.ending, QStringLiteral("已保存"));
                                      if (done)
                                          done(saved);
                                  });
}

void HomePageContentView::removeSwiper(qint64 id, std::function<void(bool)> done)
{
    HomeContentWrites::removeSwiper(id, this, [done](const Written<NoData> &written) {
        const bool removed = DoneBar::tell(written.ending, QStringLiteral("已删除"));
        if (done)
            done(removed);
    });
}

// Sends the ids of the two banners at the given places, and moves the tiles once the write is
// done. Indexes past the end are turned down with done(false) and nothing is written.
void HomePageContentView::reorderSwiper(int from, int to, std::function<void(bool)> done)
{
    if (!ShowcaseRules::movable(from, to) || from >= _swipers.size() || to >= _swipers.size()) {
        if (done)
            done(false);
        return;
    }
    // Remembered so that the answer can tell whether a read has started meanwhile. The indexes
    // belong to the list as it is now; applied to a newer list they could move the wrong banner.
    const quint64 generation = _swiperGeneration;
    HomeContentWrites::reorderSwiper(_swipers[from].id, _swipers[to].id, this,
                                     [this, done, from, to, generation](const Written<NoData> &written) {
                                         // The tiles move at once; the read the move touches follows.
                                         if (written.ending == WriteEnding::Done && generation == _swiperGeneration) {
                                             // Moving 3 to 1 turns placeholder, a, b, c into
                                             // placeholder, c, a, b.
                                             _swipers.move(from, to);
                                             _refreshSwipers();
                                         }
                                         if (done)
                                             done(carriedOut(written.ending));
                                     });
}

// Switches edit mode without touching the list. While it is on, _applyHome leaves the combos
// alone, so a read in between cannot undo unsaved changes.
void HomePageContentView::setComboEditing(bool on)
{
    _comboEdit = on;
    _refreshCombos();
}

void HomePageContentView::setWorksEditing(bool on)
{
    _worksEdit = on;
    _refreshWorks();
}

// Changes the local order, and in edit mode alone. Unlike a banner move, it writes nothing until
// saveCombos.
void HomePageContentView::reorderCombos(int from, int to)
{
    if (!_comboEdit || !ShowcaseRules::movable(from, to) || from >= _combos.size() || to >= _combos.size())
        return;
    _combos.move(from, to);
    _refreshCombos();
}

void HomePageContentView::reorderPortfolio(int from, int to)
{
    if (!_worksEdit || !ShowcaseRules::movable(from, to) || from >= _portfolios.size() || to >= _portfolios.size())
        return;
    _portfolios.move(from, to);
    _refreshWorks();
}

// Takes the combo out of the local list; the backend hears of it with the next save, and
// cancelling brings it back. The search starts at 1 to keep the placeholder, and an unknown id
// changes nothing.
void HomePageContentView::deleteCombos(qint64 id)
{
    for (int i = 1; i < _combos.size(); ++i)
        if (_combos[i].id == id) {
            _combos.removeAt(i);
            break;
        }
    _refreshCombos();
}

// Works like deleteCombos on the portfolio list, again with nothing written until the save.
void HomePageContentView::deletePortfolios(qint64 id)
{
    for (int i = 1; i < _portfolios.size(); ++i)
        if (_portfolios[i].id == id) {
            _portfolios.removeAt(i);
            break;
        }
    _refreshWorks();
}

// Shared save of both featured lists. The list travels as a JSON string under the given key, and
// combos tells which edit mode to end once the write was carried out.
void HomePageContentView::_saveFeatured(const char *key, const QString &json, bool combos,
                                        std::function<void(bool)> done)
{
    Json form = Json::object();
    form[key] = json.toStdString();
    HomeContentWrites::saveHome(form, this, [this, combos, done](const Written<PhotogHome> &written) {
        if (!carriedOut(written.ending)) {
            // The edits stay as they are, to be saved again.
            if (done)
                done(false);
            return;
        }
        // Edit mode must end before _applyHome runs, or the saved list would be passed over there.
        // The other list's flag is left as it is, so saving the combos keeps unsaved changes to
        // the works.
        if (combos)
            _comboEdit = false;
        else
            _worksEdit = false;
        // The saved record first; the read the save touches follows it.
        if (written.ending == WriteEnding::Done) {
            _home = written.value;
            // Makes reads already under way stale. If one started as number 4 before the save, the
            // counter is now at least 5, so its answer cannot put the older lists back.
            ++_homeGeneration;
        }
        DoneBar::tell(written.ending, QStringLiteral("已保存"));
        if (_home)
            _applyHome();
        if (done)
            done(true);
    });
}

// Passes the list with its placeholder still at index 0.
void HomePageContentView::saveCombos(std::function<void(bool)> done)
{
    _saveFeatured("combos", ShowcaseRules::combosJson(_combos), true, std::move(done));
}

void HomePageContentView::saveWorks(std::function<void(bool)> done)
{
    _saveFeatured("portfolios", ShowcaseRules::portfoliosJson(_portfolios), false, std::move(done));
}

// Drops the edits by rebuilding the list from _home, without a new read. A read that came during
// editing has updated _home but not the list, so cancelling shows that newer state. With no record
// held, only the placeholder remains.
void HomePageContentView::cancelCombosEdit()
{
    _combos = {ComboSimple{}};
    if (_home)
        _combos.append(_home->combos);
    _comboEdit = false;
    _refreshCombos();
}

void HomePageContentView::cancelWorksEdit()
{
    _portfolios = {SimplePortfolio{}};
    if (_home)
        _portfolios.append(_home->portfolios);
    _worksEdit = false;
    _refreshWorks();
}

// Opens the picker with the combos already featured, or shows a message when the limit is reached.
// Entries without a positive id are left out of both the count and the selection.
void HomePageContentView::addCombos()
{
    QList<ComboSimple> chosen;
    for (const ComboSimple &item : std::as_const(_combos))
        if (item.id > 0)
            chosen << item;
    if (chosen.size() >= kMaxFeatured) {
        ViewUtil::showGlobalInfoBar(QStringLiteral("最多支持100个热门套系"));
        return;
    }
    SelectComboDialog::open(this, chosen);
}

void HomePageContentView::addWorks()
{
    QList<SimplePortfolio> chosen;
    for (const SimplePortfolio &item : std::as_const(_portfolios))
        if (item.id > 0)
            chosen << item;
    if (chosen.size() >= kMaxFeatured) {
        ViewUtil::showGlobalInfoBar(QStringLiteral("最多支持100个代表作品"));
        return;
    }
    SelectPortfoliosDialog::open(this, chosen);
}

// Picks the page of the stack and redraws the content from the members. It is the common end of
// the home reads and of most switch writes.
void HomePageContentView::_refresh()
{
    // The failure view gets its status before it is shown, and is not touched while a read is
    // running or a record is held.
    if (!_home && !_homeReading && !_homeStatus.ok())
        _homeFailed->setStatus(_homeStatus);
    // A held record wins, so a failed re-read leaves the content in place. Without one, a running
    // read or an ok status gives the ring, and a finished read with an error gives the failure
    // view.
    _stack->setCurrentIndex(_home ? 1 : (_homeReading || _homeStatus.ok() ? 0 : 2));
    // The rest reads the record. The banners do not depend on it, and loadSwiperList draws them by
    // itself.
    if (!_home)
        return;
    const bool on = _home->reservable > 0;
    _reservable->setOn(on);
    _reservableText->setText(on ? QStringLiteral("已开启，主页将显示“在线预约”按钮")
                                : QStringLiteral("已关闭，主页将隐藏“在线预约”按钮"));
    _refreshSwipers();
    _refreshCombos();
    _refreshWorks();
}

// Rebuilds the banner strip from _swipers. It runs after failed reads too, where the list is
// unchanged and the failure view appears above it.
void HomePageContentView::_refreshSwipers()
{
    const bool failed = !_swiperStatus.ok();
    _swiperFailed->setStatus(_swiperStatus);
    _swiperFailed->setVisible(failed);
    _swiperHint->setText(!_swipersRead            ? QString()
                         : _swipers.size() > 1    ? QStringLiteral("拖动图片可进行排序")
                                                  : QStringLiteral("尚未设置轮播图"));
    QList<QWidget *> tiles;
    // The add tile takes index 0, in the place of the placeholder, so the tiles after it match
    // their list index.
    tiles << new ShowcaseAddTile(QStringLiteral("添加轮播图"), QSize(250, 150), [this] { addSwiper(); });
    for (int i = 1; i < _swipers.size(); ++i) {
        // A copy, because the actions below capture the banner and run later, when a read may
        // already have replaced _swipers.
        const HomeSwiper swiper = _swipers[i];
        ShowcasePictureTile::Options options;
        options.url = swiper.cover;
        options.hoverText = QStringLiteral("点击进行编辑");
        options.label = swiper.targetType > 0 ? swiper.targetDesc() : QString();
        options.pressed = [this, swiper] {
            QPointer<HomePageContentView> self(this);
            SwiperEditDialog::open(this, swiper, [self, id = swiper.id](const QVariantMap &map,
                                                                        std::function<void(bool)> finished) {
                if (self)
                    self->saveSwiper(map, id, std::move(finished));
            });
        };
        options.removed = [this, id = swiper.id] {
            // A banner is removed on the backend at once, so it is confirmed first. Featured items
            // skip this question, since their removal can still be cancelled.
            ConfirmDialogOptions confirm;
            confirm.content = QStringLiteral("删除将无法恢复，谨慎操作");
            QPointer<HomePageContentView> self(this);
            confirm.callback = [self, id] {
                if (self)
                    self->removeSwiper(id);
            };
            ViewUtil::showConfirmDialog(this, QStringLiteral("确定删除该轮播图吗"), confirm);
        };
        tiles << new ShowcasePictureTile(options);
    }
    _swiperGrid->setTiles(tiles);
}

// Rebuilds the combo section for the current mode. If the last combo is removed while editing, the
// hint appears and the tools stay, so the empty list can still be saved or cancelled.
void HomePageContentView::_refreshCombos()
{
    const bool any = _combos.size() > 1;
    _comboHint->setText(any ? QString() : QStringLiteral("尚未设置热门套系"));
    _comboBatch->setVisible(!_comboEdit && any);
    _comboTools->setVisible(_comboEdit);
    _comboGrid->setDragEnabled(_comboEdit);
    QList<QWidget *> tiles;
    tiles << new ShowcaseAddTile(QStringLiteral("添加热门套系"), QSize(150, 150), [this] { addCombos(); });
    for (int i = 1; i < _combos.size(); ++i) {
        const ComboSimple item = _combos[i];
        ShowcasePictureTile::Options options;
        options.url = contentFirstCover(item.cover);
        options.size = QSize(154, 154);
        options.requestWidth = 450;
        options.centreText = item.title;
        options.centreSubText = ShowcaseRules::priceText(item.price, item.priceDiscuss);
        options.badge = true;
        // The tile gets a remove action in edit mode alone, which is why switching the mode has to
        // rebuild the tiles.
        if (_comboEdit)
            options.removed = [this, id = item.id] { deleteCombos(id); };
        options.pressed = [this, id = item.id] {
            QPointer<HomePageContentView> self(this);
            // The list holds a short form, so the full combo is read before its page opens. If
            // this page was hidden or destroyed in the meantime, or no combo came back, nothing
            // opens.
            ComboService().getInfo(id, this, [self](std::optional<Combo> combo, const CallStatus &) {
                if (self && self->isVisible() && combo)
                    ComboPage::open(*combo);
            });
        };
        tiles << new ShowcasePictureTile(options);
    }
    _comboGrid->setTiles(tiles);
}

// Mirrors _refreshCombos for the portfolio list; the tiles here carry no price line. Both follow
// the same rules for mode, indexes and opening, so a change to one usually belongs in the other.
void HomePageContentView::_refreshWorks()
{
    const bool any = _portfolios.size() > 1;
    _worksHint->setText(any ? QString() : QStringLiteral("尚未设置代表作品"));
    _worksBatch->setVisible(!_worksEdit && any);
    _worksTools->setVisible(_worksEdit);
    _worksGrid->setDragEnabled(_worksEdit);
    QList<QWidget *> tiles;
    tiles << new ShowcaseAddTile(QStringLiteral("添加代表作品"), QSize(150, 150), [this] { addWorks(); });
    for (int i = 1; i < _portfolios.size(); ++i) {
        const SimplePortfolio item = _portfolios[i];
        ShowcasePictureTile::Options options;
        options.url = contentFirstCover(item.cover);
        options.size = QSize(154, 154);
        options.requestWidth = 450;
        options.centreText = item.title;
        options.badge = true;
        if (_worksEdit)
            options.removed = [this, id = item.id] { deletePortfolios(id); };
        options.pressed = [this, id = item.id] {
            QPointer<HomePageContentView> self(this);
            PortfolioService().getInfo(id, this, [self](std::optional<Portfolio> portfolio, const CallStatus &) {
                if (self && self->isVisible() && portfolio)
                    PortfolioPage::open(*portfolio);
            });
        };
        tiles << new ShowcasePictureTile(options);
    }
    _worksGrid->setTiles(tiles);
}

// --- the banner editor ---------------------------------------------------------

SwiperEditDialog::SwiperEditDialog(std::optional<HomeSwiper> swiper, QWidget *parent)
    : QWidget(parent), _swiper(std::move(swiper))
{
    setFixedSize(540, 500);
    if (_swiper) {
        _targetType = _swiper->targetType;
        // Type 1 points to a combo and a higher type to a portfolio. A banner of type 1 whose
        // combo is missing falls through to the last branch and becomes type 0, so the button
        // shows the prompt to choose.
        if (_swiper->targetType == 1 && _swiper->combo) {
            _targetId = _swiper->combo->id;
            _targetTitle = _swiper->combo->title;
        } else if (_swiper->targetType > 1 && _swiper->portfolio) {
            _targetId = _swiper->portfolio->id;
            _targetTitle = _swiper->portfolio->title;
        } else if (_swiper->targetType > 0) {
            // The target is gone: the banner leads nowhere until one is chosen.
            _targetType = 0;
        }
    }
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(30, 20, 30, 20);
    column->setSpacing(16);
    QLabel *heading = Theme::label(QStringLiteral("编辑轮播图"), 18);
    column->addWidget(heading);
    auto *coverHead = new QHBoxLayout;
    coverHead->addWidget(new QLabel(QStringLiteral("封面图片：")));
    coverHead->addWidget(Theme::label(QStringLiteral("大小2m以内"), 12, Theme::faintText()));
    coverHead->addStretch();
    column->addLayout(coverHead);
    _coverHost = new QWidget;
    _coverHost->setFixedHeight(152);
    new QVBoxLayout(_coverHost);
    _coverHost->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_coverHost);
    auto *targetRow = new QHBoxLayout;
    targetRow->addWidget(new QLabel(QStringLiteral("跳转位置：")));
    _target = new QPushButton;
    _target->setObjectName(QStringLiteral("swiperTarget"));
    _target->setFixedSize(360, 40);
    _target->setCursor(Qt::PointingHandCursor);
    connect(_target, &QPushButton::clicked, this, [this] {
        QMenu menu(this);
        QAction *combo = menu.addAction(QStringLiteral("套系"));
        QAction *works = menu.addAction(QStringLiteral("作品"));
        // The menu opens at the button's right edge. Dismissing it gives a null action, which
        // matches neither branch, so the target stays.
        QAction *picked = menu.exec(_target->mapToGlobal(QPoint(_target->width(), 0)));
        QPointer<SwiperEditDialog> self(this);
        if (picked == combo) {
            // The current id is preselected only if it belongs to this kind. A portfolio's id
            // handed to the combo picker could match an unrelated combo.
            ComboSelectDialog::open(this, _targetType == 1 ? _targetId : std::nullopt,
                                    [self](const std::optional<Combo> &chosen) {
                                        if (self && chosen)
                                            self->setTarget(1, chosen->id, chosen->title);
                                    });
        } else if (picked == works) {
            PortfolioSelectDialog::open(this, _targetType == 2 ? _targetId : std::nullopt,
                                        [self](const std::optional<Portfolio> &chosen) {
                                            if (self && chosen)
                                                self->setTarget(2, chosen->id, chosen->title);
                                        });
        }
    });
    targetRow->addWidget(_target);
    targetRow->addStretch();
    column->addLayout(targetRow);
    column->addStretch();
    auto *bar = new QHBoxLayout;
    bar->addStretch();
    auto *cancel = new QPushButton(QStringLiteral("取消"));
    cancel->setObjectName(QStringLiteral("swiperCancel"));
    cancel->setFixedSize(134, 36);
    connect(cancel, &QPushButton::clicked, this, [this] {
        // The editor is the body inside a CommonDialog, so cancelling climbs the parents to that
        // frame and closes it; closing the body alone would leave the frame standing.
        for (QWidget *w = this; w; w = w->parentWidget())
            if (auto *frame = qobject_cast<CommonDialog *>(w)) {
                frame->close();
                return;
            }
    });
    auto *save = new QPushButton(QStringLiteral("保存"));
    save->setObjectName(QStringLiteral("swiperSave"));
    save->setFixedSize(134, 36);
    save->setStyleSheet(Theme::accentButtonStyle());
    connect(save, &QPushButton::clicked, this, &SwiperEditDialog::save);
    bar->addWidget(cancel);
    bar->addWidget(save);
    bar->addStretch();
    column->addLayout(bar);
    _refresh();
}

// Shows the editor in a dialog and calls save with the result map and a callback. The caller
// reports through that callback: true closes the dialog, false leaves it open with the input
// intact for another try.
DialogHandle SwiperEditDialog::open(QWidget *context, std::optional<HomeSwiper> swiper,
                                    std::function<void(const QVariantMap &, std::function<void(bool)>)> save)
{
    CommonDialogOptions options;
    options.maxWidth = 540;
    options.maxHeight = 540;
    options.showTitleBar = false;
    auto *body = new SwiperEditDialog(std::move(swiper));
    // The lambda needs the handle before the dialog exists, so it shares an empty one that is
    // filled when the dialog is shown. Being shared, it also survives this function for answers
    // that come later.
    auto handle = std::make_shared<DialogHandle>();
    connect(body, &SwiperEditDialog::saved, body, [handle, save](const QVariantMap &map) {
        save(map, [handle](bool ok) {
            if (ok)
                handle->close();
        });
    });
    *handle = ViewUtil::showMyDialog(context, new CommonDialog(body, options));
    return *handle;
}

// Holds the new picture locally; the upload waits for save. The key of an earlier upload belongs
// to the previous picture and is dropped, or save would send that one.
void SwiperEditDialog::setCover(const QByteArray &jpeg)
{
    _cover = jpeg;
    _key.reset();
    _refresh();
}

void SwiperEditDialog::pickCover()
{
    showcasePickAndCrop(this, 2048, QStringLiteral("封面图不能超过2M"), 0.75,
                        {{QStringLiteral("竖图"), 0.75}, {QStringLiteral("横图"), 1.67}},
                        [this](const QByteArray &jpeg) { setCover(jpeg); });
}

// Sets type, id and title together, so that the button text and the result describe the same
// target.
void SwiperEditDialog::setTarget(qint64 type, qint64 id, const QString &title)
{
    _targetType = type;
    _targetId = id;
    _targetTitle = title;
    _refresh();
}

// Without a type or an id this is the prompt. Type 1 with the title "Spring" gives "套系 / Spring";
// another type gets the portfolio prefix.
QString SwiperEditDialog::targetText() const
{
    if (_targetType == 0 || !_targetId)
        return QStringLiteral("选择要跳转的页面");
    return (_targetType == 1 ? QStringLiteral("套系 / ") : QStringLiteral("作品 / ")) + _targetTitle;
}

// Builds the map that saveSwiper reads. A missing key or target is stored as an invalid variant,
// which stands for not given. Without an id the type is sent as 0 as well, so a type never goes
// out without its target.
QVariantMap SwiperEditDialog::result() const
{
    QVariantMap map;
    map.insert(QStringLiteral("key"), _key ? QVariant(*_key) : QVariant());
    map.insert(QStringLiteral("targetType"), _targetId ? _targetType : 0);
    map.insert(QStringLiteral("targetId"), _targetId && _targetType > 0 ? QVariant(*_targetId) : QVariant());
    return map;
}

// Ends in the saved signal, with an upload before it if a new picture still needs one. The dialog
// is closed by the answer to the write, not here.
void SwiperEditDialog::save()
{
    // A new banner must have a picture. An existing one may keep its cover, so only its target
    // needs to change.
    if (!_swiper && _cover.isEmpty()) {
        ViewUtil::showInfoBar(this, QStringLiteral("请上传封面图片"));
        return;
    }
    // No new picture means nothing to upload. A key already set means this picture was uploaded by
    // an earlier try whose write did not succeed, so the retry sends the same key again.
    if (_cover.isEmpty() || _key) {
        emit saved(result());
        return;
    }
    showcasePutPicture(this, QStringLiteral("image/home/swiper/"), _cover, [this](const QString &key) {
        // The key is stored before the signal, because result() reads it from the member.
        _key = key;
        emit saved(result());
    });
}

// Rebuilds the cover tile and the target button from the members. The old tile is cleared first,
// so the host holds a single one.
void SwiperEditDialog::_refresh()
{
    QLayout *host = _coverHost->layout();
    clearLayout(host, WidgetLifetime::endsNow);
    if (_cover.isEmpty() && !_swiper) {
        host->addWidget(new ShowcaseAddTile(QStringLiteral("上传封面图"), QSize(250, 150), [this] { pickCover(); }));
    } else {
        ShowcasePictureTile::Options options;
        options.size = QSize(202, 152);
        options.hoverText = QStringLiteral("点击更换封面图");
        options.pressed = [this] { pickCover(); };
        // A newly picked picture is drawn from its bytes, as it has no address before the upload.
        // Otherwise the banner's stored cover is shown; _swiper is set here, since the first
        // branch took the case with neither.
        if (!_cover.isEmpty())
            options.bytes = _cover;
        else
            options.url = _swiper->cover;
        host->addWidget(new ShowcasePictureTile(options));
    }
    // Long titles are cut to 330 pixels: the button is 360 wide with 12 of padding on the left,
    // which leaves 18 free on the right.
    _target->setText(_target->fontMetrics().elidedText(targetText(), Qt::ElideRight, 330));
    _target->setStyleSheet(QStringLiteral("QPushButton { %1 border: none; text-align: left; padding-left: 12px; color: %2; }")
                               .arg(Theme::fillStyle(Theme::fieldGround(), 4),
                                    Theme::css(_targetType == 0 ? Theme::accent() : Theme::text())));
}

} // namespace vantrel
