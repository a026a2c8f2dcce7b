/*
 * Builds the pane that lists showcase records under a category box and tag chips, and adds the
 * combo kind on top of it. The base constructor only makes widgets; the kind's constructor then
 * leases its controller and calls _start, which connects both sides and draws the first state.
 * From then on user actions go to the controller, and its filterChanged and listChanged signals
 * bring the pane up to date through _syncFilter and _syncList. Creating, filling the grid and
 * opening a record are virtual, so the base never needs the record type. Callbacks that may
 * outlive the pane hold it in a QPointer.
 */
#include "page/combo/combo_pane.h"

#include "page/combo/showcase_setting_dialog.h"
#include "controller/combo/showcase_list_controller.h"
#include "controller/main/main_controller.h"
#include "page/combo/combo_dialogs.h"
#include "page/combo/showcase_category_dialog.h"
#include "page/combo/combo_grid.h"
#include "page/combo/combo_page.h"
#include "page/combo/kept_widgets.h"
#include "page/combo/combo_share_dialogs.h"
#include "service/combo_service.h"
#include "widget/clear_layout.h"
#include "widget/common_button.h"
#include "widget/flow_layout.h"
#include "widget/progress_ring.h"
#include "widget/read_failed_view.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace vantrel {

namespace {

// The empty list's tile: a plus in the accent colour over "点击创建套系"
// or "点击创建作品".
class ComboEmptyTile : public QFrame
{
public:
    ComboEmptyTile(const QString &name, const QString &noun, std::function<void()> onClick)
        : _onClick(std::move(onClick))
    {
        // The name is set before the style sheet is built, because the sheet reads objectName()
        // back for its selector. Selecting by name keeps the fill off the labels inside the tile.
        setObjectName(name + QStringLiteral("EmptyTile"));
        setCursor(Qt::PointingHandCursor);
        setFixedSize(220, 220);
        setStyleSheet(QStringLiteral("#%1 { %2 }").arg(objectName(), Theme::fillStyle(Theme::surface(), 4)));
        auto *column = new QVBoxLayout(this);
        column->addStretch(1);
        QLabel *plus = Theme::label(QStringLiteral("+"), 40, Theme::accent());
        plus->setAlignment(Qt::AlignCenter);
        column->addWidget(plus);
        QLabel *text = Theme::label(QStringLiteral("点击创建") + noun, 14, Theme::secondaryText());
        text->setAlignment(Qt::AlignCenter);
        column->addWidget(text);
        column->addStretch(1);
    }

protected:
    // Runs the click on release and only while the pointer is still inside, so a press can be
    // called off by sliding off the tile before letting go.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            _onClick();
    }

private:
    std::function<void()> _onClick;
};

} // namespace

// --- both kinds --------------------------------------------------------------

ShowcasePane::ShowcasePane(ShowcaseListController::Kind kind, const QString &name, QWidget *parent)
    : QWidget(parent), _kind(kind), _name(name)
{
    // _controller is still null throughout this constructor. The lambdas below may name it only
    // because they run on later clicks, after _start has set it.
    setObjectName(name + QStringLiteral("Pane"));
    const QString noun = kind == ShowcaseListController::Kind::combo ? QStringLiteral("套系") : QStringLiteral("作品");
    // Captures name by reference, so it may be called only inside this constructor. With name
    // "combo", named("Cats") gives "comboCats".
    const auto named = [&name](const char *part) { return name + QLatin1String(part); };

    auto *column = new QVBoxLayout(this);
    // The right margin keeps the grid's scroll bar off the window's edge.
    column->setContentsMargins(0, 20, 20, 0);
    column->setSpacing(14);

    auto *toolbar = new QHBoxLayout;
    toolbar->setContentsMargins(30, 0, 30, 0);
    toolbar->setSpacing(10);
    toolbar->addWidget(Theme::label(QStringLiteral("一级分类："), 14, Theme::text()));
    _cats = new QComboBox;
    _cats->setObjectName(named("Cats"));
    _cats->setMinimumWidth(160);
    _cats->setFixedHeight(32);
    _cats->setCursor(Qt::PointingHandCursor);
    _cats->setStyleSheet(QStringLiteral("QComboBox { background: %1; color: %2; border: none; border-radius: 4px;"
                                        " padding: 0 10px; font-size: 14px; }")
                             .arg(Theme::css(Theme::surfaceRaised()), Theme::css(Theme::text())));
    toolbar->addWidget(_cats);
    toolbar->addWidget(Theme::label(QStringLiteral("*") + noun + QStringLiteral("可拖动排序"), 12,
                                      Theme::disabledText()));
    toolbar->addStretch(1);
    const auto button = [&](const QString &label, const QString &glyph, const QString &objectName,
                            std::function<void()> run) {
        auto *b = new CommonButton(label, Theme::label(glyph, 15), std::move(run));
        b->setObjectName(objectName);
        toolbar->addWidget(b);
    };
    button(QStringLiteral("刷新"), QStringLiteral("\u21BB"), named("Refresh"), [this] { refresh(); });
    // Copied into the two lambdas below, which outlive the constructor and its kind argument.
    const bool combo = kind == ShowcaseListController::Kind::combo;
    button(noun + QStringLiteral("分类"), QStringLiteral("\u2630"), named("Categories"), [this, combo] {
        combo ? ShowcaseCategoryDialog::openCombo(this) : ShowcaseCategoryDialog::openPortfolio(this);
    });
    button(noun + QStringLiteral("预设"), QStringLiteral("\u2699"), named("Presets"), [this, combo] {
        combo ? ShowcaseSettingDialog::openCombo(this) : ShowcaseSettingDialog::openPortfolio(this);
    });
    button(QStringLiteral("分享"), QStringLiteral("\u21AA"), named("Share"), [this] { _share(); });
    column->addLayout(toolbar);

    _tagRow = new QWidget;
    _tagRow->setObjectName(named("TagRow"));
    auto *tagRow = new QHBoxLayout(_tagRow);
    tagRow->setContentsMargins(30, 0, 30, 0);
    tagRow->setSpacing(10);
    tagRow->addWidget(Theme::label(QStringLiteral("二级分类："), 14, Theme::text()), 0, Qt::AlignTop);
    auto *chips = new QWidget;
    // One sheet for every chip: a refresh sets a chip's "selected" and text.
    const QString chip = QStringLiteral("QPushButton#") + _name + QStringLiteral("TagChip");
    chips->setStyleSheet(QStringLiteral("%1 { color: %2; border: 1px solid %3; border-radius: 4px;"
                                        " padding: 4px 12px; background: transparent; }"
                                        " %1:hover { color: %4; }"
                                        " %1[selected=\"true\"] { color: %5; border-color: %5; }")
                             .arg(chip, Theme::css(Theme::faintText()), Theme::css(Theme::whiteAt(0.16)),
                                  Theme::css(Theme::text()), Theme::css(Theme::accent())));
    _tags = new FlowLayout(10, chips);
    _tags->setContentsMargins(0, 0, 0, 0);
    tagRow->addWidget(chips, 1);
    column->addWidget(_tagRow);

    // The order of the pages matters: _syncList selects the ring as 0, the empty tile as 1 and the
    // grid as 2. Only the failed view is selected by pointer, so a page put in before the grid
    // shifts those numbers.
    _body = new QStackedWidget;
    auto *ringBox = new QWidget;
    (new QVBoxLayout(ringBox))->addWidget(new ProgressRing(36), 0, Qt::AlignCenter);
    _body->addWidget(ringBox);
    auto *emptyBox = new QWidget;
    auto *emptyLayout = new QVBoxLayout(emptyBox);
    emptyLayout->setContentsMargins(30, 10, 30, 50);
    emptyLayout->addWidget(new ComboEmptyTile(name, noun, [this] { toCreate(); }), 0, Qt::AlignLeft | Qt::AlignTop);
    emptyLayout->addStretch(1);
    _body->addWidget(emptyBox);
    auto *gridBox = new QWidget;
    auto *gridLayout = new QVBoxLayout(gridBox);
    // The cells keep half the 40-pixel gap at each side.
    gridLayout->setContentsMargins(10, 0, 10, 30);
    _grid = new ShowcaseGridView;
    _grid->setObjectName(named("Grid"));
    _grid->listModel()->setCreateText(QStringLiteral("创建") + noun);
    gridLayout->addWidget(_grid);
    _body->addWidget(gridBox);
    _failed = new ReadFailedView([this] { _controller->loadList(); });
    _body->addWidget(_failed);
    column->addWidget(_body, 1);
}

ShowcasePane::~ShowcasePane() = default;

// Must be called from the body of the kind's constructor, not from the base one: _syncList below
// can reach the pure virtual _fillGrid, which needs the derived part to exist and its own
// controller pointer to be set.
void ShowcasePane::_start(ShowcaseListController *controller)
{
    _controller = controller;
    // activated fires only for a choice made by the user, so the index set in _syncFilter does not
    // come back here as a category change.
    connect(_cats, &QComboBox::activated, this, [this](int index) {
        QPointer<ShowcasePane> self = this;
        const DialogHandle loading = ViewUtil::showLoadingDialog(this);
        // The clamp turns an index of -1 into the first category.
        _controller->changeCurrent(std::max(0, index), [self, loading] {
            if (self)
                ViewUtil::hideLoadingDialog(loading);
        });
    });
    connect(_grid, &ShowcaseGridView::createRequested, this, &ShowcasePane::toCreate);
    connect(_grid, &ShowcaseGridView::cardClicked, this, [this](int index) { _open(index); });
    connect(_grid, &ShowcaseGridView::menuRequested, this, [this](int index, const QPoint &at) {
        ComboDialogs::openCardMenu(this, _controller, index, at);
    });
    connect(_grid, &ShowcaseGridView::moved, this, [this](int from, int to) { _controller->reorder(from, to); });
    connect(_grid, &ShowcaseGridView::reachedEnd, this, [this] { _controller->loadMore(); });
    connect(_controller, &ShowcaseListController::filterChanged, this, &ShowcasePane::_syncFilter);
    connect(_controller, &ShowcaseListController::listChanged, this, &ShowcasePane::_syncList);
    // The controller may already hold data when the pane connects, so its present state is drawn
    // once without waiting for a signal.
    _syncFilter();
    _syncList();
}

void ShowcasePane::refresh()
{
    QPointer<ShowcasePane> self = this;
    const DialogHandle loading = ViewUtil::showLoadingDialog(this);
    // The loading dialog stays until this callback. Success shows one bar. A failure shows one
    // here only when the list's own status is ok, meaning that some other read went wrong;
    // otherwise the user would see two bars for one failure.
    _controller->loadCatList([self, loading](bool ok) {
        if (!self)
            return;
        ViewUtil::hideLoadingDialog(loading);
        if (ok)
            ViewUtil::showGlobalInfoBar(QStringLiteral("已刷新"), {}, InfoBarSeverity::success);
        else if (self->_controller->lastLoadStatus().ok()) // a failed list has shown its own bar
            ViewUtil::showGlobalInfoBar(QStringLiteral("失败："), QStringLiteral("刷新未完成，请稍后再试"));
    });
}

// Both the grid's create tile and the empty list's tile end here, so the permission check stands
// in front of either way to create.
void ShowcasePane::toCreate()
{
    if (_controller->hasPermission(_controller->manageKey(), true))
        _askAndCreate();
}

void ShowcasePane::updateColumns()
{
    // Measured on the whole window, not on this pane, so the same window width gives the same
    // count however the pane is laid out.
    _grid->setColumns(ShowcaseListController::columnsFor(window()->width()));
}

void ShowcasePane::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateColumns();
}

void ShowcasePane::_syncFilter()
{
    {
        // Clearing and refilling moves the box's current index several times. Its signals stay
        // blocked for this scope, until the controller's index is in place again.
        const QSignalBlocker block(_cats);
        _cats->clear();
        for (const ShowcaseCategory &cat : _controller->catList())
            _cats->addItem(cat.title);
        _cats->setCurrentIndex(_controller->catIndex());
    }
    const QList<ShowcaseTag> &tags = _controller->tagList();
    const qint64 current = _controller->currentTagId();
    // Later: the chip may be the one whose click got here.
    keepWidgets(_tags, _tagChips, tags.size(), WidgetLifetime::endsLater, [this](qsizetype i) {
        // A chip is bound to its position, not to a tag: the click passes i, and the controller
        // looks up the tag then at that place. That is why the loop below can give a kept chip
        // another title without connecting it again.
        auto *chip = new QPushButton;
        chip->setObjectName(_name + QStringLiteral("TagChip"));
        chip->setCursor(Qt::PointingHandCursor);
        chip->setFont(Theme::font(13));
        connect(chip, &QPushButton::clicked, this, [this, i] { _controller->changeCurrentTag(int(i)); });
        return chip;
    });
    for (int i = 0; i < tags.size(); ++i) {
        _tagChips[i]->setText(tags[i].title);
        // Selection is compared by tag id. The property is what the shared sheet's
        // [selected="true"] rule matches.
        setStyleProperty(_tagChips[i], "selected", tags[i].id == current);
    }
    // Hides the caption together with the chips when the category has no tags.
    _tagRow->setVisible(!tags.isEmpty());
}

bool ShowcasePane::showsFailedView() const
{
    return _body->currentWidget() == _failed;
}

// Loading is tested before failure, so a retry shows the ring and not the old error. Both early
// returns leave the grid's records untouched; they are refilled only once there is a settled list
// to show.
void ShowcasePane::_syncList()
{
    if (_controller->isLoading()) {
        _body->setCurrentIndex(0);
        return;
    }
    if (_controller->hasFailed()) {
        _failed->setStatus(_controller->lastLoadStatus());
        _body->setCurrentWidget(_failed);
        return;
    }
    _fillGrid();
    // Zero records select page 1, the create tile alone; one or more select page 2, the grid.
    _body->setCurrentIndex(_controller->count() == 0 ? 1 : 2);
    updateColumns();
}

void ShowcasePane::_share()
{
    if (!_controller->hasPermission(_controller->manageKey(), true))
        return;
    ComboShareDialogs::openSelectCat(this, _kind);
}

// --- packages ----------------------------------------------------------------

ComboPane::ComboPane(QWidget *parent) : ShowcasePane(ShowcaseListController::Kind::combo, QStringLiteral("combo"), parent)
{
    // _combos has to be set before _start, which can call _fillGrid and read it at once.
    _combos = Registry::shared().findOrLease<ComboController>(_lease, QString());
    _start(_combos);
}

ComboPane::~ComboPane() = default;

// Runs in four steps: the name dialog, createCombo, a read of the full record by its new id, and
// the editor page. Creation yields only a ComboSimple, while the page needs a whole Combo, hence
// the read in between.
void ComboPane::_askAndCreate()
{
    QPointer<ComboPane> self = this;
    ComboDialogs::openName(this, QStringLiteral("创建套系"), {}, [self](const QString &title, ComboDialogs::Settled settled) {
        if (!self) {
            settled(false);
            return;
        }
        // The dialog stays with the name until the package is made (or
        // found made after an unknown outcome).
        self->_combos->createCombo(title, [self, settled](WriteEnding ending, std::optional<ComboSimple> simple) {
            // The dialog is answered before the check on the pane, so it gets its result even if
            // the pane has gone in the meantime. Without a record there is nothing to open.
            settled(carriedOut(ending));
            if (!self || !simple)
                return;
            ComboService().getInfo(simple->id, self, [](std::optional<Combo> combo, const CallStatus &) {
                // If the read gives no record, no editor opens.
                if (combo)
                    ComboPage::open(*combo);
            });
        });
    });
}

void ComboPane::_fillGrid()
{
    // The grid gets the records together with a way to ask, by id, whether one is being removed;
    // the list itself does not carry that state here.
    grid()->listModel()->setRecords(_combos->comboList(), [this](qint64 id) { return _combos->isRemoving(id); });
}

void ComboPane::_open(int index)
{
    // An index outside the current list opens nothing.
    if (index >= 0 && index < _combos->comboList().size())
        ComboPage::open(_combos->comboList()[index]);
}

} // namespace vantrel
