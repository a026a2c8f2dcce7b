#include "page/portfolio/portfolio_pane.h"

#include "page/combo/showcase_setting_dialog.h"
#include "main/event_bus.h"
#include "page/combo/combo_dialogs.h"
#include "page/combo/showcase_category_dialog.h"
#include "page/portfolio/portfolio_page.h"
#include "page/project/project_cover_cache.h"
#include "service/portfolio_service.h"
#include "widget/common_button.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QVBoxLayout>

namespace vantrel {

namespace {

constexpr int kPortfolioPaneRole = Qt::UserRole + 1;

} // namespace

PortfolioPane::PortfolioPane(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("portfolioPane"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(12);
    auto *tools = new QHBoxLayout;
    tools->addWidget(ComboDialogs::label(QStringLiteral("作品管理"), 16, Theme::text(), true));
    tools->addStretch(1);
    const auto tool = [&](const QString &text, std::function<void()> action) {
        auto *button = new CommonButton(text, nullptr, std::move(action), 30);
        tools->addWidget(button);
    };
    tool(QStringLiteral("新建作品"), [this] { toCreatePortfolio(); });
    tool(QStringLiteral("作品分类"), [this] { ShowcaseCategoryDialog::openPortfolio(this); });
    tool(QStringLiteral("作品预设"), [this] { ShowcaseSettingDialog::openPortfolio(this); });
    tool(QStringLiteral("刷新"), [this] { reload(); });
    column->addLayout(tools);

    _list = new QListWidget;
    _list->setObjectName(QStringLiteral("portfolioList"));
    _list->setViewMode(QListView::IconMode);
    _list->setResizeMode(QListView::Adjust);
    _list->setMovement(QListView::Static);
    _list->setIconSize(QSize(160, 120));
    _list->setGridSize(QSize(180, 170));
    _list->setWordWrap(true);
    _list->setFrameShape(QFrame::NoFrame);
    _list->setStyleSheet(QStringLiteral("QListWidget { background: transparent; color: white; }"));
    connect(_list, &QListWidget::itemClicked, this, [](QListWidgetItem *item) {
        PortfolioPage::open(item->data(kPortfolioPaneRole).value<Portfolio>());
    });
    column->addWidget(_list, 1);
    connect(&ProjectCoverCache::shared(), &ProjectCoverCache::ready, this, [this] {
        for (int i = 0; i < _list->count(); ++i) {
            QListWidgetItem *item = _list->item(i);
            const Portfolio p = item->data(kPortfolioPaneRole).value<Portfolio>();
            const QPixmap cover = ProjectCoverCache::shared().picture(p.firstCover(), QSize(160, 120), 320);
            if (!cover.isNull())
                item->setIcon(cover);
        }
    });
    for (EventName event : {Events::portfolioUpdated, Events::portfolioDeleted, Events::catChanged})
        _listeners.push_back(bus().on(event, [this](const QVariant &) { reload(); }, this));
    reload();
}

PortfolioPane::~PortfolioPane()
{
    for (quint64 id : _listeners)
        bus().off(id);
}

void PortfolioPane::reload()
{
    PortfolioService().getList(0, 0, 0, 9999, this, [this](QList<Portfolio> portfolios, const CallStatus &) {
        _list->clear();
        for (const Portfolio &p : portfolios) {
            auto *item = new QListWidgetItem(p.title + QStringLiteral("\n共%1张").arg(p.photoCount));
            item->setData(kPortfolioPaneRole, QVariant::fromValue(p));
            const QPixmap cover = ProjectCoverCache::shared().picture(p.firstCover(), QSize(160, 120), 320);
            if (!cover.isNull())
                item->setIcon(cover);
            _list->addItem(item);
        }
    });
}

void PortfolioPane::toCreatePortfolio()
{
    QPointer<PortfolioPane> self = this;
    ComboDialogs::openName(
        this, QStringLiteral("创建作品"), {}, true,
        [self](const QString &name) {
            if (!self)
                return;
            PortfolioService().create(name, {}, 0, self, [](std::optional<Portfolio> created, const CallStatus &) {
                if (created)
                    PortfolioPage::open(*created);
            });
        },
        QStringLiteral("作品"));
}

} // namespace vantrel
