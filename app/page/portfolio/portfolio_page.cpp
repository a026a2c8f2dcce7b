#include "page/portfolio/portfolio_page.h"

#include "page/combo/showcase_code_dialog.h"
#include "controller/portfolio/portfolio_detail_controller.h"
#include "page/combo/combo_dialogs.h"
#include "page/project/project_cover_cache.h"
#include "platform/router.h"
#include "widget/common_button.h"
#include "widget/home_btn.h"
#include "widget/progress_ring.h"
#include "widget/theme.h"
#include "widget/view_util.h"
#include "widget/window_buttons/my_move_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace vantrel {

namespace {

QPixmap portfolioPageRound(const QPixmap &source, int side)
{
    QPixmap round(side, side);
    round.fill(Qt::transparent);
    QPainter painter(&round);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(0, 0, side, side, 4, 4);
    painter.setClipPath(path);
    painter.drawPixmap(0, 0, side, side, source);
    return round;
}

} // namespace

PortfolioPage::PortfolioPage(const Portfolio &portfolio, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("portfolioPage"));
    setProperty(ViewUtil::kOverHomeProperty, true);
    setAutoFillBackground(true);
    _controller =
        Registry::shared().findOrLease(_lease, Registry::tagFor(QString::number(portfolio.id)), portfolio);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("portfolioTitleBar"));
    bar->setFixedHeight(44);
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#portfolioTitleBar { background: %1; }").arg(Theme::paneBackground().name()));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 40, 0);
    row->setSpacing(8);
    auto *home = new HomeBtn;
    home->setObjectName(QStringLiteral("portfolioHome"));
    connect(home, &QAbstractButton::clicked, this, &PortfolioPage::requestClose);
    row->addWidget(home);
    _cover = new QLabel;
    _cover->setFixedSize(25, 25);
    row->addWidget(_cover);
    _title = ComboDialogs::label(QString(), 14, Qt::white);
    _title->setObjectName(QStringLiteral("portfolioPageTitle"));
    row->addWidget(_title);
    auto *badge = new QLabel(QStringLiteral("\u25A3 作品"));
    badge->setFont(Theme::font(10));
    badge->setStyleSheet(QStringLiteral("QLabel { color: %1; border: 1px solid %1; border-radius: 3px; padding: 0 4px; }")
                             .arg(Theme::accent().name()));
    badge->setFixedHeight(16);
    row->addWidget(badge, 0, Qt::AlignVCenter);
    row->addWidget(new MyMoveWindow(bar), 1);
    auto *share = new CommonButton(QStringLiteral("分享"), nullptr, [this] { requestShare(); }, 30);
    share->setObjectName(QStringLiteral("portfolioShareButton"));
    row->addWidget(share);
    _save = new CommonButton(QStringLiteral("保存"), nullptr, [this] { requestSave(); }, 30);
    _save->setObjectName(QStringLiteral("portfolioSaveButton"));
    row->addWidget(_save);
    column->addWidget(bar);

    _body = new QStackedWidget;
    auto *ringBox = new QWidget;
    (new QVBoxLayout(ringBox))->addWidget(new ProgressRing(36), 0, Qt::AlignCenter);
    _body->addWidget(ringBox);
    _pane = new PortfolioDetailPane(portfolio.id);
    _body->addWidget(_pane);
    column->addWidget(_body, 1);

    connect(_controller, &PortfolioDetailController::changed, this, &PortfolioPage::_sync);
    connect(_controller, &PortfolioDetailController::editedChanged, this, &PortfolioPage::_sync);
    connect(&ProjectCoverCache::shared(), &ProjectCoverCache::ready, this, &PortfolioPage::_sync);
    _sync();
}

PortfolioPage::~PortfolioPage()
{
    // The pane's views go before the controller they watch; an upload
    // dialog's controller goes with its dialog's lease.
    delete _body;
    _body = nullptr;
    _lease.release();
}

QString PortfolioPage::routeName()
{
    return QStringLiteral("portfolioDetail");
}

QString PortfolioPage::portfolioArgument()
{
    return QStringLiteral("portfolio");
}

bool PortfolioPage::open(const Portfolio &portfolio)
{
    Router *router = Router::shared();
    return router && router->push(routeName(), {{portfolioArgument(), QVariant::fromValue(portfolio)}});
}

void PortfolioPage::_sync()
{
    const Portfolio &portfolio = _controller->portfolio();
    _title->setText(portfolio.title);
    _save->setVisible(_controller->isEdited());
    const qreal ratio = ViewUtil::getPxRatio(this);
    const QPixmap cover =
        ProjectCoverCache::shared().picture(portfolio.firstCover(), QSize(25, 25), int(25 * ratio));
    _cover->setPixmap(cover.isNull() ? QPixmap() : portfolioPageRound(cover, 25));
    if (_body)
        _body->setCurrentIndex(_controller->isLoading() ? 0 : 1);
}

void PortfolioPage::_closePage()
{
    Router *router = Router::shared();
    if (router && router->currentPage() == this)
        router->pop();
}

void PortfolioPage::requestClose()
{
    if (!_controller->isEdited()) {
        _closePage();
        return;
    }
    QPointer<PortfolioPage> self = this;
    ConfirmDialogOptions options;
    options.content = QStringLiteral("你修改了作品但尚未保存");
    options.cancelText = QStringLiteral("仅关闭");
    options.confirmText = QStringLiteral("保存并关闭");
    options.cancelCallback = [self] {
        if (self)
            self->_closePage();
    };
    options.callback = [self] {
        if (!self)
            return;
        // The same checks as "保存" before anything is sent.
        self->_controller->save([self](bool ok) {
            if (self && ok)
                self->_closePage();
        });
    };
    ViewUtil::showConfirmDialog(this, QStringLiteral("确定关闭该页面吗？"), std::move(options));
}

void PortfolioPage::requestSave()
{
    _controller->save();
}

void PortfolioPage::requestShare()
{
    if (!_controller->hasPermission(PermissionKeys::managePortfolio, true))
        return;
    QPointer<PortfolioPage> self = this;
    const auto openCode = [self] {
        if (self)
            ShowcaseCodeDialog::openPortfolio(self, self->_controller->portfolio());
    };
    if (!_controller->isEdited()) {
        openCode();
        return;
    }
    ConfirmDialogOptions options;
    options.content = QStringLiteral("你修改了作品但尚未保存");
    options.cancelText = QStringLiteral("仅分享");
    options.confirmText = QStringLiteral("保存并分享");
    options.cancelCallback = openCode;
    options.callback = [self, openCode] {
        if (!self)
            return;
        self->_controller->save([self, openCode](bool ok) {
            if (self && ok)
                openCode();
        });
    };
    ViewUtil::showConfirmDialog(this, QStringLiteral("确定分享该作品吗？"), std::move(options));
}

// --- pane ----------------------------------------------------------------------

PortfolioDetailPane::PortfolioDetailPane(qint64 portfolioId, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("portfolioDetailPane"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    _phone = new PortfolioPhoneView(portfolioId);
    _settings = new PortfolioSettingsView(portfolioId);
    row->addWidget(_phone);
    row->addWidget(_settings);
    _listener = bus().on(Events::portfolioExpandChanged, [this](const QVariant &) {
        _expanded = !_expanded;
        _layout();
    }, this);
    _layout();
}

PortfolioDetailPane::~PortfolioDetailPane()
{
    bus().off(_listener);
}

void PortfolioDetailPane::_layout()
{
    auto *row = static_cast<QHBoxLayout *>(layout());
    _phone->setExpanded(_expanded);
    _settings->setExpanded(_expanded);
    if (_expanded) {
        _phone->setMinimumWidth(0);
        _phone->setMaximumWidth(QWIDGETSIZE_MAX);
        _settings->setFixedWidth(620);
        row->setStretch(0, 1);
        row->setStretch(1, 0);
    } else {
        _phone->setFixedWidth(PortfolioPhoneView::narrowWidth);
        _settings->setMinimumWidth(0);
        _settings->setMaximumWidth(QWIDGETSIZE_MAX);
        row->setStretch(0, 0);
        row->setStretch(1, 1);
    }
}

} // namespace vantrel
