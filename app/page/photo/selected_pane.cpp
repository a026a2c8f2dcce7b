/*
 * Shows the picked photos of one project, with a status banner and tag chips above them and export
 * tools alongside. The constructor gets the project's controller from the registry and hands it to
 * the base pane, which the header, the empty notice and the tools built here plug into. When the
 * controller reports changed tags, _updateTags makes the chips again and then calls update(),
 * which sets the banner, the visibility of the chips and the look of the tools. A tap on a chip
 * goes the other way, to the controller's changeTag. The controller may be null, and the methods
 * here check for that before using it.
 */
#include "page/photo/selected_pane.h"

#include "controller/photo/selected_controller.h"
#include "controller/project/project_detail_controller.h"
#include "page/tools/filter_tool_dialog.h"
#include "widget/clear_layout.h"
#include "widget/flow_layout.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantrel {

// ---- tag chip --------------------------------------------------------------

ProjectSettingTagItem::ProjectSettingTagItem(bool selected, const SelectedProjectSettingTag &tag, bool showLimit,
                                             std::function<void(const SelectedProjectSettingTag &)> onTap,
                                             QWidget *parent)
    : QAbstractButton(parent), _selected(selected), _tag(tag), _showLimit(showLimit)
{
    // The chip paints itself from _tag; the button's text is set to the same name but is not what
    // paintEvent reads.
    setObjectName(QStringLiteral("tagChip"));
    setText(tag.name);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    // Makes Qt repaint when the pointer enters or leaves, which the underMouse() test in
    // paintEvent depends on.
    setAttribute(Qt::WA_Hover);
    setFont(Theme::font(13));
    connect(this, &QAbstractButton::clicked, this, [this, onTap = std::move(onTap)] {
        if (onTap)
            onTap(_tag);
    });
}

// With the limit shown, 3 picked out of 10 reads "3/10". A limit that is missing or 0 counts as
// none and leaves "3".
QString ProjectSettingTagItem::countText() const
{
    QString text = QString::number(_tag.selectedCount);
    if (_showLimit && _tag.count && *_tag.count > 0)
        text += QLatin1Char('/') + QString::number(*_tag.count);
    return text;
}

// The width is the name, a gap of 6, the count and 12 at each end. paintEvent uses the same
// numbers, so the two have to change together: a name 26 wide and a count 8 wide need 26 + 6 + 8 +
// 24 = 64.
QSize ProjectSettingTagItem::sizeHint() const
{
    const QFontMetrics m(font());
    return {m.horizontalAdvance(_tag.name) + 6 + m.horizontalAdvance(countText()) + 24, 30};
}

void ProjectSettingTagItem::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool lit = _selected || underMouse();
    p.setPen(lit ? QPen(QColor(255, 255, 255, 26), 1) : Qt::NoPen);
    p.setBrush(lit ? QColor(255, 255, 255, 26) : QColor(255, 255, 255, 10));
    // The half pixel inset centres the one pixel outline on whole pixels, and 15 is half the
    // height of 30, which makes the ends round.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 15, 15);
    p.setFont(font());
    const QFontMetrics m(font());
    const int nameWidth = m.horizontalAdvance(_tag.name);
    QRect r = rect().adjusted(12, 0, -12, 0);
    // Hovering lights the background only; the accent colour on the name is kept for the chosen
    // tag.
    p.setPen(_selected ? Theme::accent() : Theme::text());
    p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, _tag.name);
    r.setLeft(r.left() + nameWidth + 6);
    p.setPen(QColor(255, 255, 255, 128));
    p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, countText());
}

// ---- pane ------------------------------------------------------------------

namespace {

// Made without a parent; adding it to the row in buildTools gives it to the box.
QPushButton *selectedToolButton(const QString &text, const QString &tip, const QString &name)
{
    auto *button = new QPushButton(text);
    button->setObjectName(name);
    button->setToolTip(tip);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedHeight(36);
    // Has to come before the width is measured below, as the font metrics follow it.
    button->setFont(Theme::font(13));
    // Never narrower than its text with a margin each side, whatever the
    // box's share would give it.
    button->setMinimumWidth(button->fontMetrics().horizontalAdvance(text) + 2 * 14);
    return button;
}

} // namespace

SelectedPane::SelectedPane(qint64 pid, QWidget *parent) : PhotoTabPane(pid, PhotoViewerKind::picks, parent)
{
    setObjectName(QStringLiteral("selectedPane"));
    Lease<SelectedController> lease;
    _controller = Registry::shared().findOrLease(lease, SelectedController::tagOf(pid), pid);
    build(_controller, std::move(lease));
    if (_controller)
        connect(_controller, &SelectedController::tagsChanged, this, &SelectedPane::_updateTags);
    // Fills the chips for the tags already there, for which no signal will come. It needs the
    // header to exist, so it must follow build().
    _updateTags();
}

SelectedPane::~SelectedPane() = default;

SelectedController *SelectedPane::controller() const
{
    return _controller;
}

QString SelectedPane::bannerText() const
{
    // isHidden() tells whether the banner itself was hidden, so the text is still given while the
    // whole pane is off screen. It is the rich text, with the coloured dot's markup in it.
    return _banner->isHidden() ? QString() : _banner->text();
}

QWidget *SelectedPane::buildHeader()
{
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("picksHeader"));
    auto *column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _banner = new QLabel(header);
    _banner->setObjectName(QStringLiteral("picksBanner"));
    _banner->setFont(Theme::font(13));
    _banner->setContentsMargins(25, 14, 25, 4);
    column->addWidget(_banner);
    _tags = new QWidget(header);
    _tags->setObjectName(QStringLiteral("picksTags"));
    // _updateTags casts this layout back to a FlowLayout without a check, so _tags must keep one.
    auto *flow = new FlowLayout(8, 8, _tags);
    flow->setContentsMargins(25, 10, 25, 10);
    column->addWidget(_tags);
    return header;
}

QWidget *SelectedPane::buildEmpty()
{
    return emptyNotice(QStringLiteral("\u2713"), QStringLiteral("客户还没有完成选片~"),
                       QStringLiteral("通过「Vantrel」选片小程序提交的选片会放到这里"));
}

void SelectedPane::buildTools(QWidget *box)
{
    // 420 wide, or wider where the buttons' texts need it.
    box->setMinimumWidth(420);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(8);
    auto *txt = selectedToolButton(QStringLiteral("导出TXT"), QStringLiteral("导出已选片的文件名"), QStringLiteral("exportTxt"));
    auto *excel = selectedToolButton(QStringLiteral("导出EXCEL"), QStringLiteral("导出已选片的文件名及标签备注"),
                                     QStringLiteral("exportExcel"));
    auto *extract = selectedToolButton(QStringLiteral("\u26A1 快速分片"), QStringLiteral("批量提取本地的同名JPEG/RAW文件"),
                                       QStringLiteral("quickExtraction"));
    // The shares are 2, 2 and 3. At 420 wide, 384 is left after the margins and gaps, giving about
    // 110, 110 and 165 unless a button's minimum width asks for more.
    row->addWidget(txt, 2);
    row->addWidget(excel, 2);
    row->addWidget(extract, 3);
    // The tools stay enabled even when update() dims them, so a click gets here in any status and
    // checkTool decides whether the export runs.
    connect(txt, &QPushButton::clicked, this, [this] {
        if (_controller && _controller->checkTool(SelectedController::Tool::exportTxt))
            _controller->exportTxt(this);
    });
    connect(excel, &QPushButton::clicked, this, [this] {
        if (_controller && _controller->checkTool(SelectedController::Tool::exportExcel))
            _controller->exportExcel(this);
    });
    connect(extract, &QPushButton::clicked, this, [this] {
        if (_controller && _controller->checkTool(SelectedController::Tool::extract))
            _extract();
    });
}

// Copies the drafts out of the records, passing over null records and those that draftOf finds no
// draft for. The caller has already checked _controller, which is used here without a test.
void SelectedPane::_extract()
{
    if (!_detail)
        return;
    QList<PhotoDraft> picks;
    for (const PhotoRecordPtr &record : _controller->photos())
        if (const PhotoDraft *draft = record ? draftOf(*record) : nullptr)
            picks.append(*draft);
    FilterToolDialog::openForProject(this, _detail->project(), picks);
}

// Sets everything that depends on the project's status and on whether the grid is showing. The
// base goes first, and without a controller nothing more is done. It can be called repeatedly, as
// each call sets the state afresh.
void SelectedPane::update()
{
    PhotoTabPane::update();
    if (!_controller)
        return;
    const bool grid = state() == QLatin1String("grid");
    // Without the project's details the status counts as 0, which dims the tools.
    const qint64 status = _detail ? _detail->project().status : 0;
    const bool fast = _detail && _detail->project().type == 3;
    // The banner shows up to status 2 for any project, and at later ones only for type 3. Status 2
    // gives the waiting text whatever the type, status 3 with type 3 gives the download text, and
    // status 3 with another type gives no banner.
    const bool banner = grid && (status < 3 || fast);
    if (banner) {
        const bool waiting = status < 3;
        const QString symbol = QStringLiteral("<span style=\"color:%1\">\u25CF</span> ")
                                   .arg(Theme::css(waiting ? Theme::secondaryText() : Theme::accent()));
        _banner->setText(symbol + QStringLiteral("当前已选") + QString::number(_controller->allPicks().size())
                         + QStringLiteral("张照片，")
                         + (waiting ? QStringLiteral("等待客人确认提交") : QStringLiteral("客人可在小程序中直接下载")));
    }
    _banner->setVisible(banner);
    // The chip for all picks is always made, but with no tags beside it there is nothing to choose
    // between, so the row is hidden.
    _tags->setVisible(grid && !_controller->tagCounts().isEmpty());
    // The empty string doubles as the flag for normal looks in the loop below.
    const QString dimmed = status < 3 ? QStringLiteral("QPushButton { %1 %2 border: none; }")
                                            .arg(Theme::textStyle(Theme::faintText()), Theme::fillStyle(Theme::whiteAt(0.16), 4))
                                      : QString();
    // Looks the buttons up in the box, so one added in buildTools is styled without being listed
    // here. The object name picks out the one filled with the accent colour.
    for (QPushButton *button : _tools->findChildren<QPushButton *>()) {
        const bool filled = button->objectName() == QLatin1String("quickExtraction");
        const QString normal = QStringLiteral("QPushButton { %1 %2 border: none; }")
                                   .arg(Theme::textStyle(filled ? QColor(Qt::black) : Theme::text()),
                                        Theme::fillStyle(filled ? Theme::accent() : Theme::whiteAt(0.1), 4));
        button->setProperty("dimmed", !dimmed.isEmpty());
        button->setStyleSheet(dimmed.isEmpty() ? normal : dimmed);
    }
    placeTools();
}

// Throws all chips away and makes them again, so that counts and the chosen tag cannot lag behind
// the controller. It ends in update(), because the banner's count and the visibility of the row
// depend on the same data.
void SelectedPane::_updateTags()
{
    if (!_controller)
        return;
    auto *flow = static_cast<FlowLayout *>(_tags->layout());
    clearLayout(flow, WidgetLifetime::endsNow);
    // The chips hold a guarded pointer, so a tap after the controller has gone does nothing.
    QPointer<SelectedController> c = _controller;
    auto onTap = [c](const SelectedProjectSettingTag &tag) {
        if (c)
            c->changeTag(tag.name);
    };
    SelectedProjectSettingTag all;
    all.name = SelectedController::allTag();
    all.selectedCount = _controller->allPicks().size();
    // The chip for all picks comes first and shows the size of allPicks(), the same number as the
    // banner.
    flow->addWidget(new ProjectSettingTagItem(_controller->currentTag() == all.name, all, false, onTap, _tags));
    for (const SelectedProjectSettingTag &tag : _controller->tagCounts())
        flow->addWidget(new ProjectSettingTagItem(_controller->currentTag() == tag.name, tag, false, onTap, _tags));
    update();
}

// An index outside the list opens no menu. rightClick has to come before isAllLocked is read, so
// that the wording fits the state it leaves behind.
void SelectedPane::showRightClickMenu(int index, const QPoint &globalPos)
{
    if (!_controller || index < 0 || index >= _controller->count())
        return;
    _controller->rightClick(index);
    QPointer<SelectedController> c = _controller;
    // Read once and captured by value, so the entry does what its text says even if the locks
    // change while the menu is open.
    const bool locked = c->isAllLocked();
    openCardMenu(index, globalPos,
                 {MenuFlyoutItem::entry(QStringLiteral("设为封面"), [c] { if (c) c->setCover(); }),
                  MenuFlyoutItem::entry(locked ? QStringLiteral("取消必选") : QStringLiteral("设为必选"), [c, locked] {
                      if (c)
                          locked ? c->unLockPhotos() : c->lockPhotos();
                  })});
}

void SelectedPane::fillViewerArgs(PhotoGalleryArgs &args) const
{
    // Without a controller the photos handed over are taken as the total.
    args.totalCount = _controller ? _controller->totalCount() : args.photos.size();
    // The tag name is set only when the list is narrowed to one tag; for all picks args.tagName is
    // left as it came.
    if (_controller && _controller->currentTag() != SelectedController::allTag())
        args.tagName = _controller->currentTag();
}

} // namespace vantrel
