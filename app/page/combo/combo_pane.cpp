#include "page/combo/combo_pane.h"

#include "page/combo/showcase_setting_dialog.h"
#include "controller/combo/combo_controller.h"
#include "controller/main/main_controller.h"
#include "page/combo/combo_dialogs.h"
#include "page/combo/showcase_category_dialog.h"
#include "page/combo/combo_grid.h"
#include "page/combo/combo_page.h"
#include "page/combo/combo_share_dialogs.h"
#include "service/combo_service.h"
#include "widget/common_button.h"
#include "widget/flow_layout.h"
#include "widget/progress_ring.h"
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

QLabel *comboPaneLabel(const QString &text, int size, const QColor &colour)
{
    return ComboDialogs::label(text, size, colour);
}

QWidget *comboPaneGlyph(const QString &glyph)
{
    return comboPaneLabel(glyph, 15, Theme::text());
}

// The empty list's tile: a plus in the accent colour over "点击创建套系".
class ComboEmptyTile : public QFrame
{
public:
    explicit ComboEmptyTile(std::function<void()> onClick) : _onClick(std::move(onClick))
    {
        setObjectName(QStringLiteral("comboEmptyTile"));
        setCursor(Qt::PointingHandCursor);
        setFixedSize(220, 220);
        setStyleSheet(QStringLiteral("#comboEmptyTile { background: %1; border-radius: 4px; }")
                          .arg(Theme::surface().name(QColor::HexArgb)));
        auto *column = new QVBoxLayout(this);
        column->addStretch(1);
        QLabel *plus = comboPaneLabel(QStringLiteral("+"), 40, Theme::accent());
        plus->setAlignment(Qt::AlignCenter);
        column->addWidget(plus);
        QLabel *text = comboPaneLabel(QStringLiteral("点击创建套系"), 14, Theme::secondaryText());
        text->setAlignment(Qt::AlignCenter);
        column->addWidget(text);
        column->addStretch(1);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            _onClick();
    }

private:
    std::function<void()> _onClick;
};

} // namespace

ComboPane::ComboPane(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("comboPane"));
    _controller = Registry::shared().findOrLease<ComboController>(_lease, QString());

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 20, 0, 0);
    column->setSpacing(14);

    auto *toolbar = new QHBoxLayout;
    toolbar->setContentsMargins(30, 0, 30, 0);
    toolbar->setSpacing(10);
    toolbar->addWidget(comboPaneLabel(QStringLiteral("一级分类："), 14, Theme::text()));
    _cats = new QComboBox;
    _cats->setObjectName(QStringLiteral("comboCats"));
    _cats->setMinimumWidth(160);
    toolbar->addWidget(_cats);
    toolbar->addWidget(comboPaneLabel(QStringLiteral("*套系可拖动排序"), 12, Theme::disabledText()));
    toolbar->addStretch(1);
    const auto button = [&](const QString &label, const QString &glyph, const char *name, std::function<void()> run) {
        auto *b = new CommonButton(label, comboPaneGlyph(glyph), std::move(run));
        b->setObjectName(QLatin1String(name));
        toolbar->addWidget(b);
    };
    button(QStringLiteral("刷新"), QStringLiteral("\u21BB"), "comboRefresh", [this] { refresh(); });
    button(QStringLiteral("套系分类"), QStringLiteral("\u2630"), "comboCategories",
           [this] { ShowcaseCategoryDialog::openCombo(this); });
    button(QStringLiteral("套系预设"), QStringLiteral("\u2699"), "comboPresets",
           [this] { ShowcaseSettingDialog::openCombo(this); });
    button(QStringLiteral("分享"), QStringLiteral("\u21AA"), "comboShare", [this] { _share(); });
    column->addLayout(toolbar);

    _tagRow = new QWidget;
    _tagRow->setObjectName(QStringLiteral("comboTagRow"));
    auto *tagRow = new QHBoxLayout(_tagRow);
    tagRow->setContentsMargins(30, 0, 30, 0);
    tagRow->setSpacing(10);
    tagRow->addWidget(comboPaneLabel(QStringLiteral("二级分类："), 14, Theme::text()), 0, Qt::AlignTop);
    auto *chips = new QWidget;
    _tags = new FlowLayout(10, chips);
    _tags->setContentsMargins(0, 0, 0, 0);
    tagRow->addWidget(chips, 1);
    column->addWidget(_tagRow);

    _body = new QStackedWidget;
    auto *ringBox = new QWidget;
    (new QVBoxLayout(ringBox))->addWidget(new ProgressRing(36), 0, Qt::AlignCenter);
    _body->addWidget(ringBox);
    auto *emptyBox = new QWidget;
    auto *emptyLayout = new QVBoxLayout(emptyBox);
    emptyLayout->setContentsMargins(30, 10, 30, 50);
    emptyLayout->addWidget(new ComboEmptyTile([this] { toCreateCombo(); }), 0, Qt::AlignLeft | Qt::AlignTop);
    emptyLayout->addStretch(1);
    _body->addWidget(emptyBox);
    auto *gridBox = new QWidget;
    auto *gridLayout = new QVBoxLayout(gridBox);
    // The cells keep half the 40-pixel gap at each side.
    gridLayout->setContentsMargins(10, 0, 10, 30);
    _grid = new ComboGridView;
    _grid->setObjectName(QStringLiteral("comboGrid"));
    gridLayout->addWidget(_grid);
    _body->addWidget(gridBox);
    column->addWidget(_body, 1);

    connect(_cats, &QComboBox::activated, this, [this](int index) {
        QPointer<ComboPane> self = this;
        const DialogHandle loading = ViewUtil::showLoadingDialog(this);
        _controller->changeCurrent(std::max(0, index), [self, loading] {
            if (self)
                ViewUtil::hideLoadingDialog(loading);
        });
    });
    connect(_grid, &ComboGridView::createRequested, this, &ComboPane::toCreateCombo);
    connect(_grid, &ComboGridView::comboClicked, this, [](const Combo &combo) { ComboPage::open(combo); });
    connect(_grid, &ComboGridView::menuRequested, this,
            [this](const Combo &combo, const QPoint &at) { ComboDialogs::openCardMenu(this, combo, at); });
    connect(_grid, &ComboGridView::moved, this, [this](int from, int to) { _controller->reorder(from, to); });
    connect(_grid, &ComboGridView::reachedEnd, this, [this] { _controller->loadMore(); });
    connect(_controller, &ComboController::filterChanged, this, &ComboPane::_syncFilter);
    connect(_controller, &ComboController::listChanged, this, &ComboPane::_syncList);
    _syncFilter();
    _syncList();
}

ComboPane::~ComboPane() = default;

void ComboPane::refresh()
{
    QPointer<ComboPane> self = this;
    const DialogHandle loading = ViewUtil::showLoadingDialog(this);
    _controller->loadCatList([self, loading](bool ok) {
        if (!self)
            return;
        ViewUtil::hideLoadingDialog(loading);
        if (ok)
            ViewUtil::showGlobalInfoBar(QStringLiteral("已刷新"), {}, InfoBarSeverity::success);
        else
            ViewUtil::showGlobalInfoBar(QStringLiteral("失败："), QStringLiteral("刷新未完成，请稍后再试"));
    });
}

void ComboPane::toCreateCombo()
{
    QPointer<ComboPane> self = this;
    ComboDialogs::openName(this, QStringLiteral("创建套系"), {}, true, [self](const QString &title) {
        if (!self)
            return;
        self->_controller->createCombo(title, [self](std::optional<ComboSimple> simple) {
            if (!self || !simple)
                return;
            ComboService().getInfo(simple->id, self, [](std::optional<Combo> combo, const CallStatus &) {
                if (combo)
                    ComboPage::open(*combo);
            });
        });
    });
}

void ComboPane::updateColumns()
{
    _grid->setColumns(ComboController::columnsFor(window()->width()));
}

void ComboPane::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateColumns();
}

void ComboPane::_syncFilter()
{
    {
        const QSignalBlocker block(_cats);
        _cats->clear();
        for (const ComboCategory &cat : _controller->catList())
            _cats->addItem(cat.title);
        _cats->setCurrentIndex(_controller->catIndex());
    }
    while (QLayoutItem *item = _tags->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<ComboTag> &tags = _controller->tagList();
    const qint64 current = _controller->currentTagId();
    for (int i = 0; i < tags.size(); ++i) {
        auto *chip = new QPushButton(tags[i].title);
        chip->setObjectName(QStringLiteral("comboTagChip"));
        chip->setCursor(Qt::PointingHandCursor);
        chip->setFont(Theme::font(13));
        const bool selected = tags[i].id == current;
        chip->setProperty("selected", selected);
        chip->setStyleSheet(selected
                                ? QStringLiteral("QPushButton { color: %1; border: 1px solid %1; border-radius: 4px;"
                                                 " padding: 4px 12px; background: transparent; }")
                                      .arg(Theme::accent().name())
                                : QStringLiteral("QPushButton { color: rgba(255,255,255,128); border: 1px solid"
                                                 " rgba(255,255,255,40); border-radius: 4px; padding: 4px 12px;"
                                                 " background: transparent; } QPushButton:hover { color: white; }"));
        connect(chip, &QPushButton::clicked, this, [this, i] { _controller->changeCurrentTag(i); });
        _tags->addWidget(chip);
    }
    _tagRow->setVisible(!tags.isEmpty());
}

void ComboPane::_syncList()
{
    if (_controller->isLoading()) {
        _body->setCurrentIndex(0);
        return;
    }
    _grid->listModel()->setCombos(_controller->comboList());
    _body->setCurrentIndex(_controller->comboList().isEmpty() ? 1 : 2);
    updateColumns();
}

void ComboPane::_share()
{
    if (!_controller->hasPermission(PermissionKeys::manageCombo, true))
        return;
    ComboShareDialogs::openSelectCat(this);
}

} // namespace vantrel
