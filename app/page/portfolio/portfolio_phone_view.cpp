#include "page/portfolio/portfolio_page.h"

#include "page/combo/showcase_gallery_page.h"
#include "controller/portfolio/portfolio_detail_controller.h"
#include "page/combo/combo_dialogs.h"
#include "page/combo/combo_phone_view.h"
#include "page/combo/combo_uploading_dialog.h"
#include "page/project/project_cover_cache.h"
#include "platform/file_drop_target.h"
#include "platform/registry.h"
#include "utils/clock.h"
#include "utils/common_util.h"
#include "widget/flyout/menu_flyout.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

#include <cmath>

namespace vantrel {

namespace {

constexpr int kPortCoverRequest = 450;

QLabel *portPhoneLabel(const QString &text, int size, const QColor &colour, bool bold = false)
{
    return ComboDialogs::label(text, size, colour, bold);
}

} // namespace

PortfolioPhoneView::PortfolioPhoneView(qint64 portfolioId, QWidget *parent)
    : QWidget(parent), _portfolioId(portfolioId)
{
    setObjectName(QStringLiteral("portfolioPhoneView"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#portfolioPhoneView { background: #141416; }"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    outer->addWidget(scroll);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("portfolioPhoneContent"));
    content->setStyleSheet(QStringLiteral("#portfolioPhoneContent { background: transparent; }"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(30, 20, 30, 30);
    column->setSpacing(12);
    scroll->setWidget(content);

    auto *coverHead = new QHBoxLayout;
    coverHead->addWidget(portPhoneLabel(QStringLiteral("封面"), 15, Theme::text(), true));
    coverHead->addStretch(1);
    _coverToggle = portPhoneLabel(QString(), 13, Theme::secondaryText());
    _coverToggle->setObjectName(QStringLiteral("portfolioCoverToggle"));
    _coverToggle->setCursor(Qt::PointingHandCursor);
    _coverToggle->installEventFilter(this);
    coverHead->addWidget(_coverToggle);
    column->addLayout(coverHead);

    _coverBox = new QWidget;
    auto *coverColumn = new QVBoxLayout(_coverBox);
    coverColumn->setContentsMargins(0, 0, 0, 0);
    _cover = new QLabel;
    _cover->setObjectName(QStringLiteral("portfolioCoverImage"));
    _cover->setFixedWidth(coverWidth);
    _cover->setMouseTracking(true);
    _cover->installEventFilter(this);
    coverColumn->addWidget(_cover);
    _coverHint = new QLabel(QStringLiteral("右键下方照片可切换封面"), _cover);
    _coverHint->setObjectName(QStringLiteral("portfolioCoverHint"));
    _coverHint->setAlignment(Qt::AlignCenter);
    _coverHint->setFont(Theme::font(13));
    _coverHint->setStyleSheet(QStringLiteral("background: rgba(0,0,0,204); color: white;"));
    _coverHint->setAttribute(Qt::WA_TransparentForMouseEvents);
    _coverHint->hide();
    column->addWidget(_coverBox);

    auto *photoHead = new QHBoxLayout;
    photoHead->addWidget(portPhoneLabel(QStringLiteral("照片"), 15, Theme::text(), true));
    auto *sort = new QPushButton(QStringLiteral("\u21C5"));
    sort->setObjectName(QStringLiteral("portfolioSortButton"));
    sort->setToolTip(QStringLiteral("按文件名排序"));
    sort->setFixedSize(22, 22);
    sort->setCursor(Qt::PointingHandCursor);
    sort->setStyleSheet(QStringLiteral("QPushButton { color: white; background: transparent; border: none; }"));
    connect(sort, &QPushButton::clicked, this, [this] {
        QPointer<PortfolioPhoneView> self = this;
        ConfirmDialogOptions options;
        options.content = QStringLiteral("将按文件名升序排列");
        options.callback = [self] {
            PortfolioDetailController *c = self ? self->controller() : nullptr;
            if (!c)
                return;
            const DialogHandle loading = ViewUtil::showLoading();
            c->reorderByName([loading] { ViewUtil::hideLoading(loading); });
        };
        ViewUtil::showConfirmDialog(this, QStringLiteral("是否确定按文件名排序"), std::move(options));
    });
    photoHead->addWidget(sort);
    photoHead->addStretch(1);
    _count = portPhoneLabel(QString(), 12, Theme::disabledText());
    _count->setObjectName(QStringLiteral("portfolioPhotoCount"));
    photoHead->addWidget(_count);
    column->addLayout(photoHead);

    _grid = new ComboPhotoGrid;
    _grid->setObjectName(QStringLiteral("portfolioPhotoGrid"));
    if (PortfolioDetailController *c = controller()) {
        _grid->setSource(c, c);
        connect(c, &PortfolioDetailController::photosChanged, _grid, &ComboPhotoGrid::reload);
        connect(c, &PortfolioDetailController::changed, this, &PortfolioPhoneView::_sync);
        connect(c, &PortfolioDetailController::photosChanged, this, &PortfolioPhoneView::_sync);
    }
    column->addWidget(_grid);
    column->addStretch(1);
    connect(_grid, &ComboPhotoGrid::addClicked, this, [this](const QPoint &globalPos) {
        PortfolioDetailController *c = controller();
        if (!c || !c->hasPermission(PermissionKeys::managePortfolio, true))
            return;
        QPointer<PortfolioPhoneView> self = this;
        ComboPhoneView::openAddMenu(this, globalPos, QStringLiteral("JPEGs"), [self](const QStringList &files) {
            if (self)
                self->showUploadingDialog(files);
        });
    });
    connect(_grid, &ComboPhotoGrid::photoClicked, this, [this](int index, Qt::KeyboardModifiers modifiers) {
        setFocus();
        clickPhoto(index, modifiers, Clock::now().toMSecsSinceEpoch());
    });
    connect(_grid, &ComboPhotoGrid::menuRequested, this, &PortfolioPhoneView::openPhotoMenu);
    connect(_grid, &ComboPhotoGrid::moved, this, [this](int from, int to) {
        if (PortfolioDetailController *c = controller())
            c->reorder(from, to);
    });

    auto *drops = new FileDropTarget(this);
    connect(drops, &FileDropTarget::dropped, this, [this](const QStringList &paths) {
        PortfolioDetailController *c = controller();
        if (!c || !c->hasPermission(PermissionKeys::managePortfolio, true))
            return;
        const QStringList files = ComboPhoneView::droppedImages(paths);
        if (!files.isEmpty())
            showUploadingDialog(files);
    });
    connect(&ProjectCoverCache::shared(), &ProjectCoverCache::ready, this, &PortfolioPhoneView::_syncCover);
    _sync();
}

PortfolioPhoneView::~PortfolioPhoneView() = default;

PortfolioDetailController *PortfolioPhoneView::controller() const
{
    return Registry::shared().find<PortfolioDetailController>(Registry::tagFor(QString::number(_portfolioId)));
}

void PortfolioPhoneView::setExpanded(bool expanded)
{
    _expanded = expanded;
    _grid->setColumns(ComboPhoneView::columnsFor(_expanded, window()->width()));
}

void PortfolioPhoneView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _grid->setColumns(ComboPhoneView::columnsFor(_expanded, window()->width()));
}

void PortfolioPhoneView::_sync()
{
    PortfolioDetailController *c = controller();
    if (!c)
        return;
    // The stored count, not the number of photos listed.
    _count->setText(QStringLiteral("共%1张照片，可拖动排序").arg(c->portfolio().photoCount));
    _coverToggle->setText(c->showCover ? QStringLiteral("收起 \u02C4") : QStringLiteral("展开 \u02C5"));
    _coverBox->setVisible(c->showCover);
    _syncCover();
    _grid->viewport()->update();
}

void PortfolioPhoneView::_syncCover()
{
    PortfolioDetailController *c = controller();
    if (!c)
        return;
    const QString address = c->portfolio().firstCover();
    const int height = std::max(1, int(std::round(CommonUtil::getPhotoHeight(address, coverWidth))));
    _cover->setFixedHeight(height);
    _cover->setPixmap(ProjectCoverCache::shared().picture(address, QSize(coverWidth, height), kPortCoverRequest));
    _cover->setStyleSheet(QStringLiteral("background: #1e1e22;"));
    _coverHint->setGeometry(0, 0, coverWidth, height);
}

bool PortfolioPhoneView::clickPhoto(int index, Qt::KeyboardModifiers modifiers, qint64 nowMs)
{
    PortfolioDetailController *c = controller();
    if (!c || index < 0 || index >= c->photos().size())
        return false;
    const qint64 id = c->photos()[index].id;
    const bool twice = c->lastTapPhotoId == id && nowMs - c->lastTapTime <= doubleClickMs;
    c->lastTapTime = nowMs;
    c->lastTapPhotoId = id;
    if (twice) {
        c->select(index);
        openViewer(index);
        return true;
    }
    // Either side's Control or Command counts, as in the package's preview.
    if (modifiers & (Qt::ControlModifier | Qt::MetaModifier))
        c->selectMulti(index);
    else if (modifiers & Qt::ShiftModifier)
        c->selectContinuously(index);
    else
        c->select(index);
    return false;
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
    args.total = c->portfolio().photoCount;
    ShowcaseGalleryPage::open(args);
}

void PortfolioPhoneView::showUploadingDialog(const QStringList &files)
{
    PortfolioDetailController *c = controller();
    if (!c)
        return;
    QSet<QString> names;
    for (const PhotoPort &photo : c->photos())
        names.insert(photo.originalName);
    const QStringList kept = ComboPhoneView::withoutDuplicates(this, files, names);
    if (!kept.isEmpty())
        ComboUploadingDialog::open(this, c->portfolio(), kept);
}

void PortfolioPhoneView::openPhotoMenu(int index, const QPoint &globalPos)
{
    PortfolioDetailController *c = controller();
    if (!c || index < 0 || index >= c->photos().size())
        return;
    if (!c->isSelected(index))
        c->select(index);
    const PhotoPort photo = c->photos()[index];
    QPointer<PortfolioPhoneView> self = this;
    QList<MenuFlyoutItem> items;
    items << MenuFlyoutItem::entry(QStringLiteral("预览"), [self, index] {
        if (self)
            self->openViewer(index);
    });
    items << MenuFlyoutItem::entry(QStringLiteral("置顶"), [self, id = photo.id] {
        if (PortfolioDetailController *c = self ? self->controller() : nullptr)
            c->reorderToTop(id);
    });
    items << MenuFlyoutItem::entry(QStringLiteral("设为封面"), [self, photo] {
        if (PortfolioDetailController *c = self ? self->controller() : nullptr)
            c->setCover(photo);
    });
    items << MenuFlyoutItem::entry(QStringLiteral("删除"), [self] {
        if (self)
            self->_confirmDelete();
    });
    ComboPhoneView::openMenuAt(this, globalPos, items);
}

void PortfolioPhoneView::_confirmDelete()
{
    QPointer<PortfolioPhoneView> self = this;
    ConfirmDialogOptions options;
    options.content = QStringLiteral("注意：删除后无法找回！");
    options.callback = [self] {
        if (PortfolioDetailController *c = self ? self->controller() : nullptr)
            c->deleteSelected();
    };
    ViewUtil::showConfirmDialog(this, QStringLiteral("确定删除吗？"), std::move(options));
}

bool PortfolioPhoneView::eventFilter(QObject *watched, QEvent *event)
{
    PortfolioDetailController *c = controller();
    if (c && watched == _coverToggle && event->type() == QEvent::MouseButtonRelease) {
        c->showCover = !c->showCover;
        c->refresh();
        return true;
    }
    if (watched == _cover) {
        if (event->type() == QEvent::Enter)
            _coverHint->show();
        else if (event->type() == QEvent::Leave)
            _coverHint->hide();
        else if (event->type() == QEvent::MouseButtonRelease)
            ViewUtil::showGlobalInfoBar({}, QStringLiteral("右键下方照片可切换封面"), InfoBarSeverity::warning);
    }
    return QWidget::eventFilter(watched, event);
}

void PortfolioPhoneView::keyPressEvent(QKeyEvent *event)
{
    PortfolioDetailController *c = controller();
    if (!c) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (event->key() == Qt::Key_A && (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
        c->selectAll();
    } else if (event->key() == Qt::Key_Delete) {
        _confirmDelete();
    } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        for (int i = 0; i < c->photos().size(); ++i)
            if (c->isSelected(i)) {
                openViewer(i);
                break;
            }
    } else {
        QWidget::keyPressEvent(event);
        return;
    }
    c->refresh();
}

} // namespace vantrel
