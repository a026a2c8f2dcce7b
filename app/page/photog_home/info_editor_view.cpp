/*
 * Edits the studio's profile, either as a page with the member list or as a dialog without it.
 * Field edits go straight into a shared `PhotogInfoController` and mark it changed; its `changed`
 * signal leads back to `_refresh`, which redraws the pictures, city boxes, location, save button
 * and members from what the controller holds. The text boxes are filled once, at construction, and
 * are not rewritten by `_refresh`. Saving validates the boxes first and then hands over to the
 * controller. Two dialogs support the form: one searches places for an address, the other edits a
 * member and stays open until its save has succeeded.
 */
#include "page/photog_home/info_editor_view.h"

#include "constants/my_strings.h"
#include "controller/home/home_controller.h"
#include "controller/photog_home/photog_info_controller.h"
#include "controller/photog_home/showcase_rules.h"
#include "page/combo/kept_widgets.h"
#include "page/photog_home/showcase_tiles.h"
#include "page/photog_home/temp_selector_views.h"
#include "service/photog_service.h"
#include "utils/clock.h"
#include "widget/cached_image/custom_cached_network_image.h"
#include "widget/clear_layout.h"
#include "widget/common_dialog.h"
#include "widget/done_bar.h"
#include "widget/crop/crop_image_dialog.h"
#include "widget/read_failed_view.h"
#include "widget/theme.h"
#include "widget/view_util.h"
#include "widget/dropped_chars.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace vantrel {

namespace {

// One width for every field name, so that the right-aligned names end in line and the fields start
// in line.
constexpr int kInfoLabelWidth = 110;

// A section heading with room above it, as sheet padding like the field
// names' so that both are indented alike.
QLabel *infoHeading(const QString &text)
{
    QLabel *label = Theme::label(text, 16);
    label->setStyleSheet(label->styleSheet() + QStringLiteral(" padding-top: 10px;"));
    return label;
}

QPushButton *infoFilled(const QString &text)
{
    auto *button = new QPushButton(text);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(90, 34);
    button->setStyleSheet(Theme::accentButtonStyle());
    return button;
}

QPushButton *infoLink(const QString &text)
{
    auto *link = new QPushButton(text);
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    link->setStyleSheet(Theme::linkButtonStyle(Theme::accent(), true));
    return link;
}

// Removes & = / \ ? as they are typed.
void infoFilterName(QLineEdit *box)
{
    DroppedChars::apply(box, MyStrings::namePattern());
}

// Lays out one form line: the name at the left, the field beside it and the optional note, such as
// an error text, under the field. The row becomes the parent of both widgets through its layouts.
QWidget *profileRow(const QString &label, QWidget *field, QWidget *note = nullptr)
{
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(14);
    QLabel *name = Theme::label(label, 14, Theme::secondaryText());
    name->setFixedWidth(kInfoLabelWidth);
    name->setAlignment(Qt::AlignRight | Qt::AlignTop);
    // As sheet padding: it also gives the text the indent of a framed label.
    name->setStyleSheet(name->styleSheet() + QStringLiteral(" padding-top: 8px;"));
    line->addWidget(name, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    column->addWidget(field, 0, Qt::AlignLeft);
    if (note)
        column->addWidget(note);
    line->addLayout(column, 1);
    return row;
}

// Climbs from the widget itself through its parents to the dialog frame around it. The result is
// null outside a dialog, so callers check it before closing.
CommonDialog *infoFrameOf(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->parentWidget())
        if (auto *frame = qobject_cast<CommonDialog *>(w))
            return frame;
    return nullptr;
}

} // namespace

InfoEditorView::InfoEditorView(bool inDialog, QWidget *parent) : QWidget(parent), _inDialog(inDialog)
{
    // Taken before anything else, because `controller()` reads it and the sections below fill
    // their boxes from the controller.
    _hold = PhotogInfoController::acquire();
    PhotogInfoController *c = controller();
    // Paired with `formClosed` in the destructor.
    c->formOpened();

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Made ahead of the sections and placed later: in the top bar on the page, in the bar under
    // the form in the dialog.
    _save = infoFilled(QStringLiteral("保存"));
    _save->setObjectName(QStringLiteral("infoSave"));
    connect(_save, &QPushButton::clicked, this, [this] { save(); });
    if (!_inDialog) {
        // The button keeps its room while it is hidden: its coming with the
        // first edit and its going after the save do not move the form
        // under the pointer.
        QSizePolicy kept = _save->sizePolicy();
        kept.setRetainSizeWhenHidden(true);
        _save->setSizePolicy(kept);
        auto *topBar = new QHBoxLayout;
        topBar->addStretch();
        topBar->addWidget(_save);
        outer->addLayout(topBar);
    }

    auto *form = new QWidget;
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(20, 0, 20, 30);
    column->setSpacing(14);

    _addBasicSection(column);
    _addContactSection(column);
    _addAddressSection(column);
    // In the dialog `_members` and `_membersFailed` stay null, which `_refreshMembers` checks for.
    if (!_inDialog)
        _addMemberSection(column);
    column->addStretch();

    auto *scroll = showcaseScroll(form);
    outer->addWidget(scroll, 1);
    if (_inDialog)
        _addSaveBar(outer);
    connect(c, &PhotogInfoController::changed, this, &InfoEditorView::_refresh);
    // The stored avatar and QR code come from the home controller, so its changes redraw the form
    // too. It may not exist, and the form then works from its own controller.
    if (HomeController *home = HomeController::find())
        connect(home, &HomeController::changed, this, &InfoEditorView::_refresh);
    // Must come after the sections: `_refresh` uses their widgets without checking them for null,
    // apart from the save bar and the members.
    _refresh();
}

void InfoEditorView::_addBasicSection(QVBoxLayout *column)
{
    PhotogInfoController *c = controller();
    column->addWidget(infoHeading(QStringLiteral("基本信息")));
    auto *avatarField = new QWidget;
    auto *avatarRow = new QHBoxLayout(avatarField);
    avatarRow->setContentsMargins(0, 0, 0, 0);
    auto *avatarHost = new QWidget;
    avatarHost->setFixedSize(80, 80);
    // The layout stays empty here; `_refresh` puts the avatar tile in and replaces it when the
    // picture changes.
    _avatarHost = new QVBoxLayout(avatarHost);
    _avatarHost->setContentsMargins(0, 0, 0, 0);
    avatarRow->addWidget(avatarHost);
    avatarRow->addWidget(Theme::label(QStringLiteral("（大小不超过1M）"), 12, Theme::faintText()), 0, Qt::AlignBottom);
    column->addWidget(profileRow(QStringLiteral("头像logo："), avatarField));

    _name = new QLineEdit(c->nickname);
    _name->setObjectName(QStringLiteral("infoName"));
    _name->setPlaceholderText(QStringLiteral("请输入昵称或工作室的名称"));
    _name->setMaxLength(15);
    _name->setFixedWidth(360);
    infoFilterName(_name);
    _nameError = Theme::label(QString(), 12, Theme::error());
    _nameError->hide();
    // `textEdited` reports typing, not text set by code. The controller gets the trimmed name,
    // while the box keeps the spaces as typed.
    connect(_name, &QLineEdit::textEdited, this, [this] {
        controller()->nickname = _name->text().trimmed();
        _nameError->hide();
        controller()->markChanged();
    });
    column->addWidget(profileRow(QStringLiteral("店铺名称："), _name, _nameError));

    // A missing intro and an empty one look the same in the box; the comparison in the handler
    // below keeps the difference.
    _intro = new QPlainTextEdit(c->intro.value_or(QString()));
    _intro->setObjectName(QStringLiteral("infoIntro"));
    _intro->setPlaceholderText(QStringLiteral("简单介绍一下自己，字数300以内"));
    _intro->setFixedSize(360, 96);
    _introError = Theme::label(QString(), 12, Theme::error());
    _introError->hide();
    connect(_intro, &QPlainTextEdit::textChanged, this, [this] {
        // This box has no signal for typing alone, so text equal to what the controller holds is
        // passed over. Otherwise a missing intro could turn into an empty one and the form count
        // as changed.
        if (_intro->toPlainText() == controller()->intro.value_or(QString()))
            return;
        controller()->intro = _intro->toPlainText();
        // Text that is too long is neither cut nor refused: 300 characters show no error, 301 do,
        // and `validate` then holds back the save.
        _introError->setVisible(_intro->toPlainText().size() > 300);
        _introError->setText(QStringLiteral("字数不能超过300"));
        controller()->markChanged();
    });
    column->addWidget(profileRow(QStringLiteral("简介："), _intro, _introError));

}

void InfoEditorView::_addContactSection(QVBoxLayout *column)
{
    PhotogInfoController *c = controller();
    column->addWidget(infoHeading(QStringLiteral("联系信息")));
    _phone = new QLineEdit(c->contactNum.value_or(QString()));
    _phone->setObjectName(QStringLiteral("infoPhone"));
    _phone->setPlaceholderText(QStringLiteral("你的联系电话"));
    _phone->setMaxLength(20);
    _phone->setFixedWidth(360);
    // Drops what is not a digit, so separators and a leading plus do not stay in the box.
    DroppedChars::allowOnly(_phone, QRegularExpression(QStringLiteral("[0-9]*")));
    connect(_phone, &QLineEdit::textEdited, this, [this] {
        controller()->contactNum = _phone->text();
        controller()->markChanged();
    });
    column->addWidget(profileRow(QStringLiteral("电话："), _phone));
    auto *qrHost = new QWidget;
    qrHost->setFixedSize(80, 80);
    // Filled by `_refresh`, with an add tile or with the picture.
    _qrHost = new QVBoxLayout(qrHost);
    _qrHost->setContentsMargins(0, 0, 0, 0);
    column->addWidget(profileRow(QStringLiteral("二维码：\n(微信)"), qrHost));
    _redBook = new QLineEdit(c->redBookId.value_or(QString()));
    _redBook->setObjectName(QStringLiteral("infoRedBook"));
    _redBook->setPlaceholderText(QStringLiteral("你的小红书号"));
    _redBook->setMaxLength(20);
    _redBook->setFixedWidth(360);
    connect(_redBook, &QLineEdit::textEdited, this, [this] {
        controller()->redBookId = _redBook->text();
        controller()->markChanged();
    });
    column->addWidget(profileRow(QStringLiteral("小红书号："), _redBook));

}

void InfoEditorView::_addAddressSection(QVBoxLayout *column)
{
    PhotogInfoController *c = controller();
    column->addWidget(infoHeading(QStringLiteral("地址信息")));
    auto *cityField = new QWidget;
    auto *cityRow = new QHBoxLayout(cityField);
    cityRow->setContentsMargins(0, 0, 0, 0);
    _province = new QComboBox;
    _province->setObjectName(QStringLiteral("infoProvince"));
    _province->setPlaceholderText(QStringLiteral("选择省份"));
    _province->setFixedWidth(170);
    _city = new QComboBox;
    _city->setObjectName(QStringLiteral("infoCity"));
    _city->setPlaceholderText(QStringLiteral("选择城市"));
    _city->setFixedWidth(170);
    cityRow->addWidget(_province);
    cityRow->addWidget(_city);
    // `activated` answers the user's choice alone, so the index that `_refresh` sets does not come
    // back here as an edit. The controller is given the name, not the index.
    connect(_province, &QComboBox::activated, this, [this](int index) {
        controller()->changeProvince(_province->itemText(index));
    });
    connect(_city, &QComboBox::activated, this, [this](int index) { controller()->changeCity(_city->itemText(index)); });
    column->addWidget(profileRow(QStringLiteral("所在城市："), cityField));
    _address = new QLineEdit(c->address.value_or(QString()));
    _address->setObjectName(QStringLiteral("infoAddress"));
    _address->setPlaceholderText(QStringLiteral("你店铺的详细地址"));
    _address->setMaxLength(100);
    _address->setFixedWidth(360);
    connect(_address, &QLineEdit::textEdited, this, [this] {
        controller()->address = _address->text();
        controller()->markChanged();
    });
    column->addWidget(profileRow(QStringLiteral("详细地址："), _address));
    auto *positionField = new QWidget;
    auto *positionRow = new QHBoxLayout(positionField);
    positionRow->setContentsMargins(0, 0, 0, 0);
    // Shown by `_refresh` once a location is held; the link beside it stays in either case and
    // changes its text.
    _positionState = Theme::label(QStringLiteral("\u25C9 已定位"));
    _positionLink = infoLink(QString());
    _positionLink->setObjectName(QStringLiteral("infoPosition"));
    connect(_positionLink, &QPushButton::clicked, this, &InfoEditorView::pickLocation);
    positionRow->addWidget(_positionState);
    positionRow->addWidget(_positionLink);
    positionRow->addWidget(Theme::label(QStringLiteral("（用于在小程序中展示位置地图）"), 12, Theme::faintText()));
    positionRow->addStretch();
    column->addWidget(profileRow(QStringLiteral("位置定位："), positionField));

}

void InfoEditorView::_addMemberSection(QVBoxLayout *column)
{
    auto *memberHead = new QHBoxLayout;
    memberHead->addWidget(infoHeading(QStringLiteral("成员介绍")));
    _memberHint = Theme::label(QString(), 12, Theme::faintText());
    memberHead->addWidget(_memberHint, 0, Qt::AlignBottom);
    memberHead->addStretch();
    column->addLayout(memberHead);
    _members = new ShowcaseTileGrid(20);
    _members->setObjectName(QStringLiteral("infoMembers"));
    // The grid's positions can be passed on unchanged, because `_refreshMembers` lays out the
    // tiles so that a tile and its member have the same index.
    connect(_members, &ShowcaseTileGrid::moved, this, [this](int from, int to) {
        controller()->reorderMember(from, to);
    });
    column->addWidget(_members);
    // Stands in the same place as the tiles; `_refreshMembers` shows one of the two. Its retry
    // reads the members again.
    _membersFailed = new ReadFailedView([this] { controller()->loadMemberList(); });
    _membersFailed->setMinimumHeight(150);
    _membersFailed->hide();
    column->addWidget(_membersFailed);
    // Only the form that shows the members tells of their failed read.
    connect(controller(), &PhotogInfoController::membersFailed, this, &ReadFailedView::showErrorBar);
}

void InfoEditorView::_addSaveBar(QVBoxLayout *outer)
{
    _saveBar = new QWidget;
    auto *bar = new QHBoxLayout(_saveBar);
    bar->addStretch();
    auto *cancel = new QPushButton(QStringLiteral("取消"));
    cancel->setFixedSize(90, 34);
    cancel->setCursor(Qt::PointingHandCursor);
    // Closes the frame without asking. When the form is destroyed, its destructor tells the
    // controller.
    connect(cancel, &QPushButton::clicked, this, [this] {
        if (CommonDialog *frame = infoFrameOf(this))
            frame->close();
    });
    bar->addWidget(cancel);
    // Takes the button made in the constructor. `_refresh` hides the whole bar while nothing is
    // changed, and "取消" with it.
    bar->addWidget(_save);
    outer->addWidget(_saveBar);
}

InfoEditorView::~InfoEditorView()
{
    // The hold is a member and is released after this body, so the controller can still be told
    // here.
    if (PhotogInfoController *c = controller())
        c->formClosed();
}

// Goes through the hold each time instead of keeping a pointer. The result can be null, which the
// destructor and `_refresh` check.
PhotogInfoController *InfoEditorView::controller() const
{
    return _hold ? _hold->get() : nullptr;
}

DialogHandle InfoEditorView::openDialog(QWidget *context)
{
    CommonDialogOptions options;
    options.maxWidth = 620;
    options.maxHeight = 700;
    options.title = QStringLiteral("编辑资料");
    auto *view = new InfoEditorView(true);
    // The form scrolls when the window is lower than the dialog; its
    // "取消" and "保存" stay in sight under it.
    constexpr int kTitleStrip = 44;
    const QWidget *window = context ? context->window() : nullptr;
    // The height follows the window within limits: a window 720 high gives 720 - 60 - 44 = 616,
    // one of 900 is held at 650, and one of 400 at 360. Without a window it is 650.
    const int height = window ? std::clamp(window->height() - 60 - kTitleStrip, 360, 650) : 650;
    view->setFixedSize(620, height);
    return ViewUtil::showMyDialog(context, new CommonDialog(view, options));
}

// Answers with the first problem found, the name before the intro, or with an empty text when the
// form can be saved. It reads the boxes, not the controller, and a name of spaces counts as empty.
QString InfoEditorView::validate() const
{
    if (_name->text().trimmed().isEmpty())
        return QStringLiteral("名称不能为空");
    if (_intro->toPlainText().size() > 300)
        return QStringLiteral("字数不能超过300");
    return {};
}

void InfoEditorView::save(std::function<void(bool)> done)
{
    const QString problem = validate();
    if (!problem.isEmpty()) {
        // The label is chosen by comparing the message, so the text here has to stay the same as
        // the one `validate` returns; otherwise a name error would show under the intro.
        QLabel *error = problem == QStringLiteral("名称不能为空") ? _nameError : _introError;
        error->setText(problem);
        error->show();
        // `done` is optional, but where given it hears of a save stopped by validation as well.
        if (done)
            done(false);
        return;
    }
    // The save waits behind the shared wait; the runner tells every ending
    // but a plain success.
    controller()->save([done](WriteEnding ending) {
        // Nothing of the form is captured, so the result can be told even after the form has gone.
        const bool saved = DoneBar::tell(ending, QStringLiteral("已保存"));
        if (done)
            done(saved);
    });
}

void InfoEditorView::pickAvatar()
{
    // The crop page holds the controller too, so a form that goes while it
    // is open leaves it registered for the bytes.
    auto hold = PhotogInfoController::acquire();
    // Both the callback and the last argument rely on the held controller instead of the form, so
    // the cropped picture still has a receiver when the form has been closed.
    showcasePickAndCrop(
        this, 1024, QStringLiteral("头像不能超过1M"), 1.0, {},
        [hold](const QByteArray &jpeg) {
            // The timer's context is the controller, so the form's going does not cancel it. The
            // captured hold keeps that controller there through the wait.
            QTimer::singleShot(300, hold->get(), [hold, jpeg] {
                // The hold lasts until the upload and its save answered, and
                // goes a turn later, outside the controller's own callback.
                if (PhotogInfoController *c = hold->get())
                    c->takeCroppedAvatar(jpeg, [hold](bool) { QTimer::singleShot(0, [hold] {}); });
            });
        },
        hold->get());
}

void InfoEditorView::pickQrCode()
{
    // Unlike the avatar's, this pick ends with the form: a picture chosen after the form has gone
    // is dropped.
    QPointer<InfoEditorView> self(this);
    showcasePickPicture(this, QStringLiteral("images"), [self](const QString &path) {
        if (self)
            self->controller()->uploadQrCode(path);
    });
}

void InfoEditorView::pickLocation()
{
    PhotogInfoController *c = controller();
    // The search takes province, city and address, so all three must be present, and an address of
    // spaces does not count. The check also makes it valid to dereference the three below.
    if (!c->province() || !c->city() || c->address.value_or(QString()).trimmed().isEmpty()) {
        ViewUtil::showInfoBar(this, QStringLiteral("请在完善省份、城市及详细地址后，再获取定位"), {},
                              InfoBarSeverity::warning);
        return;
    }
    // The location dialog may answer when the controller is gone. A confirmation without a chosen
    // place is passed over, so a location set before stays.
    QPointer<PhotogInfoController> guard(c);
    PhotogLocationDialog::open(this, *c->province(), *c->city(), *c->address, c->location,
                               [guard](std::optional<Location> position) {
                                   if (guard && position)
                                       guard->setLocation(*position);
                               });
}

QWidget *InfoEditorView::_avatarTile()
{
    PhotogInfoController *c = controller();
    ShowcasePictureTile::Options options;
    options.size = QSize(80, 80);
    options.hoverText = QStringLiteral("更改头像");
    options.pressed = [this] { pickAvatar(); };
    // A newly picked avatar is shown from its bytes, ahead of the stored one. With neither, the
    // tile gets no picture but can still be pressed.
    if (!c->avatarBytes().isEmpty())
        options.bytes = c->avatarBytes();
    else if (const HomeController *home = HomeController::find(); home && home->photog())
        options.url = home->photog()->avatar;
    options.requestWidth = 240;
    return new ShowcasePictureTile(options);
}

QWidget *InfoEditorView::_qrTile()
{
    PhotogInfoController *c = controller();
    const HomeController *home = HomeController::find();
    // Missing both when no profile is held and when the profile has no code; the check below
    // treats an empty text the same way.
    const auto stored = home && home->photog() ? home->photog()->wxQrCode : std::nullopt;
    // With neither new bytes nor a stored code there is nothing to show, so the place offers
    // adding one.
    if (c->qrCodeBytes().isEmpty() && (!stored || stored->isEmpty()))
        return new ShowcaseAddTile(QStringLiteral("点击添加"), QSize(80, 80), [this] { pickQrCode(); });
    ShowcasePictureTile::Options options;
    options.size = QSize(80, 80);
    options.hoverText = QStringLiteral("点击修改");
    options.pressed = [this] { pickQrCode(); };
    if (!c->qrCodeBytes().isEmpty())
        options.bytes = c->qrCodeBytes();
    else
        options.url = *stored;
    options.requestWidth = 240;
    return new ShowcasePictureTile(options);
}

void InfoEditorView::_refresh()
{
    // Two controllers' signals lead here, so the hold's controller is checked before use.
    PhotogInfoController *c = controller();
    if (!c)
        return;
    // Tiles are rebuilt only when what they show changed.
    const HomeController *home = HomeController::find();
    // Names the picture in view: the key of a new one if there is one, otherwise the stored
    // avatar. Comparing it with the name shown last spares the tile a rebuild, and its picture a
    // reload, when another field changed.
    const QString avatarShown = c->avatarKey().value_or(home && home->photog() ? home->photog()->avatar : QString());
    // The empty host covers the first call, when both names can be empty and so equal although no
    // tile exists yet.
    if (avatarShown != _shownAvatar || _avatarHost->isEmpty()) {
        _shownAvatar = avatarShown;
        clearLayout(_avatarHost, WidgetLifetime::endsNow);
        _avatarHost->addWidget(_avatarTile());
    }
    // The same scheme as for the avatar, with one more fallback because the stored code is itself
    // optional.
    const QString qrShown = c->qrCodeKey().value_or(
        home && home->photog() ? home->photog()->wxQrCode.value_or(QString()) : QString());
    if (qrShown != _shownQr || _qrHost->isEmpty()) {
        _shownQr = qrShown;
        clearLayout(_qrHost, WidgetLifetime::endsNow);
        _qrHost->addWidget(_qrTile());
    }
    // The provinces are filled in once they are there and again when their number changes, not at
    // each signal.
    if (_province->count() != c->provinces().size()) {
        _province->clear();
        _province->addItems(c->provinces());
    }
    // With no province, or one not in the list, the index is -1 and the box shows its placeholder.
    _province->setCurrentIndex(c->province() ? int(_province->findText(*c->province())) : -1);
    // Refilled each time, since the cities on offer depend on the province. It has to come before
    // the index is set, which is looked up in the new entries.
    _city->clear();
    _city->addItems(c->cityOptions());
    _city->setCurrentIndex(c->city() ? int(_city->findText(*c->city())) : -1);
    // Without a province there are no cities to choose from, so the box stays out of sight.
    _city->setVisible(c->province().has_value());
    const bool located = c->location.has_value();
    _positionState->setVisible(located);
    _positionLink->setText(located ? QStringLiteral("点击修改定位") : QStringLiteral("点击获取定位"));
    // A saved form's button goes without handing the focus on to a field,
    // which would scroll the form to it.
    if (!c->isChanged() && _save->hasFocus())
        setFocus(Qt::OtherFocusReason);
    // The focus has been moved off the button by now, so hiding it leaves the scroll position
    // alone.
    _save->setVisible(c->isChanged());
    if (_saveBar)
        _saveBar->setVisible(c->isChanged());
    _refreshMembers();
}

void InfoEditorView::_refreshMembers()
{
    // The dialog form has no member section.
    if (!_members)
        return;
    PhotogInfoController *c = controller();
    // With no members read, a failed read shows as such: no "尚未设置成员介绍"
    // and no tiles to add to or reorder.
    const bool failed = !c->membersLoaded() && !c->memberStatus().ok();
    // The failure shows when no members were ever read. If a later read fails after a good one,
    // `membersLoaded` keeps the tiles in view.
    _membersFailed->setStatus(c->memberStatus());
    _membersFailed->setVisible(failed);
    _members->setVisible(!failed);
    if (failed) {
        _memberHint->clear();
        return;
    }
    // What the tiles show of each member: a saved title or picture redraws
    // them, not only a member added or moved.
    QStringList ids;
    // The separator keeps neighbouring fields apart: without it, "ab" with "c" and "a" with "bc"
    // would give the same text and the change would go unnoticed.
    for (const HomeMember &member : c->members())
        ids << QString::number(member.id) + QChar(0x1f) + member.cover + QChar(0x1f) + member.name + QChar(0x1f)
                   + member.title;
    // The list's first entry is not a member, so a size of 1 means that none is set yet.
    _memberHint->setText(c->members().size() > 1 ? QStringLiteral("拖动图片可进行排序")
                                                 : QStringLiteral("尚未设置成员介绍"));
    // With unchanged members the tiles stay. The second condition lets the first call through,
    // when there are no tiles to keep.
    if (ids == _shownMembers && !_members->tiles().isEmpty())
        return;
    _shownMembers = ids;
    QList<QWidget *> tiles;
    // Takes index 0 in the grid, the place of the list's first entry. `std::nullopt` opens the
    // dialog empty and saves without an id, as a new member.
    tiles << new ShowcaseAddTile(QStringLiteral("添加成员介绍"), QSize(150, 150), [this] {
        QPointer<PhotogInfoController> guard(controller());
        MemberEditDialog::open(this, std::nullopt,
                               [guard](const QMap<QString, QString> &map, std::function<void(bool)> finished) {
                                   if (guard)
                                       guard->saveMember(map, std::nullopt, [finished](WriteEnding ending) {
                                           // Turns the ending into the yes or no the dialog waits
                                           // for: yes closes it, no leaves it open with what was
                                           // typed.
                                           finished(carriedOut(ending));
                                       });
                               });
    });
    // Starts at 1 because the add tile stands for entry 0. The member at index 3 thus has tile 3,
    // and a drag from 3 to 1 means the same in the grid and in the list.
    for (int i = 1; i < c->members().size(); ++i) {
        const HomeMember member = c->members()[i];
        ShowcasePictureTile::Options options;
        options.url = member.cover;
        options.hoverText = QStringLiteral("点击进行编辑");
        options.caption = member.name;
        options.subCaption = member.title;
        // Holds its own copy of the member, so the tile does not depend on the controller's list
        // staying as it is.
        options.pressed = [this, member] {
            QPointer<PhotogInfoController> guard(controller());
            MemberEditDialog::open(this, member,
                                   [guard, id = member.id](const QMap<QString, QString> &map,
                                                           std::function<void(bool)> finished) {
                                       // The id makes this a save of the existing member, where
                                       // the add tile passes none.
                                       if (guard)
                                           guard->saveMember(map, id, [finished](WriteEnding ending) {
                                               finished(carriedOut(ending));
                                           });
                                   });
        };
        // Captures the id, not the position, so a list reordered while the question is open does
        // not change which member is removed.
        options.removed = [this, id = member.id] {
            ConfirmDialogOptions confirm;
            confirm.content = QStringLiteral("删除将无法恢复，谨慎操作");
            QPointer<PhotogInfoController> guard(controller());
            // Runs on confirmation, when the controller may have gone; the guard then lets nothing
            // happen.
            confirm.callback = [guard, id] {
                if (guard)
                    guard->removeMember(id);
            };
            ViewUtil::showConfirmDialog(this, QStringLiteral("确定删除该成员介绍吗"), confirm);
        };
        tiles << new ShowcasePictureTile(options);
    }
    _members->setTiles(tiles);
}

// --- the location dialog -------------------------------------------------------

PhotogLocationDialog::PhotogLocationDialog(const QString &province, const QString &city, const QString &address,
                                           std::optional<Location> position, QWidget *parent)
    : QWidget(parent), _selected(position), _province(province), _city(city), _address(address)
{
    // With its header the dialog fits a window of the smallest size.
    setFixedSize(600, 580);
    auto *column = new QVBoxLayout(this);
    auto *list = new QWidget;
    list->setStyleSheet(QStringLiteral("QRadioButton { padding: 10px; color: %1; } QRadioButton:hover { %2 }")
                            .arg(Theme::css(Theme::text()), Theme::fillStyle(Theme::whiteAt(0.06))));
    _rows = new QVBoxLayout(list);
    // Keeps a short list of places together at the top instead of spreading it over the height.
    _rows->setAlignment(Qt::AlignTop);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);
    _scroll = scroll;
    // Shares its place with the scroll area: `_load` shows one and hides the other. The retry runs
    // the same search again.
    _failed = new ReadFailedView([this] { _load(); });
    _failed->hide();
    column->addWidget(_failed, 1);
    auto *bar = new QHBoxLayout;
    bar->addStretch();
    auto *confirm = infoFilled(QStringLiteral("确定"));
    confirm->setObjectName(QStringLiteral("locationConfirm"));
    // Hands out the current selection. That is the position passed in when no row was clicked, and
    // may be nothing at all.
    connect(confirm, &QPushButton::clicked, this, [this] { emit confirmed(_selected); });
    bar->addWidget(confirm);
    column->addLayout(bar);
    // The search starts with the dialog; until it answers, the list is empty.
    _load();
}

void PhotogLocationDialog::_load()
{
    PhotogService().getLocation(_province, _city, _address, this,
                                [this](QList<LbsLocation> list, const CallStatus &status) {
        // A failed search shows as such, not as an address with no places.
        if (!status.ok()) {
            ReadFailedView::showErrorBar(status);
            _failed->setStatus(status);
        } else {
            // Replaced on success alone. A failed search leaves the earlier results in place,
            // hidden behind the failure page.
            _results = std::move(list);
            _rebuild();
        }
        _failed->setVisible(!status.ok());
        _scroll->setVisible(status.ok());
    });
}

DialogHandle PhotogLocationDialog::open(QWidget *context, const QString &province, const QString &city,
                                        const QString &address, std::optional<Location> position,
                                        std::function<void(std::optional<Location>)> chosen)
{
    CommonDialogOptions options;
    options.maxWidth = 600;
    options.maxHeight = 700;
    options.title = QStringLiteral("选择位置");
    auto *body = new PhotogLocationDialog(province, city, address, position);
    // Shared because the connection is made before `showMyDialog` returns the handle it has to
    // close.
    auto handle = std::make_shared<DialogHandle>();
    connect(body, &PhotogLocationDialog::confirmed, body, [handle, chosen](std::optional<Location> picked) {
        // The dialog is closed first, then the caller hears of the place. Closing it in another
        // way does not call `chosen`.
        handle->close();
        chosen(picked);
    });
    *handle = ViewUtil::showMyDialog(context, new CommonDialog(body, options));
    return *handle;
}

void PhotogLocationDialog::select(int row)
{
    // The results may have been replaced by a shorter list, so the row is checked against the
    // present one.
    if (row < 0 || row >= _results.size())
        return;
    _selected = _results[row].location;
    // Needed for the ticks: the buttons do not untick each other, so the former choice has to be
    // cleared here.
    _rebuild();
}

void PhotogLocationDialog::_rebuild()
{
    // Later: the row may be the one whose click got here.
    keepWidgets(_rows, _radios, _results.size(), WidgetLifetime::endsLater, [this](qsizetype i) {
        auto *radio = new QRadioButton;
        radio->setObjectName(QStringLiteral("locationRow%1").arg(i));
        radio->setCursor(Qt::PointingHandCursor);
        // The rows are not exclusive by themselves: the dialog ticks the chosen one.
        radio->setAutoExclusive(false);
        // Captures the row, not the place. A button kept for other results then selects what its
        // row shows at the time of the click.
        connect(radio, &QRadioButton::clicked, this, [this, i] { select(int(i)); });
        return radio;
    });
    // Every row is written anew, since a kept button may still carry an earlier place's text and
    // tick. `setChecked` does not emit `clicked`, so this does not run back into `select`.
    for (int i = 0; i < _results.size(); ++i) {
        const LbsLocation &place = _results[i];
        _radios[i]->setText(place.address);
        // Both coordinates must be exactly equal. If the position passed in is not among the
        // results no row is ticked, yet it stays selected and "确定" returns it.
        _radios[i]->setChecked(_selected && _selected->lat == place.location.lat
                               && _selected->lng == place.location.lng);
    }
}

// --- a member ------------------------------------------------------------------

MemberEditDialog::MemberEditDialog(std::optional<HomeMember> member, QWidget *parent)
    : QWidget(parent), _member(std::move(member))
{
    setFixedSize(480, 650);
    // Has to come before the boxes are made, because they take their first text from these fields.
    // For a new member the fields stay without a value.
    if (_member) {
        _nameText = _member->name;
        _titleText = _member->title;
        _introText = _member->intro;
    }
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(30, 10, 30, 20);
    column->setSpacing(12);
    QLabel *heading = Theme::label(QStringLiteral("编辑成员介绍"), 18);
    column->addWidget(heading);
    auto *photoHead = new QHBoxLayout;
    photoHead->addWidget(new QLabel(QStringLiteral("头像：")));
    photoHead->addWidget(Theme::label(QStringLiteral("大小2m以内"), 12, Theme::faintText()));
    photoHead->addStretch();
    column->addLayout(photoHead);
    auto *photoHost = new QWidget;
    photoHost->setFixedHeight(152);
    _photoHost = new QVBoxLayout(photoHost);
    _photoHost->setContentsMargins(0, 0, 0, 0);
    column->addWidget(photoHost);
    // Builds one labelled box bound to a field of the dialog. The pointer stays good because the
    // box is a child of the dialog that holds the field.
    const auto box = [this, column](const QString &label, const QString &placeholder, std::optional<QString> *target,
                                    const QString &name) {
        column->addWidget(new QLabel(label));
        auto *edit = new QLineEdit(target->value_or(QString()));
        edit->setObjectName(name);
        edit->setPlaceholderText(placeholder);
        edit->setMaxLength(20);
        infoFilterName(edit);
        // `textChanged` also reports text set by code, so a text changed by the name filter
        // reaches the field too. A box that is not touched leaves its field as it was.
        connect(edit, &QLineEdit::textChanged, this, [target](const QString &text) { *target = text; });
        column->addWidget(edit);
        return edit;
    };
    _name = box(QStringLiteral("昵称："), QStringLiteral("输入成员昵称"), &_nameText, QStringLiteral("memberName"));
    _title = box(QStringLiteral("职位："), QStringLiteral("输入成员职位"), &_titleText, QStringLiteral("memberTitle"));
    column->addWidget(new QLabel(QStringLiteral("简介：")));
    auto *intro = new QPlainTextEdit(_introText.value_or(QString()));
    intro->setObjectName(QStringLiteral("memberIntro"));
    intro->setPlaceholderText(QStringLiteral("输入成员简介"));
    intro->setFixedHeight(96);
    // This box has no length limit of its own, so the filter and the limit are applied here after
    // each change.
    connect(intro, &QPlainTextEdit::textChanged, this, [this, intro] {
        QString text = intro->toPlainText();
        // Dropped characters go first, so that they do not count towards the limit: of 1005
        // characters with 5 to drop, all the remaining 1000 are kept.
        text.remove(MyStrings::namePattern());
        text.truncate(1000);
        // Writing the text back calls this handler again. That inner call finds nothing to change
        // and ends there; without the comparison it would go on calling itself.
        if (text != intro->toPlainText())
            intro->setPlainText(text);
        _introText = text;
    });
    column->addWidget(intro);
    column->addStretch();
    auto *bar = new QHBoxLayout;
    bar->addStretch();
    auto *cancel = new QPushButton(QStringLiteral("取消"));
    cancel->setObjectName(QStringLiteral("memberCancel"));
    cancel->setFixedSize(90, 34);
    connect(cancel, &QPushButton::clicked, this, [this] {
        if (CommonDialog *frame = infoFrameOf(this))
            frame->close();
    });
    auto *save = infoFilled(QStringLiteral("保存"));
    save->setObjectName(QStringLiteral("memberSave"));
    connect(save, &QPushButton::clicked, this, &MemberEditDialog::save);
    bar->addWidget(cancel);
    bar->addWidget(save);
    column->addLayout(bar);
    // Puts in the first photo tile, for which the host above has to exist.
    _refreshPhoto();
}

DialogHandle MemberEditDialog::open(QWidget *context, std::optional<HomeMember> member,
                                    std::function<void(const QMap<QString, QString> &, std::function<void(bool)>)> save)
{
    CommonDialogOptions options;
    options.maxWidth = 480;
    options.maxHeight = 700;
    options.showTitleBar = false;
    auto *body = new MemberEditDialog(std::move(member));
    auto handle = std::make_shared<DialogHandle>();
    connect(body, &MemberEditDialog::saved, body, [handle, save](const QMap<QString, QString> &map) {
        // The caller does the saving and reports back. On a failure the dialog stays with its
        // input, and "保存" can be pressed again.
        save(map, [handle](bool ok) {
            if (ok)
                handle->close();
        });
    });
    *handle = ViewUtil::showMyDialog(context, new CommonDialog(body, options));
    return *handle;
}

void MemberEditDialog::setPhoto(const QByteArray &jpeg)
{
    _photo = jpeg;
    // The key belongs to the photo uploaded before. If it stayed, `save` would skip the upload and
    // send the old picture's key.
    _photoKey.reset();
    _refreshPhoto();
}

void MemberEditDialog::pickPhoto()
{
    showcasePickAndCrop(this, 2048, QStringLiteral("头像不能超过2M"), 1.0, {},
                        [this](const QByteArray &jpeg) { setPhoto(jpeg); });
}

// Gives the first thing missing, or an empty text. An existing member already has a picture, so a
// photo is demanded of a new one alone.
QString MemberEditDialog::check() const
{
    if (!_member && _photo.isEmpty())
        return QStringLiteral("请上传头像");
    if (!_nameText || _nameText->trimmed().isEmpty())
        return QStringLiteral("请填写成员昵称");
    if (!_titleText || _titleText->trimmed().isEmpty())
        return QStringLiteral("请填写成员职位");
    return {};
}

QMap<QString, QString> MemberEditDialog::result() const
{
    QMap<QString, QString> map;
    // Present once a new photo has been uploaded; a map without it carries no change of picture.
    if (_photoKey)
        map.insert(QStringLiteral("key"), *_photoKey);
    map.insert(QStringLiteral("name"), _nameText.value_or(QString()));
    map.insert(QStringLiteral("title"), _titleText.value_or(QString()));
    // Left out when the member had no intro and none was typed. An intro that was emptied is sent
    // as an empty text.
    if (_introText)
        map.insert(QStringLiteral("intro"), *_introText);
    return map;
}

void MemberEditDialog::save()
{
    const QString problem = check();
    if (!problem.isEmpty()) {
        ViewUtil::showInfoBar(this, problem);
        return;
    }
    // Either there is no new photo, or it was uploaded by an earlier try whose save failed; that
    // try's key is used again instead of uploading twice.
    if (_photo.isEmpty() || _photoKey) {
        emit saved(result());
        return;
    }
    showcasePutPicture(this, QStringLiteral("image/home/member/"), _photo, [this](const QString &key) {
        // Stored before the signal, because `result` reads it, and kept for a repeated save.
        _photoKey = key;
        emit saved(result());
    });
}

void MemberEditDialog::_refreshPhoto()
{
    clearLayout(_photoHost, WidgetLifetime::endsNow);
    // A new member without a photo gets the add tile. Past this point there is a new photo or a
    // member, so `_member` can be read below when the photo is empty.
    if (_photo.isEmpty() && !_member) {
        _photoHost->addWidget(new ShowcaseAddTile(QStringLiteral("上传头像"), QSize(150, 150), [this] { pickPhoto(); }),
                              0, Qt::AlignLeft);
        return;
    }
    ShowcasePictureTile::Options options;
    options.size = QSize(152, 152);
    options.hoverText = QStringLiteral("点击更换头像");
    options.pressed = [this] { pickPhoto(); };
    // The newly picked photo goes ahead of the member's stored cover, so the choice is seen before
    // it is saved.
    if (!_photo.isEmpty())
        options.bytes = _photo;
    else
        options.url = _member->cover;
    _photoHost->addWidget(new ShowcasePictureTile(options), 0, Qt::AlignLeft);
}

} // namespace vantrel
