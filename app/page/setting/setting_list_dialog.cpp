/*
 * Shows the presets as cards in two columns and runs the actions on them: create, edit, make
 * default and delete. reload() reads the list, its answer fills _presets, and _show() builds the
 * cards anew from that list. A confirmed write does not touch _presets here; the cards change when
 * globalSettingUpdated arrives and starts another reading. Card presses and menu entries carry a
 * copy of their preset, so they keep working after the list was replaced. Setting the default and
 * deleting pass through the check of the right, then the confirmation, then the controller.
 */
#include "page/setting/setting_list_dialog.h"

#include "controller/main/main_controller.h"
#include "controller/setting/global_project_setting_controller.h"
#include "iconfont/icon_font.h"
#include "page/setting/project_setting_edit_dialog.h"
#include "service/project_setting_service.h"
#include "widget/common_dialog.h"
#include "widget/flyout/menu_flyout.h"
#include "widget/more_button.h"
#include "widget/progress_ring.h"
#include "widget/read_failed_view.h"
#include "widget/theme.h"
#include "widget/view_util.h"
#include "widget/done_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace vantrel {

namespace {

constexpr int kListGap = 20;
// Two cards and three gaps take 2 × 300 + 3 × 20 = 660 of the dialog's 740 pixels, so both columns
// fit without scrolling sideways.
constexpr int kListCardWidth = 300;

// One preset as a card: title (with the menu button while hovered), the
// summary lines, and the "默认" ribbon across the top right corner.
class SettingListCard : public QWidget
{
public:
    // The texts of the preset go into labels here and are not kept, so a changed preset needs a
    // new card. Only the default flag stays, for the ribbon.
    SettingListCard(const ProjectSetting &preset, std::function<void()> onPressed,
                    std::function<void(QPoint windowPoint)> onMenu)
        : _isDefault(preset.isDefault > 0), _onPressed(std::move(onPressed)), _onMenu(std::move(onMenu))
    {
        setObjectName(QStringLiteral("settingListCard"));
        // Makes Qt send the hover events that event() waits for; the menu button depends on them
        // to appear.
        setAttribute(Qt::WA_Hover);
        setCursor(Qt::PointingHandCursor);
        setMaximumWidth(kListCardWidth);
        setMinimumWidth(kListCardWidth);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(20, 16, 20, 18);
        column->setSpacing(10);
        auto *titleRow = new QHBoxLayout;
        titleRow->setSpacing(6);
        auto *title = new QLabel;
        title->setObjectName(QStringLiteral("settingListCardTitle"));
        title->setFont(Theme::font(16));
        // The title may take 300 - 90 = 210 pixels. The margins leave 260 inside the card, so 50
        // remain for the spacing and the menu button. The font has to be set before, as the cut is
        // measured with the label's own metrics.
        title->setText(title->fontMetrics().elidedText(preset.title, Qt::ElideRight, kListCardWidth - 90));
        title->setToolTip(preset.title);
        titleRow->addWidget(title);
        _more = new MoreButton;
        _more->setObjectName(QStringLiteral("settingListCardMore"));
        _more->setVisible(false);
        // The menu takes its place in window coordinates: 50 to the left of the button's corner
        // and 30 below it.
        QObject::connect(_more, &QToolButton::clicked, _more, [this] {
            if (_onMenu)
                _onMenu(_more->mapTo(window(), QPoint(-50, 30)));
        });
        titleRow->addWidget(_more);
        titleRow->addStretch(1);
        column->addLayout(titleRow);
        const QString accent = Theme::accent().name();
        for (const QString &line : SettingListDialog::cardLines(preset)) {
            // Cuts at the first bar only, so a value may hold bars of its own: "水印：|已开启" gives the
            // label "水印：" and the value "已开启".
            const QString label = line.section(QLatin1Char('|'), 0, 0);
            const QString value = line.section(QLatin1Char('|'), 1);
            auto *text = new QLabel;
            text->setTextFormat(Qt::RichText);
            text->setFont(Theme::font(13));
            // The accent colour hangs on the exact label text that cardLines() writes; a change of
            // the wording there has to be made here too.
            const bool highlighted = label == QStringLiteral("免费可选张数：");
            // Label and value are escaped because the text is read as rich text, where a "<" would
            // start a tag. All four go in through one arg() call, so a "%1" inside a value is not
            // taken for a place to fill.
            text->setText(QStringLiteral("<span style=\"color:%1\">%2</span><span style=\"color:%3\">%4</span>")
                              .arg(Theme::css(Theme::whiteAt(0.6)), label.toHtmlEscaped(),
                                   highlighted ? accent : Theme::text().name(), value.toHtmlEscaped()));
            // The line only shows: a click on it is a click on the card (a
            // label with rich text would keep the press for its links).
            text->setAttribute(Qt::WA_TransparentForMouseEvents);
            column->addWidget(text);
        }
    }

    QToolButton *more() const { return _more; }

protected:
    bool event(QEvent *e) override
    {
        // Moving from the card onto its menu button is no leave, since the button is a child, so
        // the button stays while the pointer is on it. The repaint is for the lighter background.
        if (e->type() == QEvent::HoverEnter || e->type() == QEvent::HoverLeave) {
            _hovered = e->type() == QEvent::HoverEnter;
            _more->setVisible(_hovered);
            update();
        }
        return QWidget::event(e);
    }

    void mousePressEvent(QMouseEvent *e) override
    {
        // Accepting the press keeps it from going on to the parent and makes the release come to
        // this card.
        _pressed = e->button() == Qt::LeftButton;
        e->accept();
    }

    void mouseReleaseEvent(QMouseEvent *e) override
    {
        // A click counts when the left button went down on this card and comes up inside it;
        // dragging off the card before letting go cancels it.
        const bool inside = rect().contains(e->position().toPoint());
        if (e->button() == Qt::LeftButton && _pressed && inside && _onPressed)
            _onPressed();
        _pressed = false;
        e->accept();
    }

    // The right button (or the menu key) asks for the menu through the
    // system's own request, which comes on the press or on the release as
    // the platform has it.
    void contextMenuEvent(QContextMenuEvent *e) override
    {
        e->accept();
        // A request from the mouse opens the menu at the pointer. One from the keyboard has no
        // useful pointer position, so it uses the same place as a click on the menu button.
        if (_onMenu)
            _onMenu(e->reason() == QContextMenuEvent::Mouse ? mapTo(window(), e->pos())
                                                            : _more->mapTo(window(), QPoint(-50, 30)));
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath card;
        card.addRoundedRect(QRectF(rect()), 8, 8);
        p.fillPath(card, QColor(255, 255, 255, _hovered ? 30 : 18));
        if (!_isDefault)
            return;
        // The ribbon: a band across the corner, turned by 45 degrees.
        p.setClipPath(card);
        // The origin moves to the ribbon's middle, 28 pixels in from the right and the top: (272,
        // 28) on a card 300 wide. Along its middle line the band needs 2 × 28 × √2, about 79
        // pixels, to reach from edge to edge, so its 100 overshoot and the clip cuts the ends. The
        // clip is set before the turn because its path is in the card's own coordinates.
        p.translate(width() - 28, 28);
        p.rotate(45);
        const QRectF band(-50, -11, 100, 22);
        p.fillRect(band, Theme::accent());
        p.setPen(Theme::pageBackground());
        p.setFont(Theme::font(12));
        p.drawText(band, Qt::AlignCenter, QStringLiteral("默认"));
    }

private:
    bool _isDefault;
    bool _hovered = false;
    bool _pressed = false;
    QToolButton *_more = nullptr;
    std::function<void()> _onPressed;
    std::function<void(QPoint)> _onMenu;
};

} // namespace

// Types 1 and 2 name the way of charging directly. With another type the price text decides.
QString SettingListDialog::chargeLabel(const ProjectSetting &preset)
{
    if (!preset.addServiceType)
        return {};
    if (*preset.addServiceType == 1)
        return QStringLiteral("按张计费");
    if (*preset.addServiceType == 2)
        return QStringLiteral("按套餐计费");
    // Splitting an empty text still gives one empty piece, so first() has something to return and
    // an unset price ends as "按张计费".
    const QStringList pieces = preset.addServicePrice.value_or(QString()).split(QLatin1Char(','));
    // A dash in the first piece means packages alone: "3-100,5-150" gives "按套餐计费". Without it the
    // number of pieces decides: "50" gives "按张计费" and "50,3-100" the mixed label.
    if (pieces.first().contains(QLatin1Char('-')))
        return QStringLiteral("按套餐计费");
    return pieces.size() == 1 ? QStringLiteral("按张计费") : QStringLiteral("按套餐与单张混合计费");
}

QStringList SettingListDialog::cardLines(const ProjectSetting &preset)
{
    const auto on = [](bool value) { return value ? QStringLiteral("已开启") : QStringLiteral("已关闭"); };
    QStringList lines;
    lines << QStringLiteral("免费可选张数：|") + QString::number(preset.basicServiceNum.value_or(0));
    // That a type is set is what allows extra photos; its value matters just for the next line.
    // Cards thus have four or five lines and differ in height, which _show() balances.
    lines << QStringLiteral("允许客户加片：|") + (preset.addServiceType ? QStringLiteral("允许") : QStringLiteral("不允许"));
    if (preset.addServiceType)
        lines << QStringLiteral("加片计费方式：|") + chargeLabel(preset);
    // The watermark counts as on as soon as the preset has one, whatever it contains.
    lines << QStringLiteral("水印：|") + on(preset.watermark.has_value());
    lines << QStringLiteral("截图保护：|") + on(preset.statusCapture >= 1);
    return lines;
}

SettingListDialog::SettingListDialog(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("settingListDialog"));
    setFixedSize(kWidth, kHeight);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QWidget;
    header->setFixedHeight(50);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(20, 0, 12, 0);
    row->setSpacing(8);
    auto *title = new QLabel(QStringLiteral("选片预设"));
    title->setFont(Theme::font(16));
    row->addWidget(title);
    auto *help = new IconFont(IconNames::icon_question, 16, QStringLiteral("#999999"));
    help->setToolTip(QStringLiteral("·选片预设用于在创建项目时，快速对项目进行设置\n"
                                    "·更改已存在预设仅对之后创建的新项目有效，不影响已经创建的项目\n"
                                    "·默认预设不支持删除（但可编辑）"));
    row->addWidget(help);
    row->addStretch(1);
    _newButton = new QPushButton(QStringLiteral("+ 新建预设"));
    _newButton->setCursor(Qt::PointingHandCursor);
    _newButton->setFixedHeight(30);
    _newButton->setStyleSheet(QStringLiteral("QPushButton { color: %1; %2 border: none; padding: 0 14px; }")
                                  .arg(Theme::css(Theme::pageBackground()), Theme::fillStyle(Theme::accent(), 4)));
    connect(_newButton, &QPushButton::clicked, this, [this] { openEditor(std::nullopt); });
    row->addWidget(_newButton);
    _closeButton = new QPushButton;
    _closeButton->setObjectName(QStringLiteral("settingListClose"));
    _closeButton->setIcon(IconFont::icon(IconNames::guanbi, 12, Theme::text().name()));
    _closeButton->setFixedSize(30, 30);
    _closeButton->setFlat(true);
    _closeButton->setCursor(Qt::PointingHandCursor);
    // The frame to close is the CommonDialog that open() puts around this widget. It is searched
    // for upwards because the widget need not be its direct child.
    connect(_closeButton, &QPushButton::clicked, this, [this] {
        for (QWidget *w = parentWidget(); w; w = w->parentWidget())
            if (auto *frame = qobject_cast<CommonDialog *>(w))
                return frame->close();
    });
    row->addWidget(_closeButton);
    column->addWidget(header);

    // The order of the pages matters: 0 is the ring, 1 the cards, 2 the failure. _show() and
    // reload() pick the first two by index. The first page added becomes the current one, so the
    // ring shows until the first answer.
    _body = new QStackedWidget;
    auto *ringPage = new QWidget;
    auto *ringBox = new QVBoxLayout(ringPage);
    _ring = new ProgressRing(36);
    ringBox->addWidget(_ring, 0, Qt::AlignCenter);
    _body->addWidget(ringPage);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(Theme::transparentScrollStyle());
    _grid = new QWidget;
    auto *gridRow = new QHBoxLayout(_grid);
    gridRow->setContentsMargins(kListGap, 0, kListGap, kListGap);
    gridRow->setSpacing(kListGap);
    // Top alignment keeps the shorter column from spreading its cards over the height of the
    // longer one; the equal stretch gives both columns the same width.
    for (auto &c : _columns) {
        c = new QVBoxLayout;
        c->setSpacing(kListGap);
        c->setAlignment(Qt::AlignTop);
        gridRow->addLayout(c, 1);
    }
    scroll->setWidget(_grid);
    _body->addWidget(scroll);
    _failed = new ReadFailedView([this] {
        // The flag has to be set before _show(), which picks the ring or the cards by it.
        _loading = true;
        _show();
        reload();
    });
    _body->addWidget(_failed);
    column->addWidget(_body, 1);

    // A reading started by the event leaves _loading alone, so the present cards stay in view
    // until the answer comes. The id is kept for the destructor.
    _settingUpdatedCallback =
        bus().on(Events::globalSettingUpdated, [this](const QVariant &) { reload(); }, this);
    reload();
}

SettingListDialog::~SettingListDialog()
{
    // Without this a later event would call reload() on a destroyed dialog.
    bus().off(_settingUpdatedCallback);
}

DialogHandle SettingListDialog::open(QWidget *context)
{
    CommonDialogOptions options;
    options.maxWidth = kWidth;
    options.maxHeight = kHeight;
    // The header built in the constructor brings its own title and close button.
    options.showTitleBar = false;
    options.backgroundColor = QColor::fromRgba(0xFF1E1E20);
    return ViewUtil::showMyDialog(context, new CommonDialog(new SettingListDialog, options));
}

void SettingListDialog::reload()
{
    // Only the answer to the latest reading counts. If an event starts reading 2 while 1 is under
    // way, answer 1 finds 1 != 2 and is dropped, be it a list or a failure, and cannot overwrite
    // newer data.
    const quint64 generation = ++_generation;
    ProjectSettingService().getSettingList(this, [this, generation](QList<ProjectSetting> list, const CallStatus &status) {
        if (generation != _generation)
            return;
        _loading = false;
        if (!status.ok()) {
            // The cards shown stay; with none, the failure takes their place.
            ReadFailedView::showErrorBar(status);
            _failed->setStatus(status);
            // The page is set in both cases, since the ring may be showing. The cast gives both
            // branches of the choice one type.
            _body->setCurrentWidget(_presets.isEmpty() ? static_cast<QWidget *>(_failed) : _body->widget(1));
            return;
        }
        // An empty list is a good answer too: it shows the card page without cards, not the
        // failure.
        _presets = std::move(list);
        _show();
    });
}

void SettingListDialog::_show()
{
    _body->setCurrentIndex(_loading ? 0 : 1);
    // Deleting a card also takes it out of its column's layout, so both columns are empty before
    // they are filled again.
    qDeleteAll(_cards);
    _cards.clear();
    // The running height of each column. With cards of 200, 260 and 150 the first goes left (220
    // with the gap), the second right (280), the third left again, as 220 is less than 280. Equal
    // heights go left.
    int heights[2] = {0, 0};
    for (const ProjectSetting &preset : _presets) {
        // Both callbacks copy the preset, because a reference into _presets would dangle once a
        // later reading replaces the list.
        auto *card = new SettingListCard(
            preset, [this, preset] { openEditor(preset); },
            [this, preset](QPoint at) { _openMenu(preset, at); });
        // Masonry: each card goes under the shorter column.
        const int target = heights[1] < heights[0] ? 1 : 0;
        _columns[target]->addWidget(card);
        // The size hint stands in for the height, which the layout has not set yet for a new card.
        heights[target] += card->sizeHint().height() + kListGap;
        _cards.append(card);
    }
}

void SettingListDialog::openEditor(const std::optional<ProjectSetting> &preset)
{
    ProjectSettingEditDialog::open(this, preset);
}

QStringList SettingListDialog::menuTexts(const ProjectSetting &preset) const
{
    QStringList texts{QStringLiteral("编辑")};
    if (preset.isDefault == 0)
        texts << QStringLiteral("设为默认") << QStringLiteral("删除");
    return texts;
}

void SettingListDialog::chooseMenu(const ProjectSetting &preset, const QString &text)
{
    // Entries are told apart by their text, so the wording here and in menuTexts() must stay the
    // same; a text that matches none does nothing.
    if (text == QStringLiteral("编辑"))
        openEditor(preset);
    else if (text == QStringLiteral("设为默认"))
        askSetDefault(preset);
    else if (text == QStringLiteral("删除"))
        askRemove(preset);
}

void SettingListDialog::_openMenu(const ProjectSetting &preset, const QPoint &windowPoint)
{
    QList<MenuFlyoutItem> items;
    // The menu may outlast the dialog; the pointer is then null and the choice is dropped.
    QPointer<SettingListDialog> self(this);
    for (const QString &text : menuTexts(preset))
        items << MenuFlyoutItem::entry(text, [self, preset, text] {
            if (self)
                self->chooseMenu(preset, text);
        });
    FlyoutOptions options;
    options.at = windowPoint;
    options.barrierColor = QColor(0, 0, 0, 26);
    MenuFlyout::open(this, items, options);
}

namespace {

// Writes to presets need the right to manage projects: asked before the
// confirmation (the controller asks again before it sends).
bool settingListMayManage()
{
    // With no main controller the right counts as missing, and the user gets the same message.
    const MainController *main = MainController::find();
    if (main && main->hasPermission(PermissionKeys::manageProject))
        return true;
    ViewUtil::showGlobalInfoBar(QStringLiteral("抱歉："), MainController::noRightText());
    return false;
}

// The context of a write: the global page, which outlives the dialog.
QObject *settingListContext(QObject *dialog)
{
    if (QWidget *global = ViewUtil::globalContext())
        return global;
    return dialog;
}

} // namespace

void SettingListDialog::askSetDefault(const ProjectSetting &preset)
{
    if (!settingListMayManage())
        return;
    QPointer<SettingListDialog> self(this);
    ConfirmDialogOptions options;
    options.content = preset.title;
    // The id is copied because the callback runs after this method has returned, when the
    // reference to the preset may no longer hold.
    const qint64 id = preset.id;
    options.callback = [self, id] {
        // If the dialog went away before the confirmation, nothing is sent.
        if (!self)
            return;
        // The answer captures nothing of the dialog, so it can still report when the dialog was
        // closed during the write.
        GlobalProjectSettingController::setDefault(id, settingListContext(self), [](WriteEnding ending) {
            DoneBar::tell(ending, QStringLiteral("设置成功"));
        });
    };
    ViewUtil::showConfirmDialog(this, QStringLiteral("确定设置为默认预设吗？"), options);
}

void SettingListDialog::askRemove(const ProjectSetting &preset)
{
    // Follows the steps of askSetDefault(). That the default preset cannot be chosen for deletion
    // is settled in menuTexts(), not here.
    if (!settingListMayManage())
        return;
    QPointer<SettingListDialog> self(this);
    ConfirmDialogOptions options;
    options.content = QStringLiteral("该操作不影响已创建的项目");
    const qint64 id = preset.id;
    options.callback = [self, id] {
        if (!self)
            return;
        GlobalProjectSettingController::remove(id, settingListContext(self), [](WriteEnding ending) {
            DoneBar::tell(ending, QStringLiteral("已删除"));
        });
    };
    ViewUtil::showConfirmDialog(this, QStringLiteral("确定删除该预设吗？"), options);
}

} // namespace vantrel
