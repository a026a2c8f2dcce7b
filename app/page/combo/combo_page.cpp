#include "page/combo/combo_page.h"

#include "page/combo/showcase_code_dialog.h"
#include "controller/combo/combo_detail_controller.h"
#include "page/combo/combo_detail_pane.h"
#include "page/combo/combo_dialogs.h"
#include "page/project/project_cover_cache.h"
#include "platform/router.h"
#include "utils/common_util.h"
#include "widget/common_button.h"
#include "widget/home_btn.h"
#include "widget/window_buttons/my_move_window.h"
#include "widget/progress_ring.h"
#include "widget/theme.h"
#include "widget/view_util.h"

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

QPixmap comboPageRound(const QPixmap &source, int side)
{
    QPixmap round(side, side);
    round.fill(Qt::transparent);
    QPainter painter(&round);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath circle;
    circle.addEllipse(0, 0, side, side);
    painter.setClipPath(circle);
    painter.drawPixmap(0, 0, side, side, source);
    return round;
}

} // namespace

ComboPage::ComboPage(const Combo &combo, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("comboPage"));
    setProperty(ViewUtil::kOverHomeProperty, true);
    setAutoFillBackground(true);
    _controller = Registry::shared().findOrLease(_lease, Registry::tagFor(QString::number(combo.id)), combo);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("comboTitleBar"));
    bar->setFixedHeight(44);
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#comboTitleBar { background: %1; }").arg(Theme::paneBackground().name()));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 40, 0);
    row->setSpacing(8);
    auto *home = new HomeBtn;
    home->setObjectName(QStringLiteral("comboHome"));
    connect(home, &QAbstractButton::clicked, this, &ComboPage::requestClose);
    row->addWidget(home);
    _cover = new QLabel;
    _cover->setFixedSize(25, 25);
    row->addWidget(_cover);
    _title = new QLabel;
    _title->setObjectName(QStringLiteral("comboPageTitle"));
    _title->setFont(Theme::font(14));
    _title->setStyleSheet(QStringLiteral("color: white;"));
    row->addWidget(_title);
    auto *badge = new QLabel(QStringLiteral("套系"));
    badge->setFont(Theme::font(10));
    badge->setStyleSheet(QStringLiteral("QLabel { color: %1; border: 1px solid %1; border-radius: 3px; padding: 0 4px; }")
                             .arg(Theme::accent().name()));
    badge->setFixedHeight(16);
    row->addWidget(badge, 0, Qt::AlignVCenter);
    row->addWidget(new MyMoveWindow(bar), 1);
    auto *share = new CommonButton(QStringLiteral("分享"), nullptr, [this] { requestShare(); }, 30);
    share->setObjectName(QStringLiteral("comboShareButton"));
    row->addWidget(share);
    _save = new CommonButton(QStringLiteral("保存"), nullptr, [this] { requestSave(); }, 30);
    _save->setObjectName(QStringLiteral("comboSaveButton"));
    row->addWidget(_save);
    column->addWidget(bar);

    _body = new QStackedWidget;
    auto *ringBox = new QWidget;
    (new QVBoxLayout(ringBox))->addWidget(new ProgressRing(36), 0, Qt::AlignCenter);
    _body->addWidget(ringBox);
    _pane = new ComboDetailPane(combo.id);
    _body->addWidget(_pane);
    column->addWidget(_body, 1);

    connect(_controller, &ComboDetailController::changed, this, &ComboPage::_sync);
    connect(_controller, &ComboDetailController::editedChanged, this, &ComboPage::_sync);
    connect(&ProjectCoverCache::shared(), &ProjectCoverCache::ready, this, &ComboPage::_sync);
    _sync();
}

ComboPage::~ComboPage()
{
    // The pane's views go before the controller they watch.
    delete _body;
    _body = nullptr;
    _lease.release();
}

QString ComboPage::routeName()
{
    return QStringLiteral("comboDetail");
}

QString ComboPage::comboArgument()
{
    return QStringLiteral("combo");
}

bool ComboPage::open(const Combo &combo)
{
    Router *router = Router::shared();
    return router && router->push(routeName(), {{comboArgument(), QVariant::fromValue(combo)}});
}

void ComboPage::_sync()
{
    const Combo &combo = _controller->combo();
    _title->setText(combo.title);
    _save->setVisible(_controller->isEdited());
    const qreal ratio = ViewUtil::getPxRatio(this);
    const QPixmap cover = ProjectCoverCache::shared().picture(combo.firstCover(), QSize(25, 25), int(25 * ratio));
    _cover->setPixmap(cover.isNull() ? QPixmap() : comboPageRound(cover, 25));
    if (_body)
        _body->setCurrentIndex(_controller->isLoading() ? 0 : 1);
}

void ComboPage::_closePage()
{
    Router *router = Router::shared();
    if (router && router->currentPage() == this)
        router->pop();
}

void ComboPage::requestClose()
{
    if (!_controller->isEdited()) {
        _closePage();
        return;
    }
    QPointer<ComboPage> self = this;
    ConfirmDialogOptions options;
    options.content = QStringLiteral("你修改了套系但尚未保存");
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

void ComboPage::requestSave()
{
    _controller->save([](bool) {});
}

void ComboPage::requestShare()
{
    if (!_controller->hasPermission(PermissionKeys::manageCombo, true))
        return;
    QPointer<ComboPage> self = this;
    const auto openCode = [self] {
        if (self)
            ShowcaseCodeDialog::openCombo(self, self->_controller->combo());
    };
    if (!_controller->isEdited()) {
        openCode();
        return;
    }
    ConfirmDialogOptions options;
    options.content = QStringLiteral("你修改了套系但尚未保存");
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
    ViewUtil::showConfirmDialog(this, QStringLiteral("确定分享该套系吗？"), std::move(options));
}

} // namespace vantrel
