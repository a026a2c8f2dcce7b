/*
 * Builds the side panel of a photo tab, which shows either the project's own drawer or the details
 * of the selected photos. The tab controller holds the state: clicking a header tab hands it the
 * new index, and rebuild() reads index and selection back from it. rebuild() runs once at the end
 * of construction and again on the controller's selection, record and list signals. Each run
 * throws the details body away and makes a new one, while the header and the project drawer's
 * holder live on and are only restyled, shown or hidden.
 */
#include "page/photo/wait_select_drawer.h"

#include "controller/photo/selected_controller.h"
#include "controller/photo/wait_select_controller.h"
#include "controller/project/project_detail_controller.h"
#include "utils/common_util.h"
#include "utils/date_format_util.h"
#include "widget/cached_image/custom_cached_network_image.h"
#include "widget/flow_layout.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantrel {

namespace {

// A list of parts, separators included, built once and shared by the upload and pick time rows.
// Here mm stands in the month's place and nn in that of the minutes, unlike Qt's own format
// strings, where mm means minutes.
const QStringList &drawerTimeFormat()
{
    static const QStringList f{QStringLiteral("yyyy"), QStringLiteral("-"), QStringLiteral("mm"), QStringLiteral("-"),
                               QStringLiteral("dd"), QStringLiteral(" "), QStringLiteral("HH"), QStringLiteral(":"),
                               QStringLiteral("nn")};
    return f;
}

QWidget *drawerDivider()
{
    auto *line = new QWidget;
    line->setFixedHeight(1);
    line->setAttribute(Qt::WA_StyledBackground);
    // HexArgb keeps the colour's alpha in the style sheet; the plain name() would drop it and draw
    // the line opaque.
    line->setStyleSheet(QStringLiteral("background: %1;").arg(Theme::divider().name(QColor::HexArgb)));
    return line;
}

QWidget *drawerRow(const QString &label, const QString &value)
{
    auto *row = new QWidget;
    // The texts are also kept as properties, so a row can be found and read without reaching into
    // its labels.
    row->setObjectName(QStringLiteral("drawerRow"));
    row->setProperty("label", label);
    row->setProperty("value", value);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(Theme::label(label, 13, Theme::secondaryText()));
    auto *v = Theme::label(value, 13, Theme::text());
    v->setTextInteractionFlags(Qt::TextSelectableByMouse);
    v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    v->setWordWrap(true);
    // The stretch gives the value all the width its label leaves. Inside the drawer's margins a
    // row has 230 - 32 = 198 pixels, so long values have to wrap.
    h->addWidget(v, 1);
    return row;
}

// A tab title of the header that switches the drawer.
class DrawerTab : public QLabel
{
public:
    // The callback is called without a test, so it must not be empty.
    DrawerTab(const QString &text, std::function<void()> onClick) : QLabel(text), _onClick(std::move(onClick))
    {
        setCursor(Qt::PointingHandCursor);
    }
    void setOnView(bool on)
    {
        setFont(Theme::font(on ? 16 : 14));
        setStyleSheet(Theme::textStyle(on ? Theme::text() : Theme::disabledText()));
    }

protected:
    void mouseReleaseEvent(QMouseEvent *) override { _onClick(); }

private:
    std::function<void()> _onClick;
};

} // namespace

WaitSelectDrawer::WaitSelectDrawer(PhotoTabController *controller, QWidget *parent)
    : QWidget(parent), _controller(controller)
{
    setObjectName(QStringLiteral("waitSelectDrawer"));
    setFixedWidth(kWidth);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#waitSelectDrawer { background: %1; }").arg(Theme::paneBackground().name()));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(10);
    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    // The tabs hold a guarded pointer, so a click after the controller is gone does nothing.
    QPointer<PhotoTabController> c = controller;
    auto *project = new DrawerTab(QStringLiteral("项目信息"), [c] { if (c) c->changeDrawerIndex(0); });
    auto *details = new DrawerTab(QStringLiteral("文件详情"), [c] { if (c) c->changeDrawerIndex(1); });
    _projectTab = project;
    _detailsTab = details;
    header->addWidget(project);
    header->addWidget(Theme::label(QStringLiteral("I"), 12, Theme::whiteAt(0.24)));
    header->addWidget(details);
    header->addStretch(1);
    column->addLayout(header);
    column->addWidget(drawerDivider());
    // The project's drawer stays made while the file details are on view.
    _projectDrawer = new QWidget(this);
    _projectDrawer->setObjectName(QStringLiteral("projectDrawerHolder"));
    (new QVBoxLayout(_projectDrawer))->setContentsMargins(0, 0, 0, 0);
    // The holder and the body both get stretch 1, but rebuild() shows just one of them and a
    // hidden widget takes no room, so the visible one fills the height.
    column->addWidget(_projectDrawer, 1);
    // Without a controller the drawer still works as a plain holder: rebuild() then falls back to
    // the project tab.
    if (controller) {
        connect(controller, &PhotoTabController::selectionChanged, this, &WaitSelectDrawer::rebuild);
        connect(controller, &PhotoTabController::recordReplaced, this, &WaitSelectDrawer::rebuild);
        connect(controller, &PhotoTabController::listReset, this, &WaitSelectDrawer::rebuild);
    }
    // Has to follow the tabs and the holder, which rebuild() uses without testing for null.
    rebuild();
}

// The layout makes the drawer a child of the holder, so it is shown and hidden with it and is not
// touched when rebuild() deletes the details body.
void WaitSelectDrawer::setProjectDrawer(QWidget *drawer)
{
    _projectDrawer->layout()->addWidget(drawer);
}

void WaitSelectDrawer::rebuild()
{
    // The controller is watched by a QPointer; once it is destroyed the index falls back to 0 and
    // the return below comes before any further use of it.
    const int tab = _controller ? _controller->drawerIndex() : 0;
    // The members are declared as QLabel because DrawerTab is local to this source file; the
    // constructor puts nothing but DrawerTab objects in them, which the casts depend on.
    static_cast<DrawerTab *>(_projectTab)->setOnView(tab == 0);
    static_cast<DrawerTab *>(_detailsTab)->setOnView(tab == 1);
    // Deleting the body takes it out of the layout and destroys its children, the recommend button
    // among them. That is why _recommend is cleared next: recommendButton() gives null unless this
    // run makes a new button.
    delete _body;
    _recommend = nullptr;
    _body = new QWidget(this);
    _body->setObjectName(QStringLiteral("drawerBody"));
    auto *column = new QVBoxLayout(_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    static_cast<QVBoxLayout *>(layout())->addWidget(_body, 1);
    _projectDrawer->setVisible(tab == 0);
    _body->setVisible(tab != 0);
    if (!_controller || tab == 0)
        return;
    // What of the selection the list holds: a list read again may have lost
    // selected photos before the selection has been told.
    const int selected = int(_controller->selectedPhotos().size());
    if (selected == 0) {
        auto *none = Theme::label(QStringLiteral("未选择任何照片"), 13, Theme::disabledText());
        none->setObjectName(QStringLiteral("drawerNone"));
        none->setAlignment(Qt::AlignCenter);
        none->setFixedHeight(100);
        column->addWidget(none);
        column->addStretch(1);
        return;
    }
    if (selected == 1)
        _details(column);
    else
        _summary(column);
    column->addStretch(1);
    // The cast succeeds only for the drafts tab's controller; for the others it gives null and the
    // body ends without the button.
    auto *drafts = qobject_cast<WaitSelectController *>(_controller.data());
    if (!drafts)
        return;
    // The caption is fixed when the body is built, whereas the click asks isAllRecommend() again,
    // so the action follows the state at that moment.
    _recommend = new QPushButton(drafts->isAllRecommend() ? QStringLiteral("取消推荐") : QStringLiteral("设为推荐"));
    _recommend->setObjectName(QStringLiteral("drawerRecommend"));
    _recommend->setFixedSize(120, 35);
    _recommend->setCursor(Qt::PointingHandCursor);
    _recommend->setStyleSheet(QStringLiteral("QPushButton { color: black; background: %1; border: none; border-radius: 4px; font-size: 14px; }")
                                  .arg(Theme::accent().name()));
    QPointer<WaitSelectController> c = drafts;
    connect(_recommend, &QPushButton::clicked, this, [c] {
        if (!c)
            return;
        if (c->isAllRecommend())
            c->unRecommendPhotos();
        else
            c->recommendPhotos();
    });
    column->addWidget(_recommend, 0, Qt::AlignHCenter);
}

// Lays out the one selected photo from top to bottom, with a divider before each optional block.
// The type of record decides what can appear: d is null when the record gives no draft, so every
// use of it is tested first.
void WaitSelectDrawer::_details(QVBoxLayout *column)
{
    const PhotoRecords photos = _controller->selectedPhotos();
    if (photos.isEmpty())
        return;
    const PhotoRecord &record = *photos.first();
    const ProjectPhoto &photo = photoOf(record);
    const PhotoDraft *d = draftOf(record);
    const bool picks = qobject_cast<SelectedController *>(_controller.data()) != nullptr;
    CachedImageOptions image;
    image.url = photo.url;
    // The width asked for is in device pixels: 80 at a ratio of 1, 160 at 2.
    image.requestWidth = 80 * ViewUtil::getPxRatio(this);
    image.height = 100;
    image.fit = BoxFit::contain;
    auto *preview = new CustomCachedNetworkImage(image);
    preview->setFixedHeight(100);
    column->addWidget(preview);
    column->addWidget(drawerDivider());
    column->addWidget(drawerRow(QStringLiteral("文件名"), photo.originalName));
    // The dimensions are worked out from the url, not read from a field of the photo.
    column->addWidget(drawerRow(QStringLiteral("尺寸"), CommonUtil::getSizeStr(photo.url)));
    column->addWidget(drawerRow(QStringLiteral("文件大小"), CommonUtil::getFileSize(photo.size)));
    if (!picks)
        column->addWidget(drawerRow(QStringLiteral("上传时间"), DateFormatUtil::formatSimple(photo.uploadTime, drawerTimeFormat())));
    // Drafts and trailers have a score; any other record counts as 0 and so gets no star row.
    const qint64 score = d ? d->score : std::holds_alternative<PhotoTrailer>(record) ? std::get<PhotoTrailer>(record).score : 0;
    if (score >= 1) {
        column->addWidget(drawerDivider());
        // At most five stars: a score of 3 gives three, a score of 7 gives five. The explicit
        // qint64 lets std::min compare the score with an int literal.
        column->addWidget(drawerRow(QStringLiteral("星级"), QString(int(std::min<qint64>(score, 5)), QChar(0x2605))));
    }
    // A draft with status 0 skips this whole block, even if it has tags or a remark. Within it, a
    // missing customer is shown as "本地" and a missing time leaves the value blank but keeps the
    // row.
    if (d && d->status > 0) {
        column->addWidget(drawerDivider());
        column->addWidget(drawerRow(QStringLiteral("选片客户"), d->selectUser ? d->selectUser->nickname : QStringLiteral("本地")));
        column->addWidget(drawerRow(QStringLiteral("选片时间"),
                                    d->selectTime ? DateFormatUtil::formatSimple(*d->selectTime, drawerTimeFormat()) : QString()));
        if (CommonUtil::isNotEmpty(d->tags)) {
            column->addWidget(drawerDivider());
            column->addWidget(Theme::label(QStringLiteral("标记"), 13, Theme::secondaryText()));
            auto *chips = new QWidget;
            auto *flow = new FlowLayout(6, 6, chips);
            flow->setContentsMargins(0, 0, 0, 0);
            // Empty parts are dropped, so "a,,b," makes two chips, a and b. The test above must
            // come first because tags is dereferenced here.
            for (const QString &tag : d->tags->split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                auto *chip = Theme::label(tag, 12, Theme::accent());
                chip->setObjectName(QStringLiteral("drawerTag"));
                chip->setAttribute(Qt::WA_StyledBackground);
                // setStyleSheet replaces the whole sheet of the chip, so the text style is written
                // again in front of the background.
                chip->setStyleSheet(QStringLiteral("%1 background: #14331F; border-radius: 4px; padding: 2px 8px;")
                                        .arg(Theme::textStyle(Theme::accent())));
                flow->addWidget(chip);
            }
            column->addWidget(chips);
        }
        if (CommonUtil::isNotEmpty(d->remark)) {
            column->addWidget(drawerDivider());
            column->addWidget(Theme::label(QStringLiteral("备注"), 13, Theme::secondaryText()));
            auto *remark = Theme::label(*d->remark, 13, Theme::text());
            remark->setObjectName(QStringLiteral("drawerRemark"));
            remark->setWordWrap(true);
            remark->setTextInteractionFlags(Qt::TextSelectableByMouse);
            column->addWidget(remark);
        }
    }
}

// For two or more photos: the picture of the last one in the selection stands for all, followed by
// the count.
void WaitSelectDrawer::_summary(QVBoxLayout *column)
{
    const PhotoRecords photos = _controller->selectedPhotos();
    if (photos.isEmpty())
        return;
    const ProjectPhoto &last = photoOf(*photos.last());
    const QStringList size = CommonUtil::getSizeStr(last.url).split(QLatin1Char('x'));
    // "6000x4000" is wide, "4000x6000" and a square are not. A text that does not split into
    // exactly two parts counts as upright, so an unknown size gets the upright layout.
    const bool wide = size.size() == 2 && size[0].toInt() > size[1].toInt();
    CachedImageOptions image;
    image.url = last.url;
    image.width = 70;
    image.height = 86;
    image.fit = BoxFit::contain;
    auto *stack = new QWidget;
    stack->setObjectName(QStringLiteral("drawerStack"));
    stack->setProperty("turned", wide);
    stack->setFixedHeight(wide ? 80 : 100);
    auto *h = new QHBoxLayout(stack);
    h->setContentsMargins(0, 0, 0, 0);
    auto *picture = new CustomCachedNetworkImage(image);
    // The two sides swap for a wide photo, and the frame around it is 80 high instead of 100,
    // which leaves 10 or 14 pixels beyond the picture's height.
    picture->setFixedSize(wide ? QSize(86, 70) : QSize(70, 86));
    h->addWidget(picture, 0, Qt::AlignCenter);
    column->addWidget(stack);
    column->addWidget(drawerDivider());
    column->addWidget(drawerRow(QStringLiteral("已选择"), QString::number(photos.size()) + QStringLiteral("张")));
}

} // namespace vantrel
