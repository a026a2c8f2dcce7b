/*
 * Builds the body of the dialog that asks for a new project's name, preset, tags and kind, and
 * closes it with a result map or with nothing. open() frames and shows the body and then calls
 * _start(), which connects the controller's signals before asking it to read, so presets and tags
 * arrive later and redraw their rows. The opener's options and the member mode, settled in the
 * constructor, decide which rows show and which reads are made. confirm() checks the input, then
 * closes with the map or hands it to the opener's submit and waits for its answer. The event
 * filter serves the name box, the row of chosen tags and a delayed layout change.
 */
#include "page/project/project_create_dialog.h"

#include "page/project/project_create_parts.h"
#include "controller/project/project_create_controller.h"

#include "constants/my_strings.h"
#include "iconfont/icon_font.h"
#include "page/project/project_group_tag_edit_dialog.h"
#include "widget/project_group_tag_item.h"
#include "utils/clock.h"
#include "widget/clear_layout.h"
#include "widget/common_dialog.h"
#include "widget/dialog_panel.h"
#include "widget/flow_layout.h"
#include "widget/flyout/flyout.h"
#include "widget/read_failed_view.h"
#include "widget/text_entry_panel.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QEasingCurve>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QApplication>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace vantrel {

// ---- opening ----------------------------------------------------------------

DialogHandle ProjectCreateDialog::open(QWidget *context, const ProjectCreateOptions &options,
                                       std::function<void(const QVariant &result)> onClosed)
{
    auto *body = new ProjectCreateDialog(options);
    CommonDialogOptions frame;
    frame.title = body->heading();
    frame.maxWidth = kCreateWidth;
    frame.maxHeight = 720;
    auto *dialog = new CommonDialog(body, frame);
    dialog->setObjectName(QStringLiteral("projectCreateDialog"));
    // The closing callback and the lines after showMyDialog() look through this guarded pointer,
    // so neither touches a body that has been deleted.
    QPointer<ProjectCreateDialog> self(body);
    MyDialogOptions route;
    route.onClosed = [self, onClosed = std::move(onClosed)](const QVariant &result) {
        // The listener goes with the dialog, before anyone hears the result.
        if (self)
            self->_controller->stopListening();
        if (onClosed)
            onClosed(result);
    };
    // The keyboard goes to the body, where Enter confirms.
    dialog->setFocusProxy(body);
    const DialogHandle handle = ViewUtil::showMyDialog(context, dialog, std::move(route));
    // The reads start only for a dialog that was really shown: the constructor asks the controller
    // for no presets or tags, and without a handle _start() is never reached.
    if (handle && self) {
        self->setFocus(Qt::OtherFocusReason);
        self->_start();
    }
    return handle;
}

ProjectCreateDialog::ProjectCreateDialog(const ProjectCreateOptions &options, QWidget *parent)
    : QWidget(parent), _options(options), _controller(new ProjectCreateController(this))
{
    setObjectName(QStringLiteral("projectCreateBody"));
    setFocusPolicy(Qt::StrongFocus);
    setFixedWidth(kCreateWidth);

    // The opener's kind wins; otherwise the dialog starts with the kind that confirm() stored
    // earlier. With a plan, kind 2 has no radio button, so a stored 2 becomes 1 here and a button
    // is still checked. A 2 fixed by the opener is kept.
    _type = _options.type ? *_options.type : ProjectCreateController::storedKind();
    if (!_options.type && _type == 2 && _options.plan)
        _type = 1;
    // Member mode needs both kind 1 and a group project. It is settled once: with a group project
    // the kind row is hidden and chooseKind() does nothing, so the kind cannot drift away from it.
    // In this mode no preset is read, shown or required.
    _memberMode = _type == 1 && _options.projectGroup.has_value();
    // The tag list has not been asked for yet, so the id is taken unchecked; the tagsRead handler
    // drops it if the list does not offer it.
    if (!_options.projectGroup && _options.tagId > 0)
        _chosen << _options.tagId;

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(14);
    column->addWidget(_nameRow());
    column->addWidget(_presetRow());
    column->addWidget(_tagRow());
    column->addWidget(_kindRow());
    // The room stands between the kind row and the buttons, so giving it height pushes the buttons
    // down and leaves the rows above in place.
    _suggestionRoom = new QWidget(this);
    _suggestionRoom->setObjectName(QStringLiteral("suggestionRoom"));
    _suggestionRoom->hide();
    column->addWidget(_suggestionRoom);
    column->addSpacing(6);
    column->addWidget(_buttons());

    // setText() does not emit textEdited, so filling in the plan's title does not open the
    // drop-down.
    if (_options.plan)
        _nameBox->setText(createPlanTitle(*_options.plan));
    // Both redraws use widgets made by the row builders above, so they come after them.
    _redrawPresets();
    _redrawTags();
}

ProjectCreateDialog::~ProjectCreateDialog()
{
    // The pointers turn null when their flyout is deleted, so only one that still exists is asked
    // to close.
    if (_picker)
        _picker->requestClose();
    if (_presetMenu)
        _presetMenu->requestClose();
}

// The group project is looked at first, so a member project gets its own heading even when the
// kind is fixed too. Otherwise a fixed kind is named: 3 gives "创建极速选片项目", as does any value other
// than 1 and 2.
QString ProjectCreateDialog::heading() const
{
    if (_options.projectGroup)
        return QStringLiteral("创建子项目");
    if (!_options.type)
        return QStringLiteral("创建选片项目");
    const int type = *_options.type;
    return QStringLiteral("创建") + (type == 1 ? QStringLiteral("标准") : type == 2 ? QStringLiteral("团体")
                                                                                : QStringLiteral("极速"))
           + QStringLiteral("选片项目");
}

void ProjectCreateDialog::_start()
{
    // The signals are connected before the loads below, so an answer that comes at once is not
    // missed. A successful read sets the choice to firstPreset(), also when the user had started
    // the read again; a failed one leaves the choice as it was.
    connect(_controller, &ProjectCreateController::presetsRead, this, [this] {
        if (_controller->presetsFailed())
            ReadFailedView::showErrorBar(_controller->presetsStatus());
        else
            _presetId = _controller->firstPreset();
        _redrawPresets();
    });
    connect(_controller, &ProjectCreateController::tagsRead, this, [this] {
        if (_controller->tagsFailed())
            ReadFailedView::showErrorBar(_controller->tagsStatus());
        // A chosen id the list does not offer has no chip: it is dropped.
        _chosen.removeIf([this](qint64 id) { return !_controller->offers(id); });
        _redrawTags();
    });
    connect(_controller, &ProjectCreateController::columnCreated, this, &ProjectCreateDialog::_onCreated);
    // Member mode needs no preset, and a project inside a group is filed under no tags of its own,
    // so those reads are skipped. The two conditions differ: a member project of kind 3 still
    // reads presets.
    if (!_memberMode)
        _controller->loadPresets();
    if (!_options.projectGroup)
        _controller->loadTags();
    // Paired with stopListening() in the closing callback that open() installs.
    _controller->listenForColumns();
}

void ProjectCreateDialog::_onCreated(const ProjectGroupTag &created)
{
    // A member project has no tag choice, so a newly made column means nothing to it.
    if (_options.projectGroup)
        return;
    // The new id is added once the list has been read again. Added sooner, it could be dropped by
    // the tagsRead handler as an id the list does not offer.
    _controller->loadTags([this, created] {
        // A second notice for the same column adds no duplicate. The id goes to the front, which
        // is where the row is then scrolled.
        if (!_chosen.contains(created.id))
            _chosen.prepend(created.id);
        _scrollChosenToStart();
    });
}

// ---- presets -----------------------------------------------------------------

QWidget *ProjectCreateDialog::_presetRow()
{
    _presetBox = new QWidget;
    auto *row = new QHBoxLayout(_presetBox);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(createRowLabel(QStringLiteral("选片预设")));
    _presetButton = new QPushButton;
    _presetButton->setObjectName(QStringLiteral("presetButton"));
    _presetButton->setFixedHeight(36);
    _presetButton->setCursor(Qt::PointingHandCursor);
    _presetButton->setFocusPolicy(Qt::NoFocus);
    _presetButton->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 0; }"));
    // A push button draws its text plain, so the rich preset text lives in a label laid out inside
    // the button. Both labels let the mouse through, otherwise they would take the clicks meant
    // for the button.
    auto *inner = new QHBoxLayout(_presetButton);
    inner->setContentsMargins(10, 0, 10, 0);
    _presetText = new QLabel;
    _presetText->setTextFormat(Qt::RichText);
    _presetText->setFont(Theme::font(14));
    _presetText->setAttribute(Qt::WA_TransparentForMouseEvents);
    inner->addWidget(_presetText, 1);
    auto *chevron = new QLabel(QStringLiteral("▾"));
    chevron->setStyleSheet(Theme::textStyle(Theme::faintText()));
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    inner->addWidget(chevron);
    connect(_presetButton, &QPushButton::clicked, this, &ProjectCreateDialog::openPresetMenu);
    row->addWidget(_presetButton, 1);
    return _presetBox;
}

bool ProjectCreateDialog::isPresetRowShown() const
{
    // isHidden() reports the row's own flag, so the answer holds even while the dialog itself is
    // not on screen; isVisible() would then be false.
    return !_presetBox->isHidden();
}

void ProjectCreateDialog::_redrawPresets()
{
    // Presets that could not be read are no choice of one: the row tells the
    // failure, and its button reads them again.
    const bool failed = _controller->presetsFailed() && !_presetId;
    // A single preset is no choice and is taken by the presetsRead handler, so the row stays
    // hidden: one preset hides it, two show it, and none shows it only after a failed read.
    _presetBox->setVisible(!_memberMode && (presets().size() >= 2 || failed));
    const auto chosen = std::find_if(presets().cbegin(), presets().cend(),
                                     [this](const ProjectSetting &p) { return _presetId && p.id == *_presetId; });
    _presetText->setText(chosen != presets().cend() ? createPresetHtml(*chosen)
                         : failed ? QStringLiteral("<span style=\"color:rgba(255,255,255,0.4)\">加载失败</span>")
                                  : QStringLiteral("<span style=\"color:rgba(255,255,255,0.4)\">请选择选片预设</span>"));
}

void ProjectCreateDialog::choosePreset(qint64 id)
{
    // An id that is not in the current list is ignored, so the choice and the open menu stay as
    // they are.
    if (!std::any_of(presets().cbegin(), presets().cend(), [id](const ProjectSetting &p) { return p.id == id; }))
        return;
    _presetId = id;
    _redrawPresets();
    if (_presetMenu)
        _presetMenu->requestClose();
}

void ProjectCreateDialog::openPresetMenu()
{
    // After a failed read the button serves as the retry and opens no menu.
    if (_controller->presetsFailed() && !_presetId)
        return _controller->loadPresets();
    // The guarded pointer is null again once the flyout is deleted; until then a second click does
    // not stack another menu.
    if (_presetMenu || presets().isEmpty())
        return;
    auto *list = new CreateFlyoutPanel;
    list->setObjectName(QStringLiteral("presetMenu"));
    list->setFixedWidth(_presetButton->width());
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(0);
    QPointer<ProjectCreateDialog> self(this);
    for (const ProjectSetting &preset : std::as_const(presets())) {
        auto *text = new QLabel(createPresetHtml(preset));
        text->setTextFormat(Qt::RichText);
        text->setFont(Theme::font(14));
        auto *entry = new CreateListRow(text);
        entry->setCheckable(true);
        entry->setChecked(_presetId && *_presetId == preset.id);
        entry->setProperty("presetId", preset.id);
        // The id is copied for the handler, because the reference into the preset list may not
        // outlive a new read while the menu is open.
        const qint64 id = preset.id;
        connect(entry, &QAbstractButton::clicked, this, [self, id] {
            if (self)
                self->choosePreset(id);
        });
        column->addWidget(entry);
    }
    FlyoutOptions options;
    options.placement = FlyoutPlacement::bottomLeft;
    options.distance = 4;
    _presetMenu = Flyout::show(_presetButton, list, options);
}

// ---- kind ----------------------------------------------------------------------

QWidget *ProjectCreateDialog::_kindRow()
{
    _kindBox = new QWidget;
    auto *row = new QHBoxLayout(_kindBox);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(18);
    row->addWidget(createRowLabel(QStringLiteral("选片场景")));
    _kinds = new QButtonGroup(this);
    // Kind 2 is left out when the project is made for a plan, matching the constructor's fallback
    // from a stored 2 to 1.
    QList<int> offered = {1, 3};
    if (!_options.plan)
        offered << 2;
    for (int kind : offered) {
        auto *choice = new QRadioButton(createKindName(kind));
        choice->setFont(Theme::font(14));
        choice->setFocusPolicy(Qt::NoFocus);
        choice->setCursor(Qt::PointingHandCursor);
        choice->setChecked(kind == _type);
        // The kind number doubles as the button's id, so idClicked delivers the kind itself and
        // chooseKind() can find the button by it.
        _kinds->addButton(choice, kind);
        row->addWidget(choice);
    }
    row->addStretch(1);
    connect(_kinds, &QButtonGroup::idClicked, this, [this](int kind) { chooseKind(kind); });
    // The row is built even when it stays hidden, so chooseKind() can always look into the button
    // group.
    _kindBox->setVisible(!_options.type && !_options.projectGroup);
    return _kindBox;
}

QStringList ProjectCreateDialog::kindChoices() const
{
    QStringList out;
    if (_kindBox->isHidden())
        return out;
    // The checked kind is marked with a trailing "*". With a plan and kind 3 there are two
    // entries, and the second carries the mark.
    for (QAbstractButton *button : _kinds->buttons())
        out << button->text() + (button->isChecked() ? QStringLiteral("*") : QString());
    return out;
}

void ProjectCreateDialog::chooseKind(int type)
{
    // A kind that was not offered has no button, so asking for 2 with a plan changes nothing.
    QAbstractButton *button = _kinds->button(type);
    if (!button || _kindBox->isHidden())
        return;
    _type = type;
    // A click has already checked the button; this serves direct callers. It does not emit
    // idClicked, so the method is not entered again.
    button->setChecked(true);
    if (type == 2 && !_options.projectGroup)
        _controller->loadTags();
}

// ---- confirming ------------------------------------------------------------------

QWidget *ProjectCreateDialog::_buttons()
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    QPushButton *cancel = TextEntryPanel::actionButton(QStringLiteral("取消"), false);
    QPushButton *confirm = TextEntryPanel::actionButton(QStringLiteral("确定"), true);
    confirm->setObjectName(QStringLiteral("projectCreateConfirm"));
    // Kept because confirm() uses its enabled state as the mark of a pending submit, and the
    // drop-down measures its room down to this button.
    _confirmButton = confirm;
    row->addWidget(cancel, 1);
    row->addWidget(confirm, 1);
    connect(cancel, &QPushButton::clicked, this, &ProjectCreateDialog::cancel);
    connect(confirm, &QPushButton::clicked, this, &ProjectCreateDialog::confirm);
    return box;
}

void ProjectCreateDialog::confirm()
{
    // A name of spaces alone counts as empty, and the trimmed text is what goes into the map.
    const QString title = _nameBox->text().trimmed();
    if (title.isEmpty()) {
        ViewUtil::showInfoBar(this, {}, QStringLiteral("请填写项目名称"));
        return;
    }
    // Tested before the plain "no preset" case, since both have an empty choice: in the other
    // order the user would be told to pick from a list that was never read.
    if (!_memberMode && !_presetId && _controller->presetsFailed()) {
        // No preset is taken for one that could not be read: the read goes again.
        ReadFailedView::showErrorBar(_controller->presetsStatus());
        _controller->loadPresets();
        return;
    }
    if (!_memberMode && !_presetId) {
        ViewUtil::showInfoBar(this, {}, QStringLiteral("请选择选片预设"));
        return;
    }
    // Stored as soon as the checks pass, so the kind is remembered even if the submit below is
    // refused.
    ProjectCreateController::storeKind(_type);
    QVariantList tagIds;
    for (qint64 id : std::as_const(_chosen))
        tagIds << id;
    // The keys are those answerOf() reads back. The preset is dereferenced only outside member
    // mode, where the checks above guarantee one; a missing preset or plan goes out as a null
    // value.
    QVariantMap result{
        {QStringLiteral("title"), title},
        {QStringLiteral("setting"), _memberMode ? QVariant() : QVariant(*_presetId)},
        {QStringLiteral("planId"), _options.plan ? QVariant(_options.plan->id) : QVariant()},
        {QStringLiteral("type"), _type},
        {QStringLiteral("tagIds"), tagIds},
    };
    if (!_options.submit) {
        _close(result);
        return;
    }
    // Enter calls confirm() directly, past the disabled button, so a submit still waiting for its
    // answer has to be caught here or the project could be submitted twice.
    if (_confirmButton && !_confirmButton->isEnabled())
        return;
    _closeSuggestions();
    if (_confirmButton)
        _confirmButton->setEnabled(false);
    // The opener may answer after the dialog is gone; the guarded pointer turns that answer into
    // nothing. An answer of false only enables the button again, while true closes with the same
    // map that was submitted.
    QPointer<ProjectCreateDialog> self(this);
    _options.submit(result, [self, result](bool close) {
        if (!self)
            return;
        if (self->_confirmButton)
            self->_confirmButton->setEnabled(true);
        if (close)
            self->_close(result);
    });
}

void ProjectCreateDialog::cancel()
{
    // An invalid value is what answerOf() turns into no answer.
    _close(QVariant());
}

void ProjectCreateDialog::_close(const QVariant &result)
{
    _closeSuggestions();
    if (OverlayHost *host = OverlayHost::of(this))
        host->closeDialog(this, result);
}

void ProjectCreateDialog::keyPressEvent(QKeyEvent *event)
{
    // Repeats of a held key are passed on, so holding Enter down confirms once.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
        event->accept();
        confirm();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool ProjectCreateDialog::eventFilter(QObject *watched, QEvent *event)
{
    // This branch comes first and ignores the watched object: while the room waits, the filter
    // sits on the whole application and the release may go to any widget.
    if (_roomAwaitsRelease && event->type() == QEvent::MouseButtonRelease) {
        // The click ends first (its button acts where it was pressed); then
        // the room goes, unless the list came back meanwhile.
        _roomAwaitsRelease = false;
        qApp->removeEventFilter(this);
        // The zero timer runs after this release has been delivered, and is cancelled if the
        // dialog is deleted first.
        QTimer::singleShot(0, this, [this] {
            if (!isSuggestionListOpen())
                _dropSuggestionRoom();
        });
        return false;
    }
    if (watched == _nameBox) {
        // The focus alone opens and closes the list; returning false leaves the box its own
        // handling of the event.
        if (event->type() == QEvent::FocusIn)
            _openSuggestions();
        else if (event->type() == QEvent::FocusOut)
            _closeSuggestions();
        return false;
    }
    if (_chosenArea && watched == _chosenArea->viewport()) {
        QScrollBar *bar = _chosenArea->horizontalScrollBar();
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() != Qt::LeftButton)
                break;
            _pressed = true;
            _dragging = false;
            _dragOrigin = mouse->globalPosition().toPoint();
            _dragStartValue = bar->value();
            return true;
        }
        case QEvent::MouseMove: {
            if (!_pressed)
                break;
            auto *mouse = static_cast<QMouseEvent *>(event);
            const int dx = mouse->globalPosition().toPoint().x() - _dragOrigin.x();
            // A move of less than 3 pixels is not yet a drag; once begun, the drag lasts until the
            // release. The content follows the pointer: from value 100, moving 40 pixels to the
            // left gives dx -40 and the value 140.
            _dragging = _dragging || qAbs(dx) >= 3;
            if (_dragging)
                bar->setValue(_dragStartValue - dx);
            return true;
        }
        case QEvent::MouseButtonRelease:
            _pressed = false;
            _dragging = false;
            break;
        case QEvent::Wheel: {
            auto *wheel = static_cast<QWheelEvent *>(event);
            // A sideways turn is preferred and an upright one used otherwise, so an ordinary wheel
            // scrolls this horizontal row too. An angle delta of 120 moves it by 60.
            const int delta = wheel->angleDelta().x() != 0 ? wheel->angleDelta().x() : wheel->angleDelta().y();
            bar->setValue(bar->value() - delta / 2);
            return true;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

std::optional<ProjectCreateDialog::Answer> ProjectCreateDialog::answerOf(const QVariant &result)
{
    // Anything but a map means cancelled, including the invalid value that cancel() sends.
    if (result.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = result.toMap();
    Answer answer;
    answer.title = map.value(QStringLiteral("title")).toString();
    // The null setting of a member project reads as 0.
    answer.settingId = map.value(QStringLiteral("setting")).toLongLong();
    if (const QVariant plan = map.value(QStringLiteral("planId")); plan.isValid() && !plan.isNull())
        answer.planId = plan.toLongLong();
    // A missing list leaves tagIds unset, while an empty one gives an empty list, so the caller
    // can tell "not said" from "no tags".
    if (const QVariant tags = map.value(QStringLiteral("tagIds")); tags.isValid() && !tags.isNull()) {
        QList<qint64> ids;
        for (const QVariant &id : tags.toList())
            ids.append(id.toLongLong());
        answer.tagIds = ids;
    }
    return answer;
}

} // namespace vantrel

