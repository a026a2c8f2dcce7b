/*
 * Builds the merchant certification page and swaps its body to match the state of the application
 * held by AuthController. Each changed() signal leads to _rebuild(), which refills the title bar
 * and picks one body: a progress ring, a read failure, the choice of subject type, the progress of
 * a sent application, or the form. The buttons do not alter the views themselves; they call the
 * controller, whose signal brings the page round again. A signed-in staff member gets no
 * controller at all, only a notice whose closing leaves the page. Callbacks that may run late hold
 * the controller through a QPointer and test it before use.
 */
#include "page/auth/auth_page.h"

#include "constants/my_strings.h"
#include "controller/auth/auth_controller.h"
#include "controller/home/home_controller.h"
#include "widget/qr_code_image.h"
#include "constants/home_links.h"
#include "widget/wallet_widgets.h"
#include "platform/file_dialogs.h"
#include "platform/platform_services.h"
#include "platform/router.h"
#include "widget/cached_image/custom_cached_network_image.h"
#include "widget/clear_layout.h"
#include "widget/common_dialog.h"
#include "widget/my_drag_to_move_area.h"
#include "widget/picker/my_date_picker.h"
#include "widget/progress_ring.h"
#include "widget/read_failed_view.h"
#include "widget/rebuild_keeper.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace vantrel {

namespace {

// Returns a button without a parent, so the caller has to put it in a layout, which then takes
// ownership. The filled form is the accent button for the main action; the other is a faint white
// fill for secondary ones such as saving a draft.
QPushButton *authButton(const QString &text, bool filled, const QString &name = {})
{
    auto *b = new QPushButton(text);
    b->setObjectName(name);
    b->setCursor(Qt::PointingHandCursor);
    b->setFixedHeight(34);
    b->setMinimumWidth(96);
    // The padding rule is appended after the theme's own style, so it wins over an earlier padding
    // of equal weight.
    b->setStyleSheet(filled ? Theme::accentButtonStyle() + QStringLiteral(" QPushButton { padding: 0 16px; }")
                            : QStringLiteral("QPushButton { %1 color: %2; border: none; padding: 0 16px; }")
                                  .arg(Theme::fillStyle(Theme::whiteAt(0.1), 4), Theme::css(Theme::text())));
    return b;
}

QPushButton *authLink(const QString &text, const QString &name)
{
    auto *b = new QPushButton(text);
    b->setObjectName(name);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(Theme::linkButtonStyle(Theme::accent(), true) + QStringLiteral(" QPushButton { padding: 0 4px; }"));
    return b;
}

// Without a home controller or a loaded photog the answer is false, so the page then goes on as it
// does for a main account.
bool authStaffSignedIn()
{
    const HomeController *home = HomeController::find();
    return home && home->photog() && home->photog()->staff.has_value();
}

} // namespace

AuthPage::AuthPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("authPage"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#authPage { %1 }").arg(Theme::fillStyle(Theme::pageBackground())));
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0);
    // A staff member is turned away before anything is asked.
    _staff = authStaffSignedIn();
    // For staff _controller stays unset, which is why the handlers further down test it before
    // they do anything. _rebuild() also reads its absence as a reason to show the progress ring.
    if (!_staff)
        _controller = Registry::shared().findOrLease<AuthController>(_lease, QString());
    _title = _titleBar();
    _column->addWidget(_title);
    // _rebuild() searches the current _body for the form's scroll area before it replaces it, so
    // an empty placeholder must exist before the first call.
    _body = new QWidget;
    _column->addWidget(_body, 1);
    if (_controller)
        connect(_controller, &AuthController::changed, this, &AuthPage::_rebuild);
    // The first fill is made by hand, because the controller may already hold its data and have
    // nothing further to announce.
    _rebuild();
    if (!_staff)
        return;
    // The notice waits for the next turn of the event loop, so that no dialog is opened on a page
    // still inside its constructor. With the page as context, the timer does nothing if the page
    // is destroyed first.
    QTimer::singleShot(0, this, [this] {
        auto *text = new QWidget;
        text->setFixedWidth(320);
        auto *column = new QVBoxLayout(text);
        column->setContentsMargins(24, 8, 24, 22);
        column->setSpacing(8);
        for (const QString &line : {QStringLiteral("仅主账号有商户认证权限；"), QStringLiteral("请登录主账号操作。")}) {
            QLabel *l = Theme::label(line, 14, Theme::text());
            l->setAlignment(Qt::AlignCenter);
            column->addWidget(l);
        }
        QPushButton *ok = authButton(QStringLiteral("知道了"), true, QStringLiteral("authStaffOk"));
        column->addSpacing(8);
        column->addWidget(ok, 0, Qt::AlignHCenter);
        CommonDialogOptions frame;
        frame.title = QStringLiteral("温馨提示");
        frame.maxWidth = 360;
        frame.maxHeight = 240;
        auto *dialog = new CommonDialog(text, frame);
        _notice = dialog;
        MyDialogOptions options;
        // The dialog's closing callback can outlive the page, so it holds a guarded pointer in
        // place of a bare this.
        QPointer<AuthPage> self(this);
        // However the notice closes, the page goes with it.
        options.onClosed = [self](const QVariant &) {
            // After the notice's own closing has finished.
            if (self)
                QTimer::singleShot(0, self, [self] { self->_leave(); });
        };
        const DialogHandle handle = ViewUtil::showMyDialog(this, dialog, std::move(options));
        // The button only closes the dialog. Leaving the page is left to onClosed, so the button
        // and other ways of closing share one path and _leave() is not called twice.
        connect(ok, &QPushButton::clicked, dialog, [handle] { handle.close(); });
    });
}

AuthPage::~AuthPage() = default;

QString AuthPage::routeName()
{
    return QStringLiteral("auth");
}

// Returns false when there is no router, otherwise whatever push() reports for the route name.
bool AuthPage::open()
{
    Router *router = Router::shared();
    return router && router->push(routeName());
}

AuthController *AuthPage::controller() const
{
    return _controller;
}

// _notice is set in the deferred part of the constructor, so a staff page has its notice only
// after the event loop has turned once.
QWidget *AuthPage::staffNotice() const
{
    return _notice;
}

// Pops only while this page is the current one. A deferred call that arrives after the user has
// moved on would otherwise take a different page off the router.
void AuthPage::_leave()
{
    Router *router = Router::shared();
    if (router && router->currentPage() == this)
        router->pop();
}

// Folds the two spellings of a state into one stage number from 1 to 5, in the order an
// application moves through them. For example, NEED_SIGN sits in the third list, index 2, and
// gives 3, as does APPLYMENT_STATE_TO_BE_SIGNED. The order of the lists matters, since
// _progressView() compares the numbers with >=.
int AuthPage::stateGroup(const QString &state)
{
    static const QList<QStringList> groups{
        {QStringLiteral("APPLYMENT_STATE_AUDITING")},
        {QStringLiteral("APPLYMENT_STATE_TO_BE_CONFIRMED"), QStringLiteral("NEED_CONFIRMED")},
        {QStringLiteral("APPLYMENT_STATE_TO_BE_SIGNED"), QStringLiteral("NEED_SIGN")},
        {QStringLiteral("APPLYMENT_STATE_SIGNING"), QStringLiteral("SIGNING")},
        {QStringLiteral("APPLYMENT_STATE_FINISHED"), QStringLiteral("FINISH")},
    };
    for (int i = 0; i < groups.size(); ++i)
        if (groups[i].contains(state))
            return i + 1;
    // Zero is kept for a state found in none of the lists, an empty one included. That is why the
    // loop returns i + 1 and not i.
    return 0;
}

QWidget *AuthPage::_titleBar()
{
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("authTitleBar"));
    bar->setFixedHeight(52);
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#authTitleBar { %1 }").arg(Theme::fillStyle(Theme::paneBackground())));
    // The layout starts empty and belongs to the bar. _rebuild() casts it back to QHBoxLayout with
    // static_cast, so another kind of layout here would break that cast.
    new QHBoxLayout(bar);
    return bar;
}

// Both the breadcrumb and the change link come here. Draft status is tested again at the click,
// and the type is cleared only from the confirm callback, since clearing it drops what has been
// filled in.
void AuthPage::askClearSubjectType()
{
    if (!_controller || !_controller->isDraft())
        return;
    ConfirmDialogOptions options;
    options.content = QStringLiteral("更改主体类型后，将清空所有已填写的资料，请确认是否更改？");
    QPointer<AuthController> controller(_controller);
    options.callback = [controller] {
        if (controller)
            controller->clearSubjectType();
    };
    ViewUtil::showConfirmDialog(this, QStringLiteral("提示"), std::move(options));
}

// Replaces the contents of the title bar and the whole body from the controller's present state.
// It may be entered while already running, and it ends by putting scroll and focus back, so the
// keeper must be made before any old view is touched.
void AuthPage::_rebuild()
{
    // A change announced while the views are being built shows on the next turn.
    if (_rebuilding) {
        QTimer::singleShot(0, this, &AuthPage::_rebuild);
        return;
    }
    _rebuilding = true;
    // A draft's business step starts from the studio's nickname.
    if (_controller && _controller->isDraft() && _controller->menuIndex() == 1
        && !_controller->field(QStringLiteral("merchantShortname")))
        if (const HomeController *home = HomeController::find(); home && home->photog())
            _controller->setField(QStringLiteral("merchantShortname"), home->photog()->nickname);
    // The form keeps its scroll position and the focused box (with its
    // cursor, in view) across the rebuild.
    const RebuildKeeper keep(_body->findChild<QScrollArea *>(QStringLiteral("authFormScroll")), {_body}, this);
    // Mixing an optional with nullopt makes the conditional yield a temporary, so record is a copy
    // taken at this point, kept alive by the const reference. _progressView() and _formView() read
    // the controller's own record instead.
    const std::optional<AuthApplyment> &record = _controller ? _controller->applyment() : std::nullopt;
    // A record with a missing or empty subject type counts as not begun: it gets the bare title
    // and the choice of type, whatever its status.
    const bool hasType = record && record->subjectType && !record->subjectType->isEmpty();

    // The title bar: back, the breadcrumb, the badge or the links.
    // The old views go on the next turn, not here: a change is often
    // announced from inside one of their own handlers (a key typed into a
    // box, a link pressed), which must not return into a deleted widget.
    QLayout *bar = _title->layout();
    // Only the layout is emptied; the bar widget and its layout stay in use for the next fill.
    clearLayout(bar, WidgetLifetime::endsLater);
    auto *row = static_cast<QHBoxLayout *>(bar);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(6);
    auto *back = new QPushButton(QStringLiteral("\u2039"));
    back->setObjectName(QStringLiteral("authBack"));
    back->setFlat(true);
    back->setCursor(Qt::PointingHandCursor);
    back->setFont(Theme::font(24));
    back->setStyleSheet(Theme::textButtonStyle(Theme::text()) + QStringLiteral(" QPushButton { padding: 0 8px; }"));
    connect(back, &QPushButton::clicked, this, &AuthPage::_leave);
    row->addWidget(back);
    const bool draft = record && record->status == 0;
    auto *crumb = new QPushButton(QStringLiteral("商户认证"));
    crumb->setObjectName(QStringLiteral("authCrumb"));
    crumb->setFlat(true);
    crumb->setFont(Theme::font(16));
    crumb->setStyleSheet(Theme::textButtonStyle(hasType ? Theme::secondaryText() : Theme::text()));
    // Only a draft may go back to the choice of type, so for other statuses the breadcrumb is
    // plain text without a handler.
    if (hasType && draft) {
        crumb->setCursor(Qt::PointingHandCursor);
        connect(crumb, &QPushButton::clicked, this, &AuthPage::askClearSubjectType);
    }
    row->addWidget(crumb);
    if (hasType) {
        row->addWidget(Theme::label(QStringLiteral("  /  ") + record->typeDesc(), 16, Theme::text()));
        if (draft) {
            QPushButton *change = authLink(QStringLiteral("修改"), QStringLiteral("authChangeType"));
            connect(change, &QPushButton::clicked, this, &AuthPage::askClearSubjectType);
            row->addWidget(change);
        } else if (record->status != -3) {
            QString badge = record->statusDesc();
            // The same condition selects _progressView() below, so the finer badge goes with the
            // progress view. A state of NEED_SIGN gives group 3 and the waiting-to-sign badge;
            // SIGNING gives group 4 and the one for permissions being opened.
            if (record->status == 2 && record->wxInfo) {
                const int group = stateGroup(record->applymentState().value_or(QString()));
                badge = group == 3 ? QStringLiteral("待签约") : group == 4 ? QStringLiteral("开通权限中") : QStringLiteral("已初审");
            }
            QLabel *b = Theme::label(badge, 12, record->statusColor());
            b->setObjectName(QStringLiteral("authBadge"));
            b->setStyleSheet(QStringLiteral("color: %1; border: 1px solid %1; border-radius: 4px; padding: 1px 6px;")
                                 .arg(Theme::css(record->statusColor())));
            row->addWidget(b, 0, Qt::AlignVCenter);
            // These two statuses also make _formView() show the review message. The form has no
            // bottom bar for them, so this link is how the user starts a new application from
            // here.
            if (record->status == -1 || record->status == -2) {
                QPushButton *again = authLink(QStringLiteral("去修改"), QStringLiteral("authNewApply"));
                QPointer<AuthController> controller(_controller);
                connect(again, &QPushButton::clicked, this, [controller] {
                    if (controller)
                        controller->newApply();
                });
                row->addWidget(again);
            }
        }
    }
    // The stretch of 1 gives this widget the width the other items leave, which keeps them packed
    // to the left.
    row->addWidget(new MyDragToMoveArea(new QWidget), 1);

    // The body.
    _column->removeWidget(_body);
    if (_body) {
        // removeWidget() leaves the old body a visible child of the page, so it is hidden at once.
        // Its deletion waits for the event loop, because the change may have come from a handler
        // of one of its own widgets.
        _body->hide();
        _body->deleteLater();
    }
    // The order of these tests matters. Loading comes first, as there is no result to judge yet; a
    // failed read comes before the missing type, which would otherwise offer the choice of type. A
    // failed read with a record still at hand goes on to the later branches.
    if (!_controller || _controller->isLoading()) {
        _body = new QWidget;
        auto *center = new QVBoxLayout(_body);
        center->addWidget(new ProgressRing(36), 0, Qt::AlignCenter);
    } else if (!record && !_controller->loadStatus().ok()) {
        // Nothing was read: no fresh application is offered in its place.
        auto *failed = new ReadFailedView([this] {
            if (_controller)
                _controller->initData();
        });
        failed->setObjectName(QStringLiteral("authReadFailed"));
        failed->setStatus(_controller->loadStatus());
        _body = failed;
    } else if (!hasType) {
        _body = _subjectChoice();
    } else if (record->status == 2 && record->wxInfo) {
        _body = _progressView();
    } else {
        _body = _formView();
    }
    _column->addWidget(_body, 1);
    // Another step or view starts at its top; the same one stays where it was.
    auto *formScroll = _body->findChild<QScrollArea *>(QStringLiteral("authFormScroll"));
    // Only the form view has a scroll area of this name, and it is built only with a controller,
    // so the pointer can be used here. Other bodies count as step -1, so going from step 1 through
    // the progress ring and back to step 1 starts at the top.
    const int shown = formScroll ? _controller->menuIndex() : -1;
    const bool sameStep = shown >= 0 && shown == _shownStep;
    _shownStep = shown;
    keep.restore(sameStep ? formScroll : nullptr, {_body});
    _rebuilding = false;
}

// Shown when no subject type is set. Choosing a card only tells the controller; the move to the
// form comes with a later _rebuild(), once the record carries the type.
QWidget *AuthPage::_subjectChoice()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("authSubjectChoice"));
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(60, 40, 60, 40);
    column->setSpacing(24);
    column->addWidget(Theme::label(QStringLiteral("选择主体类型"), 22, Theme::text(), true), 0, Qt::AlignHCenter);
    auto *cards = new QHBoxLayout;
    cards->setSpacing(24);
    // The type strings are the controller's own constants. They are passed to changeSubjectType()
    // and also end the button's object name, so they have to stay Latin-1, while the shown texts
    // are read as UTF-8.
    const struct
    {
        const char *title, *desc, *type;
    } types[] = {{"个人", "无营业执照，免工商注册登记的用户。有交易限额", AuthController::kPersonal},
                 {"个体工商户", "营业执照的主体类型一般为个体户、个体工商户、个体经营", AuthController::kIndividual},
                 {"企业", "营业执照上的主体类型一般为有限公司、有限责任公司", AuthController::kEnterprise}};
    cards->addStretch(1);
    for (const auto &t : types) {
        auto *card = new QWidget;
        card->setObjectName(QStringLiteral("authSubjectCard"));
        card->setAttribute(Qt::WA_StyledBackground);
        card->setStyleSheet(QStringLiteral("#authSubjectCard { %1 }").arg(Theme::fillStyle(Theme::surface(), 8)));
        card->setFixedSize(260, 200);
        auto *inner = new QVBoxLayout(card);
        inner->setContentsMargins(22, 22, 22, 22);
        inner->addWidget(Theme::label(QString::fromUtf8(t.title), 18, Theme::text(), true));
        QLabel *desc = Theme::label(QString::fromUtf8(t.desc), 13, Theme::secondaryText());
        desc->setWordWrap(true);
        inner->addWidget(desc);
        inner->addStretch(1);
        QPushButton *choose = authButton(QStringLiteral("选择"), true, QStringLiteral("authChoose_") + QString::fromLatin1(t.type));
        const QString type = QString::fromLatin1(t.type);
        QPointer<AuthController> controller(_controller);
        connect(choose, &QPushButton::clicked, this, [controller, type] {
            if (controller)
                controller->changeSubjectType(type);
        });
        inner->addWidget(choose);
        cards->addWidget(card);
    }
    cards->addStretch(1);
    column->addLayout(cards);
    column->addStretch(1);
    return view;
}

// Draws one entry of a vertical step list, used by both the form and the progress view. A checked
// step gets a tick on an accent disc whether or not it is current; current alone decides how the
// title looks. An extra widget, when given, goes below the description and is owned by the item
// from then on.
QWidget *AuthPage::_stepItem(bool current, bool checked, const QString &title, const QString &desc, bool last,
                             std::function<void()> onClick, QWidget *extra, int lineHeight)
{
    auto *item = new WalletClickArea(std::move(onClick));
    item->setObjectName(QStringLiteral("authStep"));
    item->setProperty("checked", checked);
    auto *column = new QVBoxLayout(item);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *head = new QHBoxLayout;
    head->setSpacing(10);
    QLabel *dot = Theme::label(checked ? QStringLiteral("\u2713") : QStringLiteral("\u25CF"), checked ? 12 : 9,
                            checked ? QColor(Qt::black) : current ? Theme::accent() : Theme::disabledText(), true);
    dot->setFixedSize(20, 20);
    dot->setAlignment(Qt::AlignCenter);
    if (checked)
        dot->setStyleSheet(Theme::fillStyle(Theme::accent(), 10) + Theme::textStyle(Qt::black));
    head->addWidget(dot);
    head->addWidget(Theme::label(title, 15, current ? Theme::text() : Theme::secondaryText(), current), 1);
    column->addLayout(head);
    auto *below = new QHBoxLayout;
    // The margin of 9 centres the connecting line under the dot: 9 plus half the line's width of 2
    // is 10, the middle of the 20 pixel label.
    below->setContentsMargins(9, 0, 0, 0);
    below->setSpacing(20);
    auto *line = new QWidget;
    line->setFixedWidth(2);
    // The last step has nothing to connect to, so its line gets no fill and no minimum height,
    // though it still holds its width to keep the texts aligned.
    line->setMinimumHeight(last ? 0 : lineHeight);
    line->setStyleSheet(last ? QString() : Theme::fillStyle(Theme::whiteAt(0.16)));
    below->addWidget(line);
    auto *texts = new QVBoxLayout;
    QLabel *d = Theme::label(desc, 12, Theme::secondaryText());
    d->setWordWrap(true);
    texts->addWidget(d);
    if (extra)
        texts->addWidget(extra, 0, Qt::AlignLeft);
    texts->addStretch(1);
    below->addLayout(texts, 1);
    column->addLayout(below);
    return item;
}

// Yields a 140 by 140 widget in one of two ways: an address that already points to a ready-made
// code image is loaded as a picture, and any other text is drawn as a QR code here.
QWidget *AuthPage::_signCode(const QString &url)
{
    auto *code = new QLabel;
    code->setObjectName(QStringLiteral("authSignCode"));
    code->setFixedSize(140, 140);
    const QString prefix = HomeLinks::shared().signQrImagePrefix();
    // The test for an empty prefix has to be there, because startsWith() is true for an empty
    // string and each address would then be taken for an image. The address must also use https to
    // be loaded.
    if (!prefix.isEmpty() && url.startsWith(prefix) && QUrl(url).scheme() == QLatin1String("https")) {
        delete code;
        CachedImageOptions options;
        options.url = url;
        options.width = 140;
        options.height = 140;
        options.fit = BoxFit::contain;
        auto *image = new CustomCachedNetworkImage(options);
        image->setObjectName(QStringLiteral("authSignImage"));
        image->setFixedSize(140, 140);
        return image;
    }
    // Drawn at twice the size for sharp display: 280 pixels with a device pixel ratio of 2 take up
    // 140 on screen. A drawn code 256 pixels wide starts at (280 - 256) / 2 = 12, which leaves a
    // white border of 6 on screen.
    QImage qr(140 * 2, 140 * 2, QImage::Format_RGB32);
    qr.fill(Qt::white);
    const QImage drawn = QrCodeImage::render(url, 128 * 2);
    // When no code could be rendered the plain white square is kept, so the layout does not shift.
    // The painter lives only inside this block, so painting has ended before the image is turned
    // into a pixmap.
    if (!drawn.isNull()) {
        QPainter p(&qr);
        p.drawImage(QPoint((qr.width() - drawn.width()) / 2, (qr.height() - drawn.height()) / 2), drawn);
    }
    QPixmap pixmap = QPixmap::fromImage(qr);
    pixmap.setDevicePixelRatio(2);
    code->setPixmap(pixmap);
    return code;
}

// Needs both a record and its wxInfo, which are dereferenced without further tests; _rebuild()
// calls it only when both are there. The stage number from stateGroup() decides how the three
// steps look.
QWidget *AuthPage::_progressView()
{
    const AuthApplyment &record = *_controller->applyment();
    const Json &info = *record.wxInfo;
    const int group = stateGroup(record.applymentState().value_or(QString()));
    // The value is looked up only in an object, and a missing or non-text sign_url falls back to
    // an empty string instead of failing in get().
    const QString signUrl = info.is_object() && info.value("sign_url", Json()).is_string()
                                ? QString::fromStdString(info["sign_url"].get<std::string>())
                                : QString();
    const QString admin = record.legalPerson.value_or(QString());
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("authProgress"));
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(60, 30, 60, 30);
    column->setSpacing(16);
    column->addWidget(Theme::label(QStringLiteral("申请单进度"), 20, Theme::text(), true));
    auto *band = new QWidget;
    band->setObjectName(QStringLiteral("authBand"));
    band->setAttribute(Qt::WA_StyledBackground);
    band->setStyleSheet(QStringLiteral("#authBand { %1 }").arg(Theme::fillStyle(Theme::surface(), 6)));
    auto *bandRow = new QHBoxLayout(band);
    bandRow->setContentsMargins(16, 10, 16, 10);
    bandRow->addWidget(Theme::label(QStringLiteral("商户名称：") + record.merchantName.value_or(QString()), 13, Theme::text()));
    bandRow->addSpacing(40);
    bandRow->addWidget(Theme::label(QStringLiteral("申请单号：") + record.id, 13, Theme::text()));
    bandRow->addStretch(1);
    column->addWidget(band);
    // From group 3 on the confirmation is behind the applicant. In group 3 the first two steps are
    // ticked and the third shows the code to sign with; in group 5 all three are ticked. Groups 0
    // to 2 show the code in the second step instead.
    const bool confirmed = group >= 3;
    column->addWidget(_stepItem(true, group > 0, QStringLiteral("提交申请&初审通过"), QStringLiteral("已提交认证材料，并初审已通过"),
                                false, {}));
    if (confirmed) {
        column->addWidget(_stepItem(true, true, QStringLiteral("商户确认信息&等待审核"), QStringLiteral("已确认信息并审核通过"), false, {}));
    } else {
        column->addWidget(_stepItem(
            true, false, QStringLiteral("商户确认信息&等待审核"),
            QStringLiteral("正在加急处理中，请您耐心等待，预计3-7个工作日内将会完成审核，高峰时期可能会超出预计时间，感谢您的理解\n请超级管理员 ")
                + admin + QStringLiteral(" 使用微信扫以下二维码（30天有效，过期后将生成新二维码），完成核对联系信息后，可接收申请单进展通知"),
            false, {}, _signCode(signUrl), 200));
    }
    if (group == 3 || group == 4)
        column->addWidget(_stepItem(true, false, QStringLiteral("签署协议"),
                                    QStringLiteral("请超级管理员 ") + admin
                                        + QStringLiteral(" ，使用微信扫以下二维码（30天有效，过期后将生成新二维码），完成签约"),
                                    true, {}, _signCode(signUrl)));
    else if (group == 5)
        column->addWidget(_stepItem(true, true, QStringLiteral("签署协议"), QStringLiteral("已签署"), true, {}));
    else
        column->addWidget(_stepItem(false, false, QStringLiteral("签署协议"), {}, true, {}));
    column->addStretch(1);
    // This scroll area has no object name, so _rebuild() finds no authFormScroll in it and does
    // not carry its position over.
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(view);
    return scroll;
}

// Used for records that have a type but no progress to show, drafts and sent ones alike. It needs
// a record, which _rebuild() makes sure of. Only a draft gets the bottom bar with its save, step
// and submit buttons.
QWidget *AuthPage::_formView()
{
    const AuthApplyment &record = *_controller->applyment();
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("authFormView"));
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(30, 16, 30, 0);
    column->setSpacing(10);
    // The reason appears only for the two statuses that also offer a new application in the title
    // bar, and only if there is text to show.
    if ((record.status == -1 || record.status == -2) && record.reviewMessage && !record.reviewMessage->isEmpty()) {
        QLabel *why = Theme::label(QStringLiteral("审核未通过原因："), 13, record.statusColor(), true);
        column->addWidget(why);
        QLabel *message = Theme::label(*record.reviewMessage, 13, record.statusColor());
        message->setObjectName(QStringLiteral("authReviewMessage"));
        message->setWordWrap(true);
        column->addWidget(message);
    }
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("authFormScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 20);
    row->setSpacing(30);
    auto *steps = new QVBoxLayout;
    steps->setSpacing(0);
    const bool personal = record.subjectType == QLatin1String(AuthController::kPersonal);
    const struct
    {
        const char *title;
        QString desc;
    } items[] = {{"1、填写主体信息", personal ? QStringLiteral("经营者证件信息") : QStringLiteral("营业执照/登记证书、经营者/法人的证件信息")},
                 {"2、填写经营信息", QStringLiteral("经营业务信息、售卖商品/提供服务的场景信息")},
                 {"3、填写结算账户", QStringLiteral("提现收款的银行账户信息")}};
    QPointer<AuthController> controller(_controller);
    // None of these steps is ever ticked; only the current one is marked. A click goes straight to
    // changeMenuIndex(), without the validation that nextStep() does first.
    for (int i = 0; i < 3; ++i)
        steps->addWidget(_stepItem(_controller->menuIndex() == i, false, QString::fromUtf8(items[i].title), items[i].desc, i == 2,
                                   [controller, i] {
                                       if (controller)
                                           controller->changeMenuIndex(i);
                                   }));
    steps->addStretch(1);
    auto *stepBox = new QWidget;
    stepBox->setFixedWidth(240);
    stepBox->setLayout(steps);
    row->addWidget(stepBox, 0, Qt::AlignTop);
    row->addWidget(_buildForm(), 1, Qt::AlignTop);
    scroll->setWidget(content);
    column->addWidget(scroll, 1);
    // The buttons follow the step index: step 0 has save and next, step 1 has previous, save and
    // next, and step 2 has previous, save and submit. Next is absent on the last step, so
    // nextStep() cannot be pressed past index 2.
    if (record.status == 0) {
        auto *bottom = new QWidget;
        bottom->setObjectName(QStringLiteral("authBottomBar"));
        bottom->setFixedHeight(60);
        auto *buttons = new QHBoxLayout(bottom);
        buttons->setContentsMargins(0, 0, 0, 0);
        buttons->setSpacing(12);
        // A save the form made as it was filled in whose answer was lost.
        if (const QString notice = _controller->saveNotice(); !notice.isEmpty()) {
            QLabel *unsaved = Theme::label(notice, 13, Theme::warning());
            unsaved->setObjectName(QStringLiteral("authSaveNotice"));
            buttons->addWidget(unsaved, 0, Qt::AlignVCenter);
        }
        buttons->addStretch(1);
        const int index = _controller->menuIndex();
        if (index > 0) {
            QPushButton *pre = authButton(QStringLiteral("上一步"), false, QStringLiteral("authPrev"));
            // The index is fixed when the button is made, which holds because a change of step is
            // expected to rebuild the bar with it.
            connect(pre, &QPushButton::clicked, this, [controller, index] {
                if (controller)
                    controller->changeMenuIndex(index - 1);
            });
            buttons->addWidget(pre);
        }
        QPushButton *save = authButton(QStringLiteral("保存草稿"), false, QStringLiteral("authSaveDraft"));
        connect(save, &QPushButton::clicked, this, &AuthPage::saveDraft);
        buttons->addWidget(save);
        if (index < 2) {
            QPushButton *next = authButton(QStringLiteral("下一步"), true, QStringLiteral("authNext"));
            connect(next, &QPushButton::clicked, this, &AuthPage::nextStep);
            buttons->addWidget(next);
        } else {
            QPushButton *send = authButton(QStringLiteral("提交审核"), true, QStringLiteral("authSubmit"));
            connect(send, &QPushButton::clicked, this, &AuthPage::submit);
            buttons->addWidget(send);
        }
        column->addWidget(bottom);
    }
    return view;
}

void AuthPage::saveDraft()
{
    if (!_controller)
        return;
    // The save waits behind the shared loading dialog; the runner tells any
    // ending but a done one.
    _controller->saveApplyment(
        [](WriteEnding ending) {
            if (ending == WriteEnding::Done)
                ViewUtil::showGlobalInfoBar(QStringLiteral("已保存"), {}, InfoBarSeverity::success);
        },
        AuthController::Saving::Pressed);
}

// Moves forward only if validate(), run just before, leaves no error behind. The order matters,
// since hasError() would otherwise answer from an earlier check.
void AuthPage::nextStep()
{
    if (!_controller)
        return;
    _controller->validate();
    if (_controller->hasError()) {
        ViewUtil::showGlobalInfoBar(QStringLiteral("请完善并正确填写必填信息"));
        return;
    }
    _controller->changeMenuIndex(_controller->menuIndex() + 1);
}

void AuthPage::submit()
{
    if (!_controller)
        return;
    // The callback captures nothing, so it can still run after the page is gone. Success is
    // announced only for a done ending.
    _controller->submitApplyment([](WriteEnding ending) {
        if (ending == WriteEnding::Done)
            ViewUtil::showGlobalInfoBar(QStringLiteral("资料提交成功，等待管理员审核"), {}, InfoBarSeverity::success);
    });
}

// Runs a chain in which each step waits for the one before: choose a file, check its size, upload
// it, store the returned key, save, then recognise. kind selects the target field, so it must be 0
// for the licence, 1 for idCardCopy or 2 for idCardNational.
void AuthPage::pickImage(int kind)
{
    if (!_controller || !_controller->isDraft())
        return;
    FileDialogs *dialogs = platform::fileDialogs();
    if (!dialogs)
        return;
    OpenFilesOptions options;
    options.title = QStringLiteral("选择图片");
    options.filters = {FileFilter{QStringLiteral("images"), {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png")}}};
    options.multiple = false;
    QPointer<AuthController> controller(_controller);
    dialogs->openFiles(options, this, [controller, kind](const QStringList &paths) {
        // An empty list means that no file was chosen, and the chain ends without a message.
        if (!controller || paths.isEmpty())
            return;
        const QString path = paths.first();
        // The size is in thousands of bytes, rounded down by the integer division: 2,047,999 bytes
        // give 2047 and pass, while 2,048,000 give 2048 and are refused.
        if (QFileInfo(path).size() / 1000 >= 2048) {
            ViewUtil::showGlobalInfoBar(QStringLiteral("图片大小不能超过2M"));
            return;
        }
        controller->uploadImage(path, [controller, kind](std::optional<QString> key) {
            // Without a key there is nothing to store, so the field keeps its earlier value.
            if (!controller || !key)
                return;
            const char *const fields[] = {"licenseCopy", "idCardCopy", "idCardNational"};
            controller->setField(QString::fromLatin1(fields[kind]), *key);
            // The signal is sent from here so that the page rebuilds with the new key before the
            // save begins.
            emit controller->changed();
            // Recognition starts from the save's callback, not beside it, so it does not run ahead
            // of the save. The ending itself is not looked at.
            controller->saveApplyment([controller, kind](WriteEnding) {
                if (controller)
                    controller->recognise(kind);
            });
        });
    });
}

void AuthPage::_previewImage(const QString &url)
{
    CachedImageOptions options;
    options.url = url;
    options.fit = BoxFit::contain;
    auto *image = new CustomCachedNetworkImage(options);
    image->setObjectName(QStringLiteral("authPreview"));
    image->setFixedSize(720, 720);
    MyDialogOptions dialog;
    // The picture has no close button of its own, so a click outside it has to be able to dismiss
    // the dialog.
    dialog.barrierDismissible = true;
    ViewUtil::showMyDialog(this, image, std::move(dialog));
}

} // namespace vantrel
