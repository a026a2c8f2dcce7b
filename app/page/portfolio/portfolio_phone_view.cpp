/*
 * Adds the portfolio's own parts to the phone-shaped preview: a cover picture with a hover hint,
 * the photo viewer, the upload dialog and a menu entry that makes a photo the cover. Each method
 * that needs the detail controller asks for it through `controller()` when it runs and does
 * nothing if there is none. `_syncCover` writes to the cover and its hint unchecked, so both have
 * to exist before it runs.
 */
#include "page/portfolio/portfolio_page.h"

#include "controller/portfolio/portfolio_detail_controller.h"
#include "page/combo/combo_phone_view.h"
#include "page/combo/combo_uploading_dialog.h"
#include "page/combo/showcase_gallery_page.h"
#include "page/project/project_cover_cache.h"
#include "platform/registry.h"
#include "utils/common_util.h"
#include "widget/flyout/menu_flyout.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

namespace vantrel {

namespace {

constexpr int kPortCoverRequest = 450;

} // namespace

PortfolioPhoneView::PortfolioPhoneView(qint64 portfolioId, QWidget *parent)
    : ShowcasePhoneView({QStringLiteral("portfolio"), QStringLiteral("作品"), Events::portfolioExpandChanged},
                        {QStringLiteral("照片"), QStringLiteral("共%1张照片，可拖动排序"), QStringLiteral("\u21C5 排序"),
                         QStringLiteral("JPEGs"), QStringLiteral("+"), QStringLiteral("点击添加照片")},
                        [portfolioId]() -> ShowcaseEditorController * {
                            // The lookup uses the constructor's parameter and not `_portfolioId`,
                            // because the base class is constructed before that member has its
                            // value.
                            return Registry::shared().find<PortfolioDetailController>(
                                Registry::tagFor(QString::number(portfolioId)));
                        },
                        parent),
      _portfolioId(portfolioId)
{
    _cover = new QLabel;
    _cover->setObjectName(QStringLiteral("portfolioCoverImage"));
    _cover->setFixedWidth(coverWidth);
    _cover->setMouseTracking(true);
    // Sends the label's events through `eventFilter`, which shows and hides the hint without a
    // label class of its own.
    _cover->installEventFilter(this);
    _coverColumn->addWidget(_cover);
    _coverHint = new QLabel(QStringLiteral("右键下方照片可切换封面"), _cover);
    _coverHint->setObjectName(QStringLiteral("portfolioCoverHint"));
    _coverHint->setAlignment(Qt::AlignCenter);
    _coverHint->setFont(Theme::font(13));
    _coverHint->setStyleSheet(Theme::fillStyle(Theme::blackAt(0.8)) + Theme::textStyle(Theme::text()));
    // The hint spans the whole cover, so pointer events have to pass through it to the label
    // beneath.
    _coverHint->setAttribute(Qt::WA_TransparentForMouseEvents);
    _coverHint->hide();
    _sync();
}

PortfolioPhoneView::~PortfolioPhoneView() = default;

PortfolioDetailController *PortfolioPhoneView::controller() const
{
    // The cast relies on the lookup handed to the base class, which finds only this controller
    // type; a null result stays null.
    return static_cast<PortfolioDetailController *>(editor());
}

void PortfolioPhoneView::_syncCover()
{
    PortfolioDetailController *c = controller();
    if (!c)
        return;
    const QString address = c->portfolio().firstCover();
    // Rounded to whole pixels and kept at 1 or more: 299.6 gives 300, while 0.3 rounds to 0 and
    // becomes 1.
    const int height = std::max(1, int(std::round(CommonUtil::getPhotoHeight(address, coverWidth))));
    _cover->setFixedHeight(height);
    _cover->setPixmap(ProjectCoverCache::shared().picture(address, QSize(coverWidth, height), kPortCoverRequest));
    _cover->setStyleSheet(Theme::fillStyle(Theme::panelGround()));
    // The hint is in no layout, so it has to be resized by hand whenever the cover's height
    // changes.
    _coverHint->setGeometry(0, 0, coverWidth, height);
}

void PortfolioPhoneView::openViewer(int index)
{
    PortfolioDetailController *c = controller();
    if (!c || index < 0 || index >= c->photos().size())
        return;
    ShowcaseGalleryArgs args;
    args.ownerId = _portfolioId;
    for (const PhotoPort &photo : c->photos())
        args.photos << photo;
    args.start = index;
    // The total comes from the portfolio's own count, while `start` is an index into the photos
    // copied above.
    args.total = c->portfolio().photoCount;
    ShowcaseGalleryPage::open(args);
}

void PortfolioPhoneView::_openUploadDialog(const QStringList &files)
{
    if (PortfolioDetailController *c = controller())
        ComboUploadingDialog::open(this, c->portfolio(), files);
}

void PortfolioPhoneView::_addMenuItems(int index, QList<MenuFlyoutItem> &items)
{
    PortfolioDetailController *c = controller();
    if (!c || index < 0 || index >= c->photos().size())
        return;
    QPointer<PortfolioPhoneView> self = this;
    // The photo is copied when the menu is built, so a later reordering does not change which one
    // becomes the cover. The view and its controller are looked at again on the click, as either
    // may be gone by then.
    items << MenuFlyoutItem::entry(QStringLiteral("设为封面"), [self, photo = c->photos()[index]] {
        if (PortfolioDetailController *c = self ? self->controller() : nullptr)
            c->setCover(photo);
    });
}

bool PortfolioPhoneView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _cover) {
        if (event->type() == QEvent::Enter)
            _coverHint->show();
        else if (event->type() == QEvent::Leave)
            _coverHint->hide();
        else if (event->type() == QEvent::MouseButtonRelease)
            ViewUtil::showGlobalInfoBar({}, QStringLiteral("右键下方照片可切换封面"), InfoBarSeverity::warning);
    }
    // The filter only watches: the events handled above still go on to the base class.
    return ShowcasePhoneView::eventFilter(watched, event);
}

} // namespace vantrel
